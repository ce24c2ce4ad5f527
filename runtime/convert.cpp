// Conversions between value kinds, the number text forms and typeof.
//
// Invariants kept here:
// - Number text is read and written by platform/number_text (one scanner
//   per form, one formatter per kind, none of them locale-dependent), so
//   the engine and the movie player read and write the same texts.
// - Fixed texts are static Strings over literals; numbers and names give
//   collected strings.
// - Conversions that reach script code (toString and valueOf of objects)
//   copy what they need out of collected blocks before calling, so a
//   collection or a mutation by the called code cannot leave them holding a
//   stale pointer.
#include "runtime/convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/array.h"
#include "runtime/array_index.h"
#include "runtime/atoms.h"
#include "runtime/call.h"
#include "runtime/errors.h"
#include "runtime/gc.h"
#include "runtime/native.h"
#include "runtime/strings.h"

namespace kelpo {
namespace {

const char16_t kTextUndefined[] = u"undefined";
const char16_t kTextObject[] = u"object";
const char16_t kTextUnknown[] = u"unknown";
const char16_t kTextTrue[] = u"true";
const char16_t kTextFalse[] = u"false";
const char16_t kTextFunctionObject[] = u"[object Function]";
const char16_t kTextBoolean[] = u"boolean";
const char16_t kTextNumber[] = u"number";
const char16_t kTextString[] = u"string";
const char16_t kTextFunction[] = u"function";
const char16_t kTextEmpty[] = u"";

// A ContextAlloc'ed block released when the owner leaves scope, also when a
// raise passes through.
template <class T>
struct ContextBuffer {
    T* data = nullptr;
    uint64_t count = 0;     // elements in use
    uint64_t capacity = 0;  // elements allocated

    ContextBuffer() = default;
    ContextBuffer(const ContextBuffer&) = delete;
    ContextBuffer& operator=(const ContextBuffer&) = delete;
    ~ContextBuffer() { ContextFree(data); }

    void Reserve(ScriptContext* context, uint64_t wanted, uint64_t step) {
        if (wanted <= capacity) return;
        uint64_t rounded = (wanted + step - 1) / step * step;
        if (rounded > SIZE_MAX / sizeof(T)) RaiseErrorf(context, "Out of memory");
        data = static_cast<T*>(
            ContextRealloc(context, data, static_cast<size_t>(rounded * sizeof(T))));
        capacity = rounded;
    }
};

// Two's complement reinterpretation (well defined, unlike a narrowing cast
// before C++20).
inline int64_t AsSigned(uint64_t u) {
    int64_t s;
    memcpy(&s, &u, sizeof s);
    return s;
}

inline bool IsPrimitiveTag(ValueTag tag) {
    int t = static_cast<int>(tag);
    return (t >= 0 && t <= 5) || tag == ValueTag::NaN;
}

Value ArgListEmpty() { return MakeInteger(0); }

// Asks a Native's class for toString or valueOf directly (no error frame):
// 1 with the answer in *out, 0 when the class does not answer.
int InvokeNative(ScriptContext* context, const Value& value, Atom method, Value* out) {
    NativeInstance* instance = value.native;
    NativeClass* klass = instance->klass;
    *out = MakeUndefined();
    if (klass == nullptr || klass->invoke == nullptr) return 0;
    Value args[1] = {ArgListEmpty()};
    return klass->invoke(context, klass, instance->data, method, out, args);
}

// Calls a method of an Object through CallMethod; true when it ran.
bool CallObjectMethod(ScriptContext* context, const Value& value, const char* name, Value* out) {
    Value args[1] = {ArgListEmpty()};
    if (!CallMethod(context, &value, name, 1, args)) return false;
    *out = context->result;
    return true;
}

[[noreturn]] void RaiseNotPrimitive(ScriptContext* context) {
    RaiseErrorf(context, "Can't convert to primitive type");
}

Value StringOfDigits(ScriptContext* context, const char* text, int length) {
    char16_t wide[64];
    for (int i = 0; i < length; ++i) wide[i] = static_cast<unsigned char>(text[i]);
    return NewString(context, wide, static_cast<uint32_t>(length));
}

// Arrays whose text is being built on this thread, innermost first. An
// array met again inside its own text contributes an empty text instead of
// recursing forever.
struct JoinInProgress {
    const ScriptArray* array;
    const JoinInProgress* outer;
};
thread_local const JoinInProgress* gJoinsInProgress = nullptr;

struct JoinScope {
    JoinInProgress entry;
    explicit JoinScope(const ScriptArray* array) : entry{array, gJoinsInProgress} {
        gJoinsInProgress = &entry;
    }
    ~JoinScope() { gJoinsInProgress = entry.outer; }
    JoinScope(const JoinScope&) = delete;
    JoinScope& operator=(const JoinScope&) = delete;
};

bool JoinIsInProgress(const ScriptArray* array) {
    for (const JoinInProgress* j = gJoinsInProgress; j != nullptr; j = j->outer) {
        if (j->array == array) return true;
    }
    return false;
}

// The text being joined: grows geometrically, in multiples of 512 units,
// so that joining many short pieces copies the text a bounded number of
// times.
struct TextBuilder {
    ContextBuffer<char16_t> buffer;

