/* The test DLL of the Dll class's script tests: functions of every
   parameter and result kind that record what they received in one text
   (probe_record) and give back values a script can check. Built for x64
   and x86; the x86 build exports undecorated names (--kill-at). */
#define __USE_MINGW_ANSI_STDIO 1
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#define EXPORT __attribute__((dllexport))

static char record[1024];

typedef struct {
    uint8_t b[6];
} Block6;
typedef struct {
    uint8_t b[8];
} Block8;
typedef struct {
    uint8_t b[16];
} Block16;

EXPORT const char* probe_record(void) { return record; }
EXPORT const wchar_t* probe_wide_text(void) { return L"wide \x00e9t\x00e9"; }

/* Appends the bytes as hexadecimal to the record. */
static void record_hex(const uint8_t* bytes, int count) {
    size_t used = strlen(record);
    for (int i = 0; i < count && used + 3 < sizeof record; ++i, used += 2)
        snprintf(record + used, sizeof record - used, "%02x", bytes[i]);
    if (used + 2 < sizeof record) strcat(record, " ");
}

/* Every integer kind by value. */
static int32_t ints(int8_t c, uint8_t b, int16_t s, uint16_t us, int32_t l, uint32_t ul,
                    int64_t ll) {
    snprintf(record, sizeof record, "ints %d %u %d %u %ld %lu %lld", c, b, s, us, (long)l,
             (unsigned long)ul, (long long)ll);
    return c + b + s + us + l;
}
EXPORT int32_t __cdecl probe_ints(int8_t c, uint8_t b, int16_t s, uint16_t us, int32_t l,
                                  uint32_t ul, int64_t ll) {
    return ints(c, b, s, us, l, ul, ll);
}
EXPORT int32_t __stdcall probe_ints_std(int8_t c, uint8_t b, int16_t s, uint16_t us, int32_t l,
                                        uint32_t ul, int64_t ll) {
    return ints(c, b, s, us, l, ul, ll);
}

/* Floats and doubles in every position, among integers, past the fourth. */
static double reals(float a, double b, int32_t c, float d, double e, float f, double g, int32_t h) {
    snprintf(record, sizeof record, "reals %.3f %.3f %d %.3f %.3f %.3f %.3f %d", a, b, (int)c, d, e,
             f, g, (int)h);
    return a + b + c + d + e + f + g + h;
}
EXPORT double __cdecl probe_reals(float a, double b, int32_t c, float d, double e, float f,
                                  double g, int32_t h) {
    return reals(a, b, c, d, e, f, g, h);
}
EXPORT double __stdcall probe_reals_std(float a, double b, int32_t c, float d, double e, float f,
                                        double g, int32_t h) {
    return reals(a, b, c, d, e, f, g, h);
}

/* Doubles first, third and fourth with floats between (on x64 each of the
   first four takes its own XMM register) and a float past them. */
static double front(double a, float b, double c, double d, float e) {
    snprintf(record, sizeof record, "front %.3f %.3f %.3f %.3f %.3f", a, b, c, d, e);
    return a + b + c + d + e;
}
EXPORT double __cdecl probe_reals_front(double a, float b, double c, double d, float e) {
    return front(a, b, c, d, e);
}
EXPORT double __stdcall probe_reals_front_std(double a, float b, double c, double d, float e) {
    return front(a, b, c, d, e);
}

EXPORT float __cdecl probe_half(float x) { return x / 2; }
EXPORT float __stdcall probe_half_std(float x) { return x / 2; }
EXPORT int64_t __cdecl probe_product(int64_t a, int32_t b) { return a * b; }
EXPORT uint8_t __cdecl probe_byte(int32_t v) { return (uint8_t)v; }
EXPORT int16_t __cdecl probe_short(int32_t v) { return (int16_t)v; }
EXPORT uint32_t __cdecl probe_ulong(uint32_t v) { return v; }
EXPORT void* __cdecl probe_echo(void* p) { return p; }

