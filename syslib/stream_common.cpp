// The members StringStream and FileStream share (see stream_common.h).
#include "syslib/stream_common.h"

#include <cmath>
#include <cstring>

#include "runtime/script_api.h"
#include "platform/ansi.h"
#include "syslib/string_stream.h"

namespace kelpo {
namespace {

// ---- Little-endian numbers ------------------------------------------------

void PutLittleEndian(uint8_t* bytes, uint64_t value, int width) {
    // Stores the low `width` bytes of `value`, lowest first, so width 2 and 0x12345678 give the
    // bytes 0x78, 0x56; the higher bits are dropped.
    for (int i = 0; i < width; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The inverse of PutLittleEndian; callers pass a zeroed buffer, so bytes that were never read
// count as 0.
uint64_t LittleEndian(const uint8_t* bytes, int width) {
    uint64_t value = 0;
    for (int i = 0; i < width; ++i) value |= uint64_t{bytes[i]} << (8 * i);
    return value;
}

// A NaN becomes the runtime's NaN value rather than a Float holding NaN.
Value FloatValue(double x) { return std::isnan(x) ? MakeNaN() : MakeFloat(x); }

// get, getShort, getLong, getFloat, getDouble: missing bytes read as 0.
Value ReadNumber(const StreamPort& port, int member) {
    // Indexed by member - kGet, so this table follows the order of kGet to kGetDouble in
    // CommonMethod.
    static const int kWidths[] = {1, 2, 4, 4, 8};
    const int width = kWidths[member - kGet];
    uint8_t bytes[8] = {};
    size_t got = port.read(port.data, bytes, width);
    const uint64_t bits = LittleEndian(bytes, width);
    switch (member) {
        // Only get tells the end apart (-1); the wider reads use whatever bytes came, so a lone
        // 0xFF byte read by getShort gives 255.
        case kGet: return MakeInteger(got == 1 ? bytes[0] : -1);
        // The casts sign-extend: the bytes FE FF make 0xFFFE, which is -2.
        case kGetShort: return MakeInteger(static_cast<int16_t>(bits));
        case kGetLong: return MakeInteger(static_cast<int32_t>(bits));
        case kGetFloat: {
            float f;
            // The low 32 bits are the single's bit pattern; FloatValue widens it to a double.
            uint32_t word = static_cast<uint32_t>(bits);
            std::memcpy(&f, &word, sizeof f);
            return FloatValue(f);
        }
        default: {
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return FloatValue(d);
        }
    }
}

// ---- Reads of blocks and terminated strings -------------------------------

// Frees a ByteStream on every way out unless it was handed on.
struct PendingStream {
    ByteStream* stream;
    // Frees whatever stream is still held; ReadBlock clears the field before handing the stream
    // on.
    ~PendingStream() { FreeByteStream(stream); }
};

// read(n): the bytes come in pieces, so a large n costs only what is there.
Value ReadBlock(ScriptContext* context, const StreamPort& port, const Value* args) {
    // Undefined, not Null, for a missing, non-Integer, zero or negative count.
    if (!IsIntegerArg(args, 1) || args[1].integer <= 0) return MakeUndefined();
    PendingStream result{NewByteStream(kStreamIn | kStreamOut, StreamByteLimit(context))};
    if (result.stream == nullptr) return MakeNull();
    uint64_t left = static_cast<uint64_t>(args[1].integer);
    // A stack piece of 16384 bytes: read(40000) takes 16384, 16384, then 7232.
    uint8_t piece[16384];
    while (left > 0) {
        size_t want = left < sizeof piece ? static_cast<size_t>(left) : sizeof piece;
        size_t got = port.read(port.data, piece, want);
        // A failed append, as when the stream limit is reached, gives Null, and PendingStream
        // frees the partial stream.
        if (got > 0 && !WriteByteStream(result.stream, piece, got)) return MakeNull();
        // A short read is the end (or a closed stream): the result keeps what came so far.
        if (got < want) break;
        left -= got;
    }
    // Ownership passes to the wrapper, so the guard must not free it too.
    ByteStream* stream = result.stream;
    result.stream = nullptr;
    return WrapByteStream(context, stream);
}

// readString and readUnicodeString: units up to and including the first 0
// unit or the end; the text is what precedes the 0.
Value ReadTerminated(ScriptContext* context, const StreamPort& port, bool unicode) {
    if (unicode) {
        std::u16string units;
        uint8_t pair[2];
        // A trailing odd byte ends the loop and is consumed but not kept.
        while (port.read(port.data, pair, 2) == 2) {
            char16_t unit = static_cast<char16_t>(pair[0] | pair[1] << 8);
            if (unit == 0) break;
            // Checked before each unit is added, so an endless stream without a 0 raises rather
            // than growing without bound.
            CheckTextLength(context, units.size() + 1);
            units.push_back(unit);
        }
        return NewString(context, units.data(), static_cast<uint32_t>(units.size()));
    }
    std::string bytes;
    uint8_t byte;
    while (port.read(port.data, &byte, 1) == 1 && byte != 0) {
        CheckTextLength(context, bytes.size() + 1);
        bytes.push_back(static_cast<char>(byte));
    }
    return StringOfBytes(context, bytes);
}

// ---- Writes ----------------------------------------------------------------

// The ANSI bytes of a String, freed on every way out.
struct AnsiBytes {
    char* bytes = nullptr;
    size_t length = 0;
    // Expects a String value. An empty one leaves `bytes` null and `length` 0; otherwise two bytes
    // per unit are offered to Utf16ToAnsi and `length` is what it answers.
    AnsiBytes(ScriptContext* context, const Value& text) {
        const ScriptString* s = text.string;
        if (s->length == 0) return;
        const size_t capacity = size_t{s->length} * 2;
        bytes = static_cast<char*>(ContextAlloc(context, capacity));
        length = Utf16ToAnsi(s->chars, s->length, bytes, capacity);
    }
    ~AnsiBytes() { ContextFree(bytes); }
    // Copies are refused so the buffer is freed only once.
    AnsiBytes(const AnsiBytes&) = delete;
    AnsiBytes& operator=(const AnsiBytes&) = delete;
};

// One argument of write(...), by its type.
void WriteValue(ScriptContext* context, const StreamPort& port, const Value& value) {
    uint8_t bytes[8];
    switch (value.tag) {
        case ValueTag::Boolean:
        case ValueTag::Integer: {
            // A Boolean is written as 0 or 1; an Integer keeps only its low 32 bits, so 4294967301
            // writes 5.
            int64_t n = value.tag == ValueTag::Boolean ? value.boolean : value.integer;
            PutLittleEndian(bytes, static_cast<uint64_t>(n), 4);
            port.write(port.data, bytes, 4);
            break;
        }
        case ValueTag::Float: {
            uint64_t bits;
            // The Float's eight IEEE bytes as they are, low byte first.
            std::memcpy(&bits, &value.number, sizeof bits);
            PutLittleEndian(bytes, bits, 8);
            port.write(port.data, bytes, 8);
            break;
        }
        case ValueTag::String: {
            AnsiBytes text(context, value);
            port.write(port.data, reinterpret_cast<const uint8_t*>(text.bytes), text.length);
            break;
        }
        case ValueTag::Native: {
            const uint8_t* content = nullptr;
            size_t length = 0;
            // Only ports that allow it write a stream's content; any other native value writes
            // nothing.
            if (port.writesStreams && StringStreamView(value, &content, &length)) {
                port.write(port.data, content, length);
            }
            break;
        }
        default: break;  // Undefined, Null, NaN, arrays, objects, functions
    }
}

void WriteValues(ScriptContext* context, const StreamPort& port, Value* args, bool line) {
    // Arguments are counted from 1; failed writes are not reported to the script.
    for (int64_t k = 1; k <= ArgCount(args); ++k) WriteValue(context, port, args[k]);
    if (line) {
        // CR LF after all the values, not after each one.
        static const uint8_t kLineEnd[] = {13, 10};
        port.write(port.data, kLineEnd, 2);
    }
}

// writeString and writeUnicodeString: each argument through ToString (which
// may run script code), with its terminator.
void WriteStrings(ScriptContext* context, const StreamPort& port, Value* args, bool unicode) {
    // ToString may run script code, so the instance is kept reachable until every argument is
    // written.
    CallbackRoots roots(context);
    roots.Push(InstanceValue(port.data));
    for (int64_t k = 1; k <= ArgCount(args); ++k) {
        Value text = ToString(context, args[k]);
        if (unicode) {
            const ScriptString* s = text.string;
            // Two bytes per unit plus the 0 unit: "A" becomes 41 00 00 00.
            std::string bytes(size_t{s->length} * 2 + 2, '\0');
            for (uint32_t i = 0; i < s->length; ++i) {
                bytes[2 * i] = static_cast<char>(s->chars[i] & 0xFF);
                bytes[2 * i + 1] = static_cast<char>(s->chars[i] >> 8);
            }
            port.write(port.data, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        } else {
            AnsiBytes ansi(context, text);
            static const uint8_t kNul = 0;
            port.write(port.data, reinterpret_cast<const uint8_t*>(ansi.bytes), ansi.length);
            // Each argument gets its own NUL, so "a" and "b" write 61 00 62 00.
            port.write(port.data, &kNul, 1);
        }
    }
}

void WriteShort(const StreamPort& port, const Value* args) {
    if (!IsIntegerArg(args, 1)) return;
    uint8_t bytes[2];
    // Only the low 16 bits are kept: 65537 writes 01 00.
    PutLittleEndian(bytes, static_cast<uint64_t>(args[1].integer), 2);
    port.write(port.data, bytes, 2);
}

void WriteFloat(ScriptContext* context, const StreamPort& port, const Value* args) {
    // Nothing is written without an argument.
    if (!HasArg(args, 1)) return;
    CallbackRoots roots(context);
    roots.Push(InstanceValue(port.data));
    Value n = ToNumber(context, args[1]);
    // ToNumber may run script code; a value that is not a number is written as a NaN single.
    float f = n.tag == ValueTag::Integer ? static_cast<float>(n.integer)
              : n.tag == ValueTag::Float ? static_cast<float>(n.number)
                                         : std::nanf("");
    uint32_t word;
    std::memcpy(&word, &f, sizeof word);
    uint8_t bytes[4];
    PutLittleEndian(bytes, word, 4);
    port.write(port.data, bytes, 4);
}

}  // namespace

// Members outside the common set leave `out` as it was.
void CommonStreamMethod(ScriptContext* context, const StreamPort& port, int member, Value* out,
                        Value* args) {
    switch (member) {
        case kGet:
        case kGetShort:
        case kGetLong:
        case kGetFloat:
        case kGetDouble: *out = ReadNumber(port, member); break;
        case kRead: *out = ReadBlock(context, port, args); break;
        case kReadString: *out = ReadTerminated(context, port, false); break;
        case kReadUnicodeString: *out = ReadTerminated(context, port, true); break;
        case kPutShort: WriteShort(port, args); break;
        case kPutFloat: WriteFloat(context, port, args); break;
        case kWrite: WriteValues(context, port, args, false); break;
        case kWriteLine: WriteValues(context, port, args, true); break;
        case kWriteString: WriteStrings(context, port, args, false); break;
        case kWriteUnicodeString: WriteStrings(context, port, args, true); break;
    }
}

int ByteArgument(const Value* args, int64_t k, bool strings) {
    // The low byte of an Integer: 321 gives 65, and -1 gives 255.
    if (IsIntegerArg(args, k)) return static_cast<int>(args[k].integer & 0xFF);
    if (strings && IsStringArg(args, k) && args[k].string->length > 0) {
        // Only the first unit counts: "AB" gives 65.
        return args[k].string->chars[0] & 0xFF;
    }
    return -1;
}

bool ByteCountOf(const Value& value, int64_t* count) {
    if (value.tag == ValueTag::Integer) {
        *count = value.integer;
        // `count` is set even for a negative Integer, but the answer is then false.
        return value.integer >= 0;
    }
    if (value.tag == ValueTag::Float && value.number >= 0) {
        // Past the largest position there is nothing to address anyway.
        *count = value.number < 9.2e18 ? static_cast<int64_t>(value.number) : INT64_MAX;
        return true;
    }
    return false;
}

int64_t PositionOf(const Value& value) {
    int64_t position = 0;
    // Negative values and non-numbers both become position 0.
    return ByteCountOf(value, &position) ? position : 0;
}

bool PathArgument(ScriptContext* context, const Value* args, int64_t k, std::string* path) {
    if (!IsStringArg(args, k)) return false;
    // A NUL would end the name early and name another file.
    const ScriptString* s = args[k].string;
    for (uint32_t i = 0; i < s->length; ++i) {
        if (s->chars[i] == 0) return false;
    }
    // A path longer than kMaxPathText is refused rather than cut.
    return BoundedAnsi(context, args[k], kMaxPathText, *path);
}

Value StringOfBytes(ScriptContext* context, const std::string& bytes) {
    // Raises before the String is made when the byte count cannot fit.
    CheckTextLength(context, bytes.size());
    return NewStringFromAnsi(context, bytes.data(), bytes.size());
}

void CheckTextLength(ScriptContext* context, size_t count) {
    // The request limit is in bytes; a String unit takes two, so the limit in units is half of it.
    if (count > GcRequestLimit(context) / sizeof(char16_t)) RaiseErrorf(context, "Out of memory");
}

}  // namespace kelpo
