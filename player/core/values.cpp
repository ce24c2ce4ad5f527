// Value constructors and the movie language's conversions. Number text is
// read and written by platform/number_text, whatever locale the host set.
#include "player/core/values.h"

#include <cctype>
#include <cmath>

#include "platform/number_text.h"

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

std::string NumberToString(double n) {
    if (std::isnan(n)) return "NaN";
    if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
    if (n == 0) return "0";
    char text[40];
    return std::string(text, static_cast<size_t>(FormatFloatDigits(n, 15, text, sizeof text)));
}

// Number text as movies write it: surrounding white space, then "0x" and
// hexadecimal digits, a signed "Infinity", or decimal text with an
// optional sign, point and "e" exponent, and nothing else.
double StringToNumber(const std::string& text, int version) {
    size_t start = 0, end = text.size();
    while (start < end && IsNumberSpace(text[start])) ++start;
    while (end > start && IsNumberSpace(text[end - 1])) --end;
    if (start == end) return version >= 7 ? NAN : 0;
    std::string body = text.substr(start, end - start);
    const char* p = body.c_str();
    const char* bodyEnd = p + body.size();
    if (body.size() > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        NumberScan<char> scan = ScanDigits(p + 2, 16, false);
        return scan.result != 0 && scan.end == bodyEnd ? scan.number : NAN;
    }
    if (body == "Infinity" || body == "+Infinity") return INFINITY;
    if (body == "-Infinity") return -INFINITY;
    // The scanner also reads "d" exponents, which this language does not.
    for (char c : body)
        if (!(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E')
            return NAN;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    double value = 0;
    const char* stop = p;
    if (!ScanUnsignedDecimal(p, &stop, &value) || stop != bodyEnd) return NAN;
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
        case ValueType::Boolean: return v.boolean ? "true" : "false";
        case ValueType::Number: return NumberToString(v.number);
        case ValueType::String:
        case ValueType::Clip: return v.text;
        case ValueType::Object: {
            const Object* o = v.object;
            if (o->isArray) {
                std::string joined;
                for (size_t i = 0; i < o->elements.size(); ++i) {
                    if (i) joined += ',';
                    // Nested arrays are not expanded again: cycles must end.
                    const Value& e = o->elements[i];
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

long ArrayIndex(const std::string& name) {
    if (name.empty() || name.size() > 9) return -1;
    for (char c : name)
        if (c < '0' || c > '9') return -1;
    if (name.size() > 1 && name[0] == '0') return -1;
    return static_cast<long>(ScanDigits(name.c_str(), 10, false).integer);
}

}  // namespace kelpo::player
