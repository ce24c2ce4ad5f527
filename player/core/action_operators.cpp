// Value operators; see operators.h.
#include "player/core/action_operators.h"

#include <cmath>

#include "player/core/action_interpreter.h"

namespace kelpo::player {

namespace {

bool IsFunctionObject(const Value& v) {
    return v.type == ValueType::Object && (v.object->function || v.object->native);
}

bool IsPrimitive(const Value& v) { return v.type != ValueType::Object; }

Value CallOwnMethod(Interpreter& in, const Value& v, const Value& method) {
    std::vector<Value> none;
    return CallFunctionValue(in, method, v, none);
}

}  // namespace

// An object as a primitive: what its valueOf (or toString) gives, undefined
// when it has no such function, its text when that gives another object.
Value ToPrimitive(Interpreter& in, const Value& v, bool preferText) {
    Value result = OwnPrimitive(in, v, preferText);
    return IsPrimitive(result) ? result : String(TextOf(in, v));
}

Value OwnPrimitive(Interpreter& in, const Value& v, bool preferText) {
    if (IsPrimitive(v)) return v;
    Value method = GetMemberValue(in, v, preferText ? "toString" : "valueOf", nullptr, false);
    if (!IsFunctionObject(method)) return Undefined();
    return CallOwnMethod(in, v, method);
}

double NumberOf(Interpreter& in, const Value& v) {
    return ToNumber(IsPrimitive(v) ? v : ToPrimitive(in, v), in.player.version);
}

// An object's text is what its toString gives; an object without one, or
// whose toString gives anything but a string, is "[type Object]".
std::string TextOf(Interpreter& in, const Value& v) {
    if (v.type == ValueType::Clip) return ClipText(in.player, v);
    if (IsPrimitive(v)) return ToString(v, in.player.version);
    Value method = GetMemberValue(in, v, "toString", nullptr, false);
    if (!IsFunctionObject(method)) return "[type Object]";
    Value text = CallOwnMethod(in, v, method);
    return text.type == ValueType::String ? text.text : "[type Object]";
}

// Dates (from version 6) add as their text, other objects by their valueOf.
Value AddValues(Interpreter& in, const Value& l, const Value& r) {
    int version = in.player.version;
    auto primitive = [&](const Value& v) {
        bool date = version >= 6 && v.type == ValueType::Object &&
                    v.object->className == std::string("Date");
        return ToPrimitive(in, v, date);
    };
    Value a = primitive(l), b = primitive(r);
    auto textual = [](const Value& v) {
        return v.type == ValueType::String || v.type == ValueType::Clip;
    };
    if (textual(a) || textual(b)) return String(TextOf(in, a) + TextOf(in, b));
    return Number(ToNumber(a, version) + ToNumber(b, version));
}

Value LessThan(Interpreter& in, const Value& l, const Value& r, bool rightFirst) {
    // An object whose valueOf gives an object is less than nothing, nor
    // more: the comparison ends there, before the other side is asked.
    const Value& first = rightFirst ? r : l;
    const Value& second = rightFirst ? l : r;
    Value p = OwnPrimitive(in, first);
    if (!IsPrimitive(p)) return Bool(false);
    Value q = OwnPrimitive(in, second);
    if (!IsPrimitive(q)) return Bool(false);
    const Value& a = rightFirst ? q : p;
    const Value& b = rightFirst ? p : q;
    if (a.type == ValueType::String && b.type == ValueType::String) return Bool(a.text < b.text);
    double x = ToNumber(a, in.player.version), y = ToNumber(b, in.player.version);
    if (std::isnan(x) || std::isnan(y)) return Undefined();
    return Bool(x < y);
}

bool StrictEquals(const Value& l, const Value& r) {
    if (l.type != r.type) return false;
    switch (l.type) {
        case ValueType::Undefined:
        case ValueType::Null: return true;
        case ValueType::Boolean: return l.boolean == r.boolean;
        case ValueType::Number: return l.number == r.number;
        case ValueType::String:
        case ValueType::Clip: return l.text == r.text;
        case ValueType::Object: return l.object == r.object;
    }
    return false;
}

// Equality as the original's Equals2: a NaN number equals a NaN number
// there (though not text that reads as NaN).
bool SameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool LooseEquals(Interpreter& in, const Value& l, const Value& r) {
    if (l.type == ValueType::Number && r.type == ValueType::Number)
        return SameNumber(l.number, r.number);
    if (l.type == r.type) return StrictEquals(l, r);
    auto nullish = [](const Value& v) {
        return v.type == ValueType::Undefined || v.type == ValueType::Null;
    };
    if (nullish(l) && nullish(r)) return true;
    // An object meets anything else as what its valueOf gives: an object
    // without one (as _global) is undefined, one whose valueOf gives an
    // object equals nothing but itself.
    if (l.type == ValueType::Object || r.type == ValueType::Object) {
        bool left = l.type == ValueType::Object;
        Value primitive = OwnPrimitive(in, left ? l : r);
        if (!IsPrimitive(primitive)) return false;
        return left ? LooseEquals(in, primitive, r) : LooseEquals(in, l, primitive);
    }
    if (nullish(l) || nullish(r)) return false;
    if (l.type == ValueType::Clip || r.type == ValueType::Clip) {
        const Value& other = l.type == ValueType::Clip ? r : l;
        const Value& clip = l.type == ValueType::Clip ? l : r;
        return other.type == ValueType::String && other.text == clip.text;
    }
    return ToNumber(l, in.player.version) == ToNumber(r, in.player.version);
}

int32_t ToInt32(double n) {
    if (!std::isfinite(n)) return 0;
    double t = std::trunc(n);
    double m = std::fmod(t, 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<int32_t>(static_cast<uint32_t>(m));
}

std::string TypeName(const Value& v) {
    switch (v.type) {
        case ValueType::Undefined: return "undefined";
        case ValueType::Null: return "null";
        case ValueType::Boolean: return "boolean";
        case ValueType::Number: return "number";
        case ValueType::String: return "string";
        case ValueType::Clip: return "movieclip";
        case ValueType::Object:
            return v.object->function || v.object->native ? "function" : "object";
    }
    return "undefined";
}

std::string CharacterFromCode(uint32_t code) {
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        code = std::min<uint32_t>(code, 0x10FFFF);
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

uint32_t FirstCharacterCode(const std::string& text) {
    if (text.empty()) return 0;
    auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    uint8_t first = byte(0);
    int extra = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    if (extra == 0 || text.size() <= static_cast<size_t>(extra)) return first;
    uint32_t code = first & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        if ((byte(static_cast<size_t>(i)) & 0xC0) != 0x80) return first;
        code = code << 6 | (byte(static_cast<size_t>(i)) & 0x3F);
    }
    return code;
}

}  // namespace kelpo::player
