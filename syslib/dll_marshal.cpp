// Marshalling of DLL call arguments and results (see dll_marshal.h).
// Numbers are written little-endian in the width of their base type;
// floating-point values that do not fit an integer type become the
// "integer indefinite" value, as the processor's own conversion gives.
#include "syslib/dll_marshal.h"

#include <cmath>
#include <cstring>
#include <string>

#include "runtime/script_api.h"
#include "syslib/string_stream.h"

namespace kelpo {
namespace {

// An Object's `value` may itself be an Object; a chain this deep (or a
// cycle) is refused rather than followed for ever.
constexpr int kMaxValueDepth = 8;

// Bytes of one value of a scalar base type (0 for void and blocks).
size_t ScalarBytes(int32_t baseType) {
    // Pointer width follows the build (4 on x86, 8 on x64); void and block fall to 0, which
    // callers read as "no scalar value".
    switch (baseType) {
        case kDllChar:
        case kDllByte: return 1;
        case kDllShort:
        case kDllUShort: return 2;
        case kDllLong:
        case kDllULong:
        case kDllFloat: return 4;
        case kDllLongLong:
        case kDllDouble: return 8;
        case kDllPointer: return sizeof(void*);
        default: return 0;
    }
}

// Writes the low `count` bytes of `bits`, least significant first: 0x1234 with count 2 gives 34
// 12. Callers pass at most 8, so every shift stays under 64.
void PutBytes(uint8_t* to, uint64_t bits, size_t count) {
    for (size_t i = 0; i < count; ++i) to[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Reads back what PutBytes wrote, stopping at 8 bytes so the shift never reaches 64.
uint64_t GetBytes(const uint8_t* from, size_t count) {
    uint64_t bits = 0;
    for (size_t i = 0; i < count && i < 8; ++i) bits |= static_cast<uint64_t>(from[i]) << (8 * i);
    return bits;
}

// NaN fails both comparisons, so it goes to INT64_MIN like any value out of range. In range, the
// cast rounds toward zero: -2.7 gives -2.
int64_t Truncate(double d) {
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(d);
}

// A number in the representation of an integer or floating base type.
// Base types 0, 10 (unless `pointerOk`) and 11 take no number.
bool EncodeNumber(int32_t baseType, bool isFloat, int64_t integer, double real, bool pointerOk,
                  uint8_t* to) {
    // Float and double accept either source: an integer is converted to floating point and loses
    // precision past 2^24 for float.
    if (baseType == kDllFloat) {
        float f = static_cast<float>(isFloat ? real : static_cast<double>(integer));
        std::memcpy(to, &f, sizeof f);
        return true;
    }
    if (baseType == kDllDouble) {
        double d = isFloat ? real : static_cast<double>(integer);
        std::memcpy(to, &d, sizeof d);
        return true;
    }
    // Only an integer or boolean may become a raw "void*" value; a float or a string's character
    // is refused here.
    if (baseType == kDllPointer && !pointerOk) return false;
    size_t bytes = ScalarBytes(baseType);
    if (bytes == 0) return false;
    // Narrower integer types keep the low bytes of the 64-bit value: 300.9 for a byte truncates to
    // 300 and writes 0x2C, and -1 for a ulong writes FF FF FF FF.
    PutBytes(to, static_cast<uint64_t>(isFloat ? Truncate(real) : integer), bytes);
    return true;
}

// The buffer is at least `atLeast` bytes, so the callee has room for one value even when fewer
// bytes were given. The zero fill covers both that gap and the two extra terminator bytes.
void SetBuffer(DllArgument* out, const uint8_t* bytes, size_t count, size_t atLeast) {
    out->bufferSize = count > atLeast ? count : atLeast;
    out->buffer.assign(out->bufferSize + 2, 0);
    if (count > 0) std::memcpy(out->buffer.data(), bytes, count);
    out->hasBuffer = true;
}

// Writes into out->value, which MarshalDllArgument has already zeroed and sized. Only a stream
// given as "void*" also gets a buffer. Objects are unwrapped through `value`, with the depth
// counted against kMaxValueDepth.
bool MarshalByValue(ScriptContext* context, const Value& v, const ParamType& type, DllArgument* out,
                    int depth) {
    switch (v.tag) {
        case ValueTag::Boolean:
        case ValueTag::Integer: {
            // A Boolean passes as 0 or 1.
            int64_t n = v.tag == ValueTag::Integer ? v.integer : (v.boolean != 0);
            return EncodeNumber(type.baseType, false, n, 0, true, out->value.data());
        }
        case ValueTag::Float:
            return EncodeNumber(type.baseType, true, 0, v.number, false, out->value.data());
        case ValueTag::String: {
            // An empty String has no first unit to pass, so it is refused.
            if (v.string->length == 0) return false;
            uint16_t unit = v.string->chars[0];
            // The first unit: a 16-bit value for the byte and short types.
            if (type.baseType >= kDllChar && type.baseType <= kDllUShort) {
                // Two bytes even for char and byte: the slot has at least 8 zeroed bytes, and a
                // one-byte parameter reads only the low one.
                PutBytes(out->value.data(), unit, 2);
                return true;
            }
            // A character code is never taken as an address.
            if (type.baseType == kDllPointer) return false;
            return EncodeNumber(type.baseType, false, unit, 0, false, out->value.data());
        }
        case ValueTag::Object: {
            if (depth >= kMaxValueDepth) return false;
            Value inner;
            if (!GetProperty(context, v.object, InternAtom(context, "value"), &inner)) return false;
            return MarshalByValue(context, inner, type, out, depth + 1);
        }
        default: break;
    }
    // Any other tag gets through only when it is a string stream whose bytes can be viewed.
    const uint8_t* bytes = nullptr;
    size_t length = 0;
    if (!StringStreamView(v, &bytes, &length)) return false;
    if (type.baseType == kDllPointer) {
        // A copy: the callee may write to it, the stream stays as it was.
        SetBuffer(out, bytes, length, 0);
        PutBytes(out->value.data(), reinterpret_cast<uintptr_t>(out->buffer.data()), sizeof(void*));
        out->hasBuffer = true;
        return true;
    }
    if (type.baseType != kDllBlock) return false;
    // A block copies as many stream bytes as fit; the rest stays zero, so 3 bytes into a 16-byte
    // block leave 13 zero bytes.
    size_t count = length < static_cast<size_t>(type.size) ? length : type.size;
    if (count > 0) std::memcpy(out->value.data(), bytes, count);
    return true;
}

// Builds the buffer whose address a by-reference parameter receives. MarshalDllArgument writes
// that address into out->value once this returns true.
bool FillBuffer(ScriptContext* context, const Value& v, const ParamType& type, DllArgument* out,
                int depth) {
    size_t scalar = ScalarBytes(type.baseType);
    switch (v.tag) {
        case ValueTag::Boolean:
        case ValueTag::Integer:
        case ValueTag::Float: {
            // A number needs a scalar type to fill; a "void*" by reference and blocks take none.
            if (scalar == 0 || type.baseType == kDllPointer) return false;
            uint8_t bytes[8] = {};
            // For a Float, n is left at 0 and EncodeNumber reads v.number instead.
            int64_t n = v.tag == ValueTag::Integer   ? v.integer
                        : v.tag == ValueTag::Boolean ? (v.boolean != 0)
                                                     : 0;
            if (!EncodeNumber(type.baseType, v.tag == ValueTag::Float, n, v.number, false, bytes))
                return false;
            SetBuffer(out, bytes, scalar, scalar);
            return true;
        }
        case ValueTag::String: {
            // An empty text still passes its terminator.
            if (type.baseType == kDllChar || type.baseType == kDllByte) {
                char* ansi = StringToAnsi(context, v);
                // The length counts the terminator, so an empty text gives a one-byte buffer
                // holding 0.
                SetBuffer(out, reinterpret_cast<const uint8_t*>(ansi), std::strlen(ansi) + 1, 1);
                ContextFree(ansi);
            } else if (type.baseType == kDllShort || type.baseType == kDllUShort) {
                // UTF-16 units are copied unchanged, plus one zero unit: "ab" makes a 6-byte
                // buffer.
                std::vector<uint8_t> wide((v.string->length + 1) * 2, 0);
                if (v.string->length > 0)
                    std::memcpy(wide.data(), v.string->chars, v.string->length * 2);
                SetBuffer(out, wide.data(), wide.size(), 2);
            } else {
                return false;
            }
            // This flag makes WriteBackDllArgument read the buffer back as a String, not a number.
            out->wasString = true;
            return true;
        }
        case ValueTag::Object: {
            if (depth >= kMaxValueDepth) return false;
            Value inner;
            if (!GetProperty(context, v.object, InternAtom(context, "value"), &inner)) return false;
            return FillBuffer(context, inner, type, out, depth + 1);
        }
        default: break;
    }
    const uint8_t* bytes = nullptr;
    size_t length = 0;
    // A stream cannot fill a "void*" passed by reference.
    if (!StringStreamView(v, &bytes, &length) || type.baseType == kDllPointer) return false;
    if (type.baseType == kDllBlock) {
        size_t size = static_cast<size_t>(type.size);
        // A block buffer always has the declared size: the stream is cut to it or zero-padded.
        SetBuffer(out, bytes, length < size ? length : size, size);
    } else {
        // At least one value of the type, so the callee never writes past it.
        SetBuffer(out, bytes, length, scalar);
    }
    return true;
}

// Reads the low `bytes` bytes as signed. For 0xFF with bytes 1, the value shifts left 56 and then
// arithmetically right 56, giving -1. So ushort and ulong values also come back signed, e.g.
// 0xFFFF as -1.
int64_t SignExtend(uint64_t bits, size_t bytes) {
    if (bytes >= 8) return static_cast<int64_t>(bits);
    unsigned shift = static_cast<unsigned>(64 - 8 * bytes);
    return static_cast<int64_t>(bits << shift) >> shift;
}

}  // namespace

// The slot is the parameter's size (a pointer's for by-reference) but never under 8 bytes. Because
// it is zero-filled, narrower values leave the upper bytes clear.
bool MarshalDllArgument(ScriptContext* context, const Value& argument, const ParamType& type,
                        DllArgument* out) {
    size_t slot = type.byReference ? sizeof(void*) : static_cast<size_t>(type.size);
    out->value.assign(slot > 8 ? slot : 8, 0);
    if (!type.byReference) return MarshalByValue(context, argument, type, out, 0);
    if (!FillBuffer(context, argument, type, out, 0)) return false;
    // The address is taken only after FillBuffer has finished sizing the buffer. It stays valid
    // only while `out->buffer` is not resized.
    PutBytes(out->value.data(), reinterpret_cast<uintptr_t>(out->buffer.data()), sizeof(void*));
    return true;
}

void WriteBackDllArgument(ScriptContext* context, const Value& argument, const ParamType& type,
                          const DllArgument& marshalled) {
    // Only an Object argument can take a new `value`; plain values have nowhere to be written.
    if (argument.tag != ValueTag::Object || !type.byReference || !marshalled.hasBuffer) return;
    const uint8_t* bytes = marshalled.buffer.data();
    size_t size = marshalled.bufferSize;
    Value result = MakeUndefined();
    bool done = true;
    switch (type.baseType) {
        case kDllChar:
        case kDllByte:
            // A text (even an empty one, which has only its terminator)
            // reads back as text.
            if (marshalled.wasString) {
                result = NewStringFromAnsi(context, reinterpret_cast<const char*>(bytes), size);
            } else if (size <= 1) {
                result = MakeInteger(SignExtend(GetBytes(bytes, 1), 1));
            } else {
                done = false;
            }
            break;
        case kDllShort:
        case kDllUShort:
            if (marshalled.wasString) {
                // The copy takes size / 2 units, the terminator unit included.
                std::u16string units(size / 2, u'\0');
                std::memcpy(&units[0], bytes, units.size() * 2);
                result = NewString(context, units.data(), static_cast<uint32_t>(units.size()));
            } else if (size <= 2) {
                result = MakeInteger(SignExtend(GetBytes(bytes, 2), 2));
            } else {
                done = false;
            }
            break;
        case kDllLong:
        case kDllULong:
            if (size <= 4)
                result = MakeInteger(SignExtend(GetBytes(bytes, 4), 4));
            else
                done = false;
            break;
        case kDllLongLong:
            // No sign extension is needed: all 8 bytes are the value.
            if (size <= 8)
                result = MakeInteger(static_cast<int64_t>(GetBytes(bytes, 8)));
            else
                done = false;
            break;
        case kDllFloat:
            if (size <= 4) {
                float f;
                std::memcpy(&f, bytes, sizeof f);
                result = MakeFloat(f);
            } else {
                done = false;
            }
            break;
        case kDllDouble:
            if (size <= 8) {
                double d;
                std::memcpy(&d, bytes, sizeof d);
                result = MakeFloat(d);
            } else {
                done = false;
            }
            break;
        default: done = false; break;
    }
    // Whatever was not read as text or a number returns as a stream of bufferSize bytes, without
    // the two extra zeros.
    if (!done) result = NewStringStream(context, bytes, size);
    PutProperty(context, argument.object, InternAtom(context, "value"), result);
}

Value DllResultValue(ScriptContext* context, const ParamType& type, uint64_t raw, double real,
                     const std::vector<uint8_t>& block) {
    // A by-reference result is the returned address, given as an integer.
    if (type.byReference) return MakeInteger(SignExtend(raw, sizeof(void*)));
    switch (type.baseType) {
        case kDllChar:
        case kDllByte: return MakeInteger(SignExtend(raw, 1));
        case kDllShort:
        case kDllUShort: return MakeInteger(SignExtend(raw, 2));
        case kDllLong:
        case kDllULong: return MakeInteger(SignExtend(raw, 4));
        case kDllPointer: return MakeInteger(SignExtend(raw, sizeof(void*)));
        case kDllLongLong: return MakeInteger(static_cast<int64_t>(raw));
        // Float and double results come from `real`; `raw` is ignored for them.
        case kDllFloat:
        case kDllDouble: return MakeFloat(real);
        // A block result returns as a stream holding the bytes the call returned.
        case kDllBlock: return NewStringStream(context, block.data(), block.size());
        default: return MakeUndefined();
    }
}

}  // namespace kelpo
