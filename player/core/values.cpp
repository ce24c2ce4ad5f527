// Value constructors and the movie language's conversions. Number text is
// read and written by platform/number_text, whatever locale the host set.
#include "player/core/values.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/number_text.h"
#include "player/core/array_elements.h"

namespace kelpo::player {

Value Undefined() { return Value(); }

Value Null() {
    Value v;
    v.type = ValueType::Null;
    return v;
}

Value Bool(bool b) {
    Value v;
    v.type = ValueType::Boolean;
    v.boolean = b;
    return v;
}

Value Number(double n) {
    Value v;
    v.type = ValueType::Number;
    v.number = n;
    return v;
}

Value String(std::string s) {
    Value v;
    v.type = ValueType::String;
    if (s.size() > kMaxStringLength) s.resize(kMaxStringLength);
    v.text = std::move(s);
    return v;
}

Value ObjectValue(Object* o) {
    if (!o) return Undefined();
    Value v;
    v.type = ValueType::Object;
    v.object = o;
    return v;
}

Value ClipValue(std::string path) {
    Value v;
    v.type = ValueType::Clip;
    v.text = std::move(path);
    return v;
}

bool SameName(const std::string& l, const std::string& r, bool caseSensitive) {
    return caseSensitive ? l == r : SameFoldedName(l, r);
}

namespace {

// 10^e (e >= 0) built by squaring, with the rounding that brings.
double PowerOfTenBySquaring(int e) {
    double result = 1, base = 10;
    for (; e > 0; e >>= 1, base *= base)
        if (e & 1) result *= base;
    return result;
}

// The number the original's 15 digits stand for: it scales the number to
// one digit before the point by a power of ten built by squaring and rounds
// that, so the power's error can show in the last digit of the largest
// numbers (Number.MAX_VALUE reads 1.79769313486231e+308).
double AsScaledDigits(double n) {
    int e = static_cast<int>(std::floor(std::log10(std::fabs(n))));
    double power = PowerOfTenBySquaring(e < 0 ? -e : e);
    double scaled = e >= 0 ? n / power : n * power;
    if (!std::isfinite(scaled) || scaled == 0) return n;
    char text[48];
    int length = std::snprintf(text, sizeof text, "%.14e", scaled);
    char* mark = length > 0 ? std::strchr(text, 'e') : nullptr;
    if (!mark) return n;
    int exponent = e + std::atoi(mark + 1);
    std::snprintf(mark, sizeof text - static_cast<size_t>(mark - text), "e%d", exponent);
    double rounded = std::strtod(text, nullptr);
    return std::isfinite(rounded) && rounded != 0 ? rounded : n;
}

}  // namespace

std::string NumberToString(double n) {
    if (std::isnan(n)) return "NaN";
    if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
    if (n == 0) return "0";
    char text[40];
    double shown = AsScaledDigits(n);
    return std::string(text, static_cast<size_t>(FormatFloatDigits(shown, 15, text, sizeof text)));
}

namespace {

// Digits of `radix` from `p` to `end`, all of them, as an unsigned 32-bit
// integer (higher digits wrap away); false when there are none or another
// character follows.
bool WrappedDigits(const char* p, const char* end, int radix, uint32_t& value) {
    if (p == end) return false;
    value = 0;
    for (; p < end; ++p) {
        char c = *p;
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : 99;
        if (digit >= radix) return false;
        value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(digit);
    }
    return true;
}

}  // namespace

// Number text as movies write it: leading white space (none after), then
// "0x" and hexadecimal digits, or a zero-led octal integer (both read as
// 32-bit integers, which wrap; from version 6), or decimal text with an
// optional sign, point and "e" exponent, and nothing else. Neither
// "Infinity" nor empty text is a number; version 5 movies read empty text
// as 0.
double StringToNumber(const std::string& text, int version) {
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end && IsNumberSpace(*p)) ++p;
    if (p == end) return version >= 6 ? NAN : 0;
    uint32_t bits = 0;
    bool radixForms = version >= 6;
    if (radixForms && end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        if (!WrappedDigits(p + 2, end, 16, bits)) return NAN;
        return static_cast<int32_t>(bits);
    }
    bool negative = *p == '-';
    const char* unsignedText = *p == '+' || *p == '-' ? p + 1 : p;
    // Octal only where the text has no leading white space.
    if (radixForms && p == text.c_str() && end - unsignedText > 1 && *unsignedText == '0' &&
        WrappedDigits(unsignedText + 1, end, 8, bits)) {
        double value = static_cast<int32_t>(bits);
        return negative ? -value : value;
    }
    // The scanner also reads "d" exponents, which this language does not.
    for (const char* c = unsignedText; c < end; ++c)
        if (!(*c >= '0' && *c <= '9') && *c != '+' && *c != '-' && *c != '.' && *c != 'e' &&
            *c != 'E')
            return NAN;
    double value = 0;
    const char* stop = unsignedText;
    if (!ScanUnsignedDecimal(unsignedText, &stop, &value) || stop != end) return NAN;
    return negative ? -value : value;
}

bool ToBoolean(const Value& v, int version) {
    switch (v.type) {
        case ValueType::Undefined:
        case ValueType::Null: return false;
        case ValueType::Boolean: return v.boolean;
        case ValueType::Number: return v.number != 0 && !std::isnan(v.number);
        case ValueType::String:
            // Before version 7 a string is true when it reads as a non-zero number.
            if (version >= 7) return !v.text.empty();
            {
                double n = StringToNumber(v.text, version);
                return n != 0 && !std::isnan(n);
            }
        case ValueType::Object:
        case ValueType::Clip: return true;
    }
    return false;
}

double ToNumber(const Value& v, int version) {
    switch (v.type) {
        case ValueType::Undefined: return version >= 7 ? NAN : 0;
        case ValueType::Null: return version >= 7 ? NAN : 0;
        case ValueType::Boolean: return v.boolean ? 1 : 0;
        case ValueType::Number: return v.number;
        case ValueType::String: return StringToNumber(v.text, version);
        case ValueType::Object:
        case ValueType::Clip: return NAN;
    }
    return NAN;
}

std::string ToString(const Value& v, int version) {
    switch (v.type) {
        case ValueType::Undefined: return version >= 7 ? "undefined" : "";
        case ValueType::Null: return "null";
        // Version 4 movies write their booleans as numbers.
        case ValueType::Boolean:
            return version < 5 ? (v.boolean ? "1" : "0") : (v.boolean ? "true" : "false");
        case ValueType::Number: return NumberToString(v.number);
        case ValueType::String:
        case ValueType::Clip: return v.text;
        case ValueType::Object: {
            const Object* o = v.object;
            if (o->isArray) {
                std::string joined;
                int64_t length = std::min<int64_t>(o->arrayLength, kMaxArrayLength);
                for (int64_t i = 0; i < length; ++i) {
                    if (i) joined += ',';
                    // Nested arrays are not expanded again: cycles must end.
                    const Value e = OwnElement(o, i);
                    joined += e.type == ValueType::Object
                                  ? (e.object->isArray ? "" : "[object Object]")
                                  : ToString(e, version);
                    if (joined.size() > kMaxStringLength) break;
                }
                return joined;
            }
            if (o->function || o->native) return "[type Function]";
            return "[object Object]";
        }
    }
    return "";
}

}  // namespace kelpo::player