/* By reference: records what it finds, writes new values. */
EXPORT int32_t __cdecl probe_refs(int8_t* c, int16_t* s, int32_t* l, int64_t* ll, float* f,
                                  double* d) {
    snprintf(record, sizeof record, "refs %d %d %ld %lld %.3f %.3f", *c, *s, (long)*l,
             (long long)*ll, *f, *d);
    *c = -5;
    *s = -300;
    *l = 0x12345678;
    *ll = -1234567890123LL;
    *f = 2.5f;
    *d = -0.125;
    return 6;
}

/* Text by reference: records it, then changes it in place. */
EXPORT int32_t __cdecl probe_upper(char* text) {
    snprintf(record, sizeof record, "text [%s]", text);
    for (char* p = text; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p -= 32;
    return (int32_t)strlen(text);
}
EXPORT int32_t __cdecl probe_wide_upper(uint16_t* text) {
    int32_t n = 0;
    strcpy(record, "wide [");
    for (; text[n]; ++n) {
        size_t used = strlen(record);
        snprintf(record + used, sizeof record - used, "%04x ", text[n]);
        if (text[n] >= 'a' && text[n] <= 'z') text[n] -= 32;
    }
    strcat(record, "]");
    return n;
}

/* Blocks of 6, 8 and 16 bytes by value, between integers. */
static int32_t blocks(int32_t head, const Block6* a, const Block8* b, const Block16* c,
                      int32_t tail) {
    snprintf(record, sizeof record, "blocks %d ", (int)head);
    record_hex(a->b, 6);
    record_hex(b->b, 8);
    record_hex(c->b, 16);
    size_t used = strlen(record);
    snprintf(record + used, sizeof record - used, "%d", (int)tail);
    return head + tail;
}
EXPORT int32_t __cdecl probe_blocks(int32_t head, Block6 a, Block8 b, Block16 c, int32_t tail) {
    return blocks(head, &a, &b, &c, tail);
}
EXPORT int32_t __stdcall probe_blocks_std(int32_t head, Block6 a, Block8 b, Block16 c,
                                          int32_t tail) {
    return blocks(head, &a, &b, &c, tail);
}

/* Block results: bytes seed, seed + 1, ... */
#define FILL(block, n, seed) \
    for (int i = 0; i < (n); ++i) (block).b[i] = (uint8_t)((seed) + i)
EXPORT Block16 __cdecl probe_block16(int32_t seed) {
    Block16 r;
    FILL(r, 16, seed);
    return r;
}
/* On x86 the callee pops the hidden result pointer with its arguments. */
EXPORT Block16 __stdcall probe_block16_std(int32_t seed, int32_t step) {
    Block16 r;
    FILL(r, 16, seed * step);
    return r;
}
#ifdef _WIN64
EXPORT Block8 __cdecl probe_block8(int32_t seed) {
    Block8 r;
    FILL(r, 8, seed);
    return r;
}
EXPORT Block6 __cdecl probe_block6(int32_t seed) {
    Block6 r;
    FILL(r, 6, seed);
    return r;
}
#else
/* On x86 a block result of up to 8 bytes is taken from EDX:EAX. */
static uint64_t packed(int n, int32_t seed) {
    uint64_t bits = 0;
    for (int i = n - 1; i >= 0; --i) bits = (bits << 8) | (uint8_t)(seed + i);
    return bits;
}
EXPORT uint64_t __cdecl probe_block8(int32_t seed) { return packed(8, seed); }
EXPORT uint64_t __cdecl probe_block6(int32_t seed) { return packed(6, seed); }
#endif

/* A block by reference: records it, then fills it with A0 A1 ... */
EXPORT void __cdecl probe_fill_block(uint8_t* block, int32_t size) {
    strcpy(record, "block ");
    record_hex(block, size);
    for (int i = 0; i < size; ++i) block[i] = (uint8_t)(0xA0 + i);
}

/* A "void*" buffer: the sum of its bytes; then overwrites them. */
EXPORT int32_t __cdecl probe_sum_bytes(uint8_t* bytes, int32_t count) {
    int32_t sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += bytes[i];
        bytes[i] = 0xFF;
    }
    return sum;
}
