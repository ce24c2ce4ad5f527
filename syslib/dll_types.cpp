// The type-name table of DLL calls and the library table's hash.
#include "syslib/dll_types.h"

#include <cctype>

namespace kelpo {
namespace {

// Each row pairs a name with {byReference, baseType, size}. "string" and "widestring" give the
// same types as "char*" and "short*".
struct TypeName {
    const char* name;
    ParamType type;
};

constexpr int32_t kPtr = kDllPointerBytes;

// In search order; the names compare without case.
const TypeName kTypeNames[] = {
    {"void", {0, kDllVoid, 0}},         {"void*", {0, kDllPointer, kPtr}},
    {"char", {0, kDllChar, 1}},         {"char*", {1, kDllChar, kPtr}},
    {"string", {1, kDllChar, kPtr}},    {"byte", {0, kDllByte, 1}},
    {"byte*", {1, kDllByte, kPtr}},     {"short", {0, kDllShort, 2}},
    {"short*", {1, kDllShort, kPtr}},   {"widestring", {1, kDllShort, kPtr}},
    {"ushort", {0, kDllUShort, 2}},     {"ushort*", {1, kDllUShort, kPtr}},
    {"long", {0, kDllLong, 4}},         {"long*", {1, kDllLong, kPtr}},
    {"ulong", {0, kDllULong, 4}},       {"ulong*", {1, kDllULong, kPtr}},
    {"longlong", {0, kDllLongLong, 8}}, {"float", {0, kDllFloat, 4}},
    {"float*", {1, kDllFloat, kPtr}},   {"double", {0, kDllDouble, 8}},
    {"double*", {1, kDllDouble, kPtr}},
};

// Both names must end together, so "long" does not match "long*".
bool SameNameIgnoringCase(const char* a, const char* b) {
    for (; *a != 0 && *b != 0; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

}  // namespace

// Returns the first row whose name matches in any case; `out` is untouched when no row matches.
bool FindParamType(const char* name, ParamType* out) {
    for (const TypeName& row : kTypeNames) {
        if (SameNameIgnoringCase(row.name, name)) {
            *out = row.type;
            return true;
        }
    }
    return false;
}

int32_t ArgumentBlockBytes(const ParamType& type) {
    // This is the 32-bit rule, so a reference is always 4 bytes here.
    if (type.byReference) return 4;
    // Sizes round up to a multiple of 4: 1 or 2 gives 4, and a 10-byte block gives 12.
    return (type.size + 3) & ~3;
}

// Mixes each byte into the running hash with shifts and XOR; callers reduce the result modulo
// kLibraryBuckets.
uint32_t LibraryKeyHash(const char* key) {
    uint32_t hash = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(key); *p != 0; ++p)
        hash = (hash >> 7) ^ (hash >> 16) ^ *p ^ (hash << 5);
    return hash;
}

}  // namespace kelpo
