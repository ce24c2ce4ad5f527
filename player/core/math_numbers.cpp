// Math, Number and Boolean. Math's functions read a missing argument as
// NaN (an undefined one converts as the movie's version says) and convert
// their first two arguments, used or not. Number.toString(radix) works
// on the 32-bit integer part, as the player did, NaN and all.
#include <cmath>
#include <iterator>
#include <limits>

#include "player/core/builtins.h"

namespace kelpo::player {

namespace {

int Version(Interpreter& in) { return in.player.version; }

// The numbers of the first two arguments (the player converts two, used
// or not); missing ones up to `wanted` are NaN.
std::vector<double> MathArgs(Interpreter& in, std::vector<Value>& args, size_t wanted) {
    std::vector<double> numbers;
    for (size_t i = 0; i < args.size() && i < 2; ++i) numbers.push_back(NumberArg(in, args, i));
    while (numbers.size() < wanted) numbers.push_back(NAN);
    return numbers;
}

#define MATH_UNARY(name, expression)                                      \
    Value name(Interpreter& in, const Value&, std::vector<Value>& args) { \
        double x = MathArgs(in, args, 1)[0];                              \
        return Number(expression);                                        \
    }
MATH_UNARY(MathAbs, std::fabs(x))
MATH_UNARY(MathFloor, std::floor(x))
MATH_UNARY(MathCeil, std::ceil(x))
MATH_UNARY(MathRound, std::floor(x + 0.5))
MATH_UNARY(MathSqrt, std::sqrt(x))
MATH_UNARY(MathSin, std::sin(x))
MATH_UNARY(MathCos, std::cos(x))
MATH_UNARY(MathTan, std::tan(x))
MATH_UNARY(MathAsin, std::asin(x))
MATH_UNARY(MathAcos, std::acos(x))
MATH_UNARY(MathAtan, std::atan(x))
MATH_UNARY(MathLog, std::log(x))
MATH_UNARY(MathExp, std::exp(x))
#undef MATH_UNARY

Value MathPow(Interpreter& in, const Value&, std::vector<Value>& args) {
    std::vector<double> x = MathArgs(in, args, 2);
    return Number(std::pow(x[0], x[1]));
}

Value MathAtan2(Interpreter& in, const Value&, std::vector<Value>& args) {
    std::vector<double> x = MathArgs(in, args, 2);
    return Number(std::atan2(x[0], x[1]));
}

// min and max compare their first two arguments; NaN in either wins.
Value MathMinOrMax(Interpreter& in, std::vector<Value>& args, bool max) {
    if (args.empty()) return Number(max ? -INFINITY : INFINITY);
    std::vector<double> x = MathArgs(in, args, 2);
    if (std::isnan(x[0]) || std::isnan(x[1])) return Number(NAN);
    return Number(max ? (x[0] > x[1] ? x[0] : x[1]) : (x[0] < x[1] ? x[0] : x[1]));
}

Value MathMin(Interpreter& in, const Value&, std::vector<Value>& args) {
    return MathMinOrMax(in, args, false);
}

Value MathMax(Interpreter& in, const Value&, std::vector<Value>& args) {
    return MathMinOrMax(in, args, true);
}

Value MathRandom(Interpreter& in, const Value&, std::vector<Value>& args) {
    MathArgs(in, args, 0);
    uint64_t& s = in.player.randomState;
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return Number(static_cast<double>(s >> 11) / 9007199254740992.0);
}

// A Math index that names no function: its arguments are still converted.
Value MathNothing(Interpreter& in, const Value&, std::vector<Value>& args) {
    MathArgs(in, args, 0);
    return Number(NAN);
}

// Math's functions in the player's order, which ASnative(200, n) numbers.
const struct {
    const char* name;
    NativeFunction native;
} kMathFunctions[] = {
    {"abs", MathAbs},     {"min", MathMin},     {"max", MathMax},     {"sin", MathSin},
    {"cos", MathCos},     {"atan2", MathAtan2}, {"tan", MathTan},     {"exp", MathExp},
    {"log", MathLog},     {"sqrt", MathSqrt},   {"round", MathRound}, {"random", MathRandom},
    {"floor", MathFloor}, {"ceil", MathCeil},   {"atan", MathAtan},   {"asin", MathAsin},
    {"acos", MathAcos},   {"pow", MathPow},
};

// The number a Number method works on: its box's, or the value itself.
double SelfNumber(Interpreter& in, const Value& self) {
    Value primitive;
    if (PrimitiveOf(self, ValueType::Number, primitive)) return primitive.number;
    return ToNumber(self, Version(in));
}

Value MakeNumber(Interpreter& in, const Value& self, std::vector<Value>& args) {
    double n = args.empty() ? 0 : NumberArg(in, args, 0);
    if (!in.constructing || self.type != ValueType::Object) return Number(n);
    SetPrimitive(self.object, Number(n));
    return self;
}

Value NumberValueOf(Interpreter& in, const Value& self, std::vector<Value>&) {
    return Number(SelfNumber(in, self));
}

// Digits of the 32-bit integer part in `radix`. The player negated the
// integer in 32 bits, so the smallest one (which NaN and numbers out of
// range become) stays negative and its digits come out below '0'.
std::string IntegerDigits(double n, int radix) {
    int64_t v = std::fabs(n) < 2147483648.0 ? static_cast<int64_t>(n) : INT32_MIN;
    bool negative = v < 0;
    if (negative && v != INT32_MIN) v = -v;
    std::string digits;
    do {
        int64_t d = v % radix;
        digits.insert(digits.begin(), static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10));
        v /= radix;
    } while (v != 0);
    return negative ? "-" + digits : digits;
}

Value NumberToText(Interpreter& in, const Value& self, std::vector<Value>& args) {
    double n = SelfNumber(in, self);
    double radix = Given(args, 0) ? NumberArg(in, args, 0) : 10;
    if (!(radix >= 2 && radix <= 36) || static_cast<int>(radix) == 10)
        return String(NumberToString(n));
    return String(IntegerDigits(n, static_cast<int>(radix)));
}

bool SelfBoolean(Interpreter& in, const Value& self) {
    Value primitive;
    if (PrimitiveOf(self, ValueType::Boolean, primitive)) return primitive.boolean;
    return ToBoolean(self, Version(in));
}

// Boolean() with nothing to convert is undefined; new Boolean() is false.
Value MakeBoolean(Interpreter& in, const Value& self, std::vector<Value>& args) {
    bool constructing = in.constructing && self.type == ValueType::Object;
    if (args.empty() && !constructing) return Undefined();
    bool b = !args.empty() && ToBoolean(args[0], Version(in));
    if (!constructing) return Bool(b);
    SetPrimitive(self.object, Bool(b));
    return self;
}

Value BooleanValueOf(Interpreter& in, const Value& self, std::vector<Value>&) {
    return Bool(SelfBoolean(in, self));
}

Value BooleanToText(Interpreter& in, const Value& self, std::vector<Value>&) {
    return String(SelfBoolean(in, self) ? "true" : "false");
}

}  // namespace