    void Append(ScriptContext* context, const char16_t* chars, uint64_t length) {
        if (length == 0) return;
        uint64_t wanted = buffer.count + length;
        uint64_t most = GcRequestLimit(context) / sizeof(char16_t);
        if (wanted > most) RaiseErrorf(context, "Out of memory");
        if (wanted > buffer.capacity) {
            uint64_t grown = buffer.capacity * 2;
            buffer.Reserve(context, grown > wanted && grown <= most ? grown : wanted, 512);
        }
        memcpy(buffer.data + buffer.count, chars, static_cast<size_t>(length * sizeof(char16_t)));
        buffer.count = wanted;
    }
};

}  // namespace

// ---- Booleans and numbers ------------------------------------------------------

int ToBoolean(ScriptContext* context, const Value& value) {
    switch (value.tag) {
        case ValueTag::Boolean: return value.boolean != 0 ? 1 : 0;
        case ValueTag::Integer: return value.integer != 0 ? 1 : 0;
        case ValueTag::Float:
            // Not-a-number compares unequal to 0.0 and so counts as true.
            return value.number != 0.0 ? 1 : 0;
        case ValueTag::String: return value.string->length != 0 ? 1 : 0;
        case ValueTag::Array:
        case ValueTag::Object:
        case ValueTag::Native:
        case ValueTag::Function: return 1;
        default: return 0;
    }
}

// The rules are ScanNumber's (platform/number_text.h).
int ParseNumberText(ScriptContext* context, const char16_t* text, const char16_t** end, int radix,
                    double* floatOut, int64_t* integerOut) {
    NumberScan<char16_t> scan = ScanNumber(text, radix);
    if (end != nullptr) *end = scan.end;
    if (floatOut != nullptr) *floatOut = scan.result == 0 ? 0.0 : scan.number;
    if (integerOut != nullptr) *integerOut = scan.result == 1 ? scan.integer : 0;
    return scan.result;
}

namespace {

// ToNumber of the code units of a String (a NUL ends the text early, as
// the conversion works on a terminated copy).
Value NumberOfText(const char16_t* text) {
    NumberScan<char16_t> scan = ScanNumber(text, 0);
    if (scan.result == 0) {
        // No integer digits: the text may still start with a point (".5").
        double value = 0.0;
        const char16_t* stop = nullptr;
        if (!ScanUnsignedDecimal(scan.numberStart, &stop, &value)) return MakeNaN();
        return MakeFloat(scan.negative ? -value : value);
    }
    char16_t next = *scan.end;
    bool decimalTail = next == u'.' || next == u'e' || next == u'E' || next == u'd' || next == u'D';
    // Hexadecimal digits end the number: a point after them starts no fraction.
    if (decimalTail && scan.radix != 16) {
        double value = 0.0;
        const char16_t* stop = nullptr;
        ScanUnsignedDecimal(scan.numberStart, &stop, &value);
        return MakeFloat(scan.negative ? -value : value);
    }
    if (scan.result == 2) return MakeFloat(scan.number);
    return MakeInteger(scan.integer);
}

}  // namespace

Value ToNumber(ScriptContext* context, const Value& value) {
    switch (value.tag) {
        case ValueTag::Null: return MakeInteger(0);
        case ValueTag::Boolean: return MakeInteger(value.boolean != 0 ? 1 : 0);
        case ValueTag::Integer:
        case ValueTag::Float:
        case ValueTag::NaN: return value;
        case ValueTag::String: {
            const ScriptString* s = value.string;
            if (s->length == 0) return MakeInteger(0);
            // A terminated copy: the scanners stop at the terminator.
            char16_t small[64];
            ContextBuffer<char16_t> large;
            char16_t* copy = small;
            if (s->length >= sizeof small / sizeof small[0]) {
                large.Reserve(context, uint64_t{s->length} + 1, 1);
                copy = large.data;
            }
            memcpy(copy, s->chars, s->length * sizeof(char16_t));
            copy[s->length] = u'\0';
            return NumberOfText(copy);
        }
        case ValueTag::Array:
        case ValueTag::Object:
        case ValueTag::Native:
        case ValueTag::Function: {
            Value primitive = ToPrimitive(context, value, kHintNumber);
            return ToNumber(context, primitive);
        }
        default: return MakeNaN();
    }
}

int64_t FloatToInt64Wrapped(double value) {
    if (!std::isfinite(value)) return 0;
    double t = std::trunc(value);
    constexpr double kTwo63 = 9223372036854775808.0;
    constexpr double kTwo64 = 18446744073709551616.0;
    if (t >= -kTwo63 && t < kTwo63) return static_cast<int64_t>(t);
    // Beyond 64 bits the value is an exact multiple of 2^11, so reducing it
    // modulo 2^64 is exact.
    double m = std::fmod(t, kTwo64);
    if (m < 0) m += kTwo64;
    return AsSigned(static_cast<uint64_t>(m));
}

int64_t ToInt64(ScriptContext* context, const Value& value) {
    Value n = ToNumber(context, value);
    if (n.tag == ValueTag::Integer) return n.integer;
    if (n.tag == ValueTag::Float) return FloatToInt64Wrapped(n.number);
    return 0;
}

int32_t ToInt32(ScriptContext* context, const Value& value) {
    uint64_t bits = static_cast<uint64_t>(ToInt64(context, value));
    uint32_t low = static_cast<uint32_t>(bits);
    int32_t s;
    memcpy(&s, &low, sizeof s);
    return s;
}

// ---- Primitives, texts and objects --------------------------------------------

Value ToPrimitive(ScriptContext* context, const Value& value, int hint) {
    switch (value.tag) {
        case ValueTag::Object: {
            Value result = MakeUndefined();
            if (hint == kHintString) {
                if (CallObjectMethod(context, value, "toString", &result) &&
                    IsPrimitiveTag(result.tag)) {
                    return result;
                }
                if (CallObjectMethod(context, value, "valueOf", &result) &&
                    IsPrimitiveTag(result.tag)) {
                    return result;
                }
                RaiseNotPrimitive(context);
            }
            if (CallObjectMethod(context, value, "valueOf", &result) &&
                IsPrimitiveTag(result.tag)) {
                return result;
            }
            return ToString(context, value);
        }
        case ValueTag::Array:
        case ValueTag::Function: return ToString(context, value);
        case ValueTag::Native: {
            NativeClass* klass = value.native->klass;
            if (klass == nullptr || klass->invoke == nullptr) RaiseNotPrimitive(context);
            Value result = MakeUndefined();
            // A class's valueOf conventionally answers the instance itself:
            // such a non-primitive answer counts as not converting, or the
            // conversion would never end.
            if (hint == kHintString) {
                if (InvokeNative(context, value, kAtomToString, &result) &&
                    IsPrimitiveTag(result.tag)) {
                    return result;
                }
                if (InvokeNative(context, value, kAtomValueOf, &result) &&
                    IsPrimitiveTag(result.tag)) {
                    return result;
                }
                RaiseNotPrimitive(context);
            }
            if (InvokeNative(context, value, kAtomValueOf, &result) && IsPrimitiveTag(result.tag)) {
                return result;
            }
            return ToString(context, value);
        }
        default:
            if (IsPrimitiveTag(value.tag)) return value;
            RaiseNotPrimitive(context);
    }
}

Value StaticText(ScriptContext* context, const char16_t* text) {
    uint32_t length = 0;
    while (text[length] != u'\0') ++length;
    return NewStaticString(context, text, length);
}

Value IntegerToString(ScriptContext* context, int64_t value) {
    char digits[24];
    return StringOfDigits(context, digits, FormatInteger(value, digits));
}

Value FloatToString(ScriptContext* context, double value) {
    char text[32];
    int length = FormatFloatG(value, text, sizeof text);
    return StringOfDigits(context, text, length);
}

namespace {

// Appends the text of an element whose conversion cannot run script (and
// allocates nothing for numbers and Strings); false for Objects, Natives
// and Arrays, whose texts the general conversion must make.
bool AppendPlainText(ScriptContext* context, TextBuilder* text, const Value& element) {
    char digits[32];
    int length;
    switch (element.tag) {
        case ValueTag::String:
            text->Append(context, element.string->chars, element.string->length);
            return true;
        case ValueTag::Integer: length = FormatInteger(element.integer, digits); break;
        case ValueTag::Float: length = FormatFloatG(element.number, digits, sizeof digits); break;
        case ValueTag::Object:
        case ValueTag::Native:
        case ValueTag::Array: return false;
        default: {
            Value piece = ToString(context, element);
            text->Append(context, piece.string->chars, piece.string->length);
            return true;
        }
    }
    char16_t wide[32];
    for (int i = 0; i < length; ++i) wide[i] = static_cast<unsigned char>(digits[i]);
    text->Append(context, wide, static_cast<uint64_t>(length));
    return true;
}

// Appends to `indexes` the stored element indexes in [from, length), in
// ascending order: through the dense index when it is valid, else by
// walking every chain (holes cost nothing to find however sparse the
// array is).
void ListStoredIndexes(ScriptContext* context, const ScriptArray* a, uint64_t from,
                       uint64_t length, ContextBuffer<uint64_t>* indexes) {
    const ArrayIndex* dense = a->index;
    if (dense != nullptr && dense->nodes != nullptr) {
        uint64_t end = std::min(length, dense->capacity);
        uint64_t stored = 0;
        for (uint64_t i = from; i < end; ++i) stored += dense->nodes[i] != nullptr;
        indexes->Reserve(context, stored == 0 ? 1 : stored, 1);
        for (uint64_t i = from; i < end; ++i) {
            if (dense->nodes[i] != nullptr) indexes->data[indexes->count++] = i;
        }
        return;
    }
    if (a->buckets == nullptr) return;
    uint64_t stored = 0;
    for (int b = 0; b < kArrayBuckets; ++b) {
        for (const ElementNode* node = a->buckets[b]; node != nullptr; node = node->next) {
            if (node->index >= from && node->index < length) ++stored;
        }
    }
    indexes->Reserve(context, stored == 0 ? 1 : stored, 1);
    for (int b = 0; b < kArrayBuckets; ++b) {
        for (const ElementNode* node = a->buckets[b]; node != nullptr; node = node->next) {
            if (node->index >= from && node->index < length) {
                indexes->data[indexes->count++] = node->index;
            }
        }
    }
    std::sort(indexes->data, indexes->data + indexes->count);
}

}  // namespace

Value JoinArray(ScriptContext* context, const Value& array, const char16_t* separator,
                uint32_t separatorLength) {
    if (array.tag != ValueTag::Array) return NewString(context, nullptr, 0);
    const ScriptArray* a = array.array;
    uint64_t length = a->length;
    if (length == 0 || JoinIsInProgress(a)) return NewString(context, nullptr, 0);
    if (separatorLength != 0 &&
        length - 1 > GcRequestLimit(context) / sizeof(char16_t) / separatorLength) {
        RaiseErrorf(context, "Out of memory");
    }
    JoinScope scope(a);

    // Element texts may run script that changes the separator's String in
    // place; keep a copy.
    ContextBuffer<char16_t> sep;
    if (separatorLength != 0) {
        sep.Reserve(context, separatorLength, 1);
        memcpy(sep.data, separator, separatorLength * sizeof(char16_t));
    }

    TextBuilder text;
    uint64_t separatorsWritten = 0;
    auto writeSeparatorsUpTo = [&](uint64_t count) {
        if (separatorLength == 0) return;
        for (; separatorsWritten < count; ++separatorsWritten) {
            text.Append(context, sep.data, separatorLength);
        }
    };

    // A dense array gives its elements in ascending order straight from
    // its index. That lasts while no element's text can run script (which
    // could change the array); from the first element that can, the stored
    // indexes still ahead are listed and read one by one below.
    uint64_t from = 0;
    const ArrayIndex* dense = a->index;
    if (dense != nullptr && dense->nodes != nullptr) {
        uint64_t end = std::min(length, dense->capacity);
        for (; from < end; ++from) {
            const ElementNode* node = dense->nodes[from];
            if (node == nullptr) continue;
            writeSeparatorsUpTo(from);
            if (!AppendPlainText(context, &text, *node->box)) break;
        }
        if (from == end) from = length;
    }

    // The stored indexes ahead, in ascending order. Elements are read by
    // index afterwards, so one removed meanwhile reads as a hole.
    ContextBuffer<uint64_t> indexes;
    if (from < length) ListStoredIndexes(context, a, from, length, &indexes);
    for (uint64_t i = 0; i < indexes.count; ++i) {
        uint64_t index = indexes.data[i];
        writeSeparatorsUpTo(index);
        Value* box = ArrayGet(context, array, index);
        if (box == nullptr) continue;
        Value element = *box;
        if (AppendPlainText(context, &text, element)) continue;
        Value piece = ToString(context, element);
        text.Append(context, piece.string->chars, piece.string->length);
    }
    writeSeparatorsUpTo(length - 1);
    return NewString(context, text.buffer.data, static_cast<uint32_t>(text.buffer.count));
}

Value ToString(ScriptContext* context, const Value& value) {
    switch (value.tag) {
        case ValueTag::Undefined:
        case ValueTag::Null: return StaticText(context, kTextUndefined);
        case ValueTag::Boolean:
            return StaticText(context, value.boolean != 0 ? kTextTrue : kTextFalse);
        case ValueTag::Integer: return IntegerToString(context, value.integer);
        case ValueTag::Float: return FloatToString(context, value.number);
        case ValueTag::NaN: return StringOfDigits(context, "NaN", 3);
        case ValueTag::String: return value;
        case ValueTag::Array: {
            static const char16_t kComma[] = u",";
            return JoinArray(context, value, kComma, 1);
        }
        case ValueTag::Function: return StaticText(context, kTextFunctionObject);
        case ValueTag::Object: {
            Value result = MakeUndefined();
            if (CallObjectMethod(context, value, "toString", &result) &&
                result.tag == ValueTag::String) {
                return result;
            }
            return StaticText(context, kTextObject);
        }
        case ValueTag::Native: {
            Value result = MakeUndefined();
            if (InvokeNative(context, value, kAtomToString, &result) &&
                result.tag == ValueTag::String) {
                return result;
            }
            return StaticText(context, kTextObject);
        }
        case ValueTag::AtomRef: return NewStringFromCString(context, AtomName(context, value.atom));
        default: return StaticText(context, kTextUnknown);
    }
}

Value ToObject(ScriptContext* context, const Value& value) {
    switch (value.tag) {
        case ValueTag::Boolean:
        case ValueTag::Integer:
        case ValueTag::Float:
        case ValueTag::Array:
        case ValueTag::Object:
        case ValueTag::Native:
        case ValueTag::Function:
        case ValueTag::NaN: return value;
        case ValueTag::String: return NewString(context, value.string->chars, value.string->length);
        default: RaiseErrorf(context, "Can't convert to object");
    }
}

Value TypeOf(ScriptContext* context, const Value& value) {
    const char16_t* text;
    switch (value.tag) {
        case ValueTag::Undefined: text = kTextUndefined; break;
        case ValueTag::Null:
        case ValueTag::Array:
        case ValueTag::Object:
        case ValueTag::Native: text = kTextObject; break;
        case ValueTag::Boolean: text = kTextBoolean; break;
        case ValueTag::Integer:
        case ValueTag::Float:
        case ValueTag::NaN: text = kTextNumber; break;
        case ValueTag::String: text = kTextString; break;
        case ValueTag::Function: text = kTextFunction; break;
        default: text = kTextEmpty; break;
    }
    return StaticText(context, text);
}

}  // namespace kelpo