NativeFunction MathNative(double index) {
    if (index >= 0 && index < static_cast<double>(std::size(kMathFunctions)))
        return kMathFunctions[static_cast<size_t>(index)].native;
    return MathNothing;
}

void InstallMathAndNumbers(Player& player, Object* global) {
    if (Object* math = NewObject(player)) {
        math->proto = player.objectPrototype;
        Hidden(global, "Math", ObjectValue(math));
        static const struct {
            const char* name;
            double value;
        } kConstants[] = {
            {"E", 2.718281828459045},        {"LN10", 2.302585092994046},
            {"LN2", 0.6931471805599453},     {"LOG10E", 0.4342944819032518},
            {"LOG2E", 1.4426950408889634},   {"PI", 3.141592653589793},
            {"SQRT1_2", 0.7071067811865476}, {"SQRT2", 1.4142135623730951},
        };
        for (const auto& constant : kConstants) Hidden(math, constant.name, Number(constant.value));
        for (const auto& function : kMathFunctions)
            Method(player, math, function.name, function.native);
    }

    if (Object* prototype = NewObject(player)) {
        prototype->proto = player.objectPrototype;
        player.numberPrototype = prototype;
        Object* number = Constructor(player, global, "Number", MakeNumber, prototype);
        Method(player, prototype, "valueOf", NumberValueOf);
        Method(player, prototype, "toString", NumberToText);
        if (number) {
            Hidden(number, "MAX_VALUE", Number(std::numeric_limits<double>::max()));
            Hidden(number, "MIN_VALUE", Number(std::numeric_limits<double>::denorm_min()));
            Hidden(number, "NaN", Number(NAN));
            Hidden(number, "NEGATIVE_INFINITY", Number(-INFINITY));
            Hidden(number, "POSITIVE_INFINITY", Number(INFINITY));
        }
    }

    if (Object* prototype = NewObject(player)) {
        prototype->proto = player.objectPrototype;
        player.booleanPrototype = prototype;
        Constructor(player, global, "Boolean", MakeBoolean, prototype);
        Method(player, prototype, "valueOf", BooleanValueOf);
        Method(player, prototype, "toString", BooleanToText);
    }
}

}  // namespace kelpo::player
