// Operators: arithmetic with the separate Integer and Float kinds, bitwise
// and shift operators, relational operators and both equalities.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "runtime/array.h"
#include "runtime/atoms.h"
#include "runtime/convert.h"
#include "runtime/function.h"
#include "runtime/native.h"
#include "runtime/object.h"
#include "runtime/operators.h"
#include "runtime/strings.h"
#include "tests/unit/test_support.h"
#include "tests/unit/value_cases.h"

namespace kelpo {
namespace {

using namespace std::string_literals;
using test::Bool;
using test::ContextTest;
using test::Flt;
using test::Int;
using test::Lit;
using test::Make;
using test::Matches;
using test::NaNLit;
using test::Nul;
using test::RawTag;
using test::Str;
using test::Undef;

// Positive infinity, used on both sides of the Float cases.
constexpr double kInf = std::numeric_limits<double>::infinity();
// The Integer kind's extremes: rows at these bounds expect two's complement wraparound, so kMax +
// 1 gives kMin and kMin - 1 gives kMax.
constexpr int64_t kMax = INT64_MAX;
constexpr int64_t kMin = INT64_MIN;

using BinaryOp = Value (*)(ScriptContext*, const Value&, const Value&);

// One row of an operator table. The operands and the expected result are Lit descriptions that
// Make turns into Values in the test's context only when the row runs.
struct BinaryCase {
    // Operator symbol, used only in the failure message.
    const char* name;
    BinaryOp op;
    Lit a;
    Lit b;
    Lit expected;
};

// Runs each row in order. It builds both operands, calls the operator once and compares the result
// with the expected literal. A failing row prints "a op b", so the row can be found without an
// index.
void RunBinaryTable(ScriptContext* ctx, const BinaryCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const BinaryCase& c = cases[i];
        Value a = Make(ctx, c.a);
        Value b = Make(ctx, c.b);
        EXPECT_TRUE(Matches(ctx, c.expected, c.op(ctx, a, b)))
            << test::Describe(a) << " " << c.name << " " << test::Describe(b);
    }
}

// The Object class for these tests answers valueOf with the object's own
// slot "vo" and toString with "[object Object]".
int TestObjectInvoke(ScriptContext* context, NativeClass*, void* data, Atom method, Value* out,
                     Value*) {
    // data is taken to point at a Value that holds the object itself; its object field is what the
    // vo lookup below reads.
    const Value self = *static_cast<Value*>(data);
    // Every object answers toString with the same fixed text, whatever its slots are. The
    // concatenation and loose-equality rows compare against exactly this text.
    if (method == kAtomToString) {
        *out = NewStringFromCString(context, "[object Object]");
        return 1;
    }
    if (method == kAtomValueOf) {
        // Without a vo slot the object returns itself, which is not a primitive.
        // EqualityOfReferences expects such a plain object to loosely equal its toString text.
        if (!GetProperty(context, self.object, InternAtom(context, "vo"), out)) *out = self;
        return 1;
    }
    // Every method name other than the two above gets 0.
    return 0;
}

// Fixture in which every plain object in the context dispatches its toString and valueOf to
// TestObjectInvoke.
class OperatorsTest : public ContextTest {
protected:
    void SetUp() override {
        // Must run first, since it provides the ctx used below.
        ContextTest::SetUp();
        NativeClass* objectClass = NewNativeClass(ctx);
        objectClass->invoke = TestObjectInvoke;
        // Registering by tag gives every ValueTag::Object value in ctx this class, including
        // objects made by NewObject and ObjWithValue.
        ctx->classForTag[static_cast<int>(ValueTag::Object)] = objectClass;
    }

    // Shorthand for a String Value made from UTF-16 text.
    Value S(const std::u16string& text) { return Make(ctx, Str(text)); }

    // Builds a plain object whose valueOf yields v. The slot name must match the one
    // TestObjectInvoke reads.
    Value ObjWithValue(const Value& v) {
        ScriptObject* o = NewObject(ctx);
        PutProperty(ctx, o, InternAtom(ctx, "vo"), v);
        return MakeObject(o);
    }
};

// ---- Arithmetic -----------------------------------------------------------------

TEST_F(OperatorsTest, AdditionAndSubtraction) {
    // Integer results wrap: kMax + 1 gives kMin. Any Float operand makes the result a Float. true
    // counts as 1, null as 0 and undefined as NaN. One String operand turns + into concatenation,
    // with null written as "undefined". Subtraction always converts its operands: "5" - 1 is the
    // Integer 4 and "5.5" - 1 is the Float 4.5.
    const BinaryCase cases[] = {
        {"+", OpAdd, Int(2), Int(3), Int(5)},
        {"+", OpAdd, Int(kMax), Int(1), Int(kMin)},
        {"+", OpAdd, Int(kMin), Int(-1), Int(kMax)},
        {"+", OpAdd, Int(1), Flt(2.5), Flt(3.5)},
        {"+", OpAdd, Flt(0.1), Flt(0.2), Flt(0.30000000000000004)},
        {"+", OpAdd, Flt(-0.0), Flt(-0.0), Flt(-0.0)},
        {"+", OpAdd, Flt(kInf), Flt(-kInf), NaNLit()},
        {"+", OpAdd, Flt(1e308), Flt(1e308), Flt(kInf)},
        {"+", OpAdd, Bool(true), Int(1), Int(2)},
        {"+", OpAdd, Nul(), Int(1), Int(1)},
        {"+", OpAdd, Undef(), Int(1), NaNLit()},
        {"+", OpAdd, NaNLit(), Flt(1.0), NaNLit()},
        // A String on either side concatenates.
        {"+", OpAdd, Str(u"5"), Int(1), Str(u"51")},
        {"+", OpAdd, Int(1), Str(u"5"), Str(u"15")},
        {"+", OpAdd, Str(u"a"), Nul(), Str(u"aundefined")},
        {"+", OpAdd, Flt(1.5), Str(u""), Str(u"1.5")},
        {"+", OpAdd, NaNLit(), Str(u"!"), Str(u"NaN!")},
        {"+", OpAdd, Str(u"x\0"s), Str(u"\0y"s), Str(u"x\0\0y"s)},
        {"+", OpAdd, Str(u"1"), Bool(false), Str(u"1false")},
        // Texts are not added as numbers.
        {"+", OpAdd, Str(u"1"), Str(u"2"), Str(u"12")},
        {"-", OpSub, Str(u"5"), Int(1), Int(4)},
        {"-", OpSub, Str(u"5.5"), Int(1), Flt(4.5)},
        {"-", OpSub, Int(kMin), Int(1), Int(kMax)},
        {"-", OpSub, Int(kMax), Int(-1), Int(kMin)},
        {"-", OpSub, Flt(kInf), Flt(kInf), NaNLit()},
        {"-", OpSub, Flt(0.0), Flt(0.0), Flt(0.0)},
        {"-", OpSub, Str(u"abc"), Int(1), NaNLit()},
        {"-", OpSub, Bool(false), Nul(), Int(0)},
        {"-", OpSub, Int(3), Undef(), NaNLit()},
    };
    // The count comes from the array's size, so rows can be added without another change.
    RunBinaryTable(ctx, cases, sizeof cases / sizeof cases[0]);
}

TEST_F(OperatorsTest, ConcatenationMakesANewModifiableString) {
    static const char16_t kLiteral[] = u"static";
    // The length 6 counts the literal's units without its terminating zero.
    Value s = NewStaticString(ctx, kLiteral, 6);
    Value empty = S(u"");
    Value joined = OpAdd(ctx, s, empty);
    ASSERT_EQ(joined.tag, ValueTag::String);
    // Adding an empty string must still produce a new string that is not static, not the static
    // operand itself.
    EXPECT_NE(joined.string, s.string);
    EXPECT_FALSE(IsStaticString(joined.string));
    EXPECT_EQ(test::Utf8(joined), "static");
    // Even two empty operands give a fresh zero-length string rather than either operand.
    Value nothing = OpAdd(ctx, empty, empty);
    EXPECT_NE(nothing.string, empty.string);
    EXPECT_EQ(nothing.string->length, 0u);
}

// A number beside a string is written into the result directly; the text
// must be exactly what ToString gives the number, on either side.
TEST_F(OperatorsTest, NumbersConcatenateAsTheirText) {
    // Covers both Integer extremes, negative zero, an exponent form, both infinities, a repeating
    // fraction and NaN.
    const Lit numbers[] = {Int(0),    Int(7),       Int(-42),  Int(kMax), Int(kMin),
                           Flt(2.5),  Flt(-0.125),  Flt(1e21), Flt(kInf), Flt(-kInf),
                           Flt(-0.0), Flt(1.0 / 3), NaNLit()};
    for (const Lit& n : numbers) {
        Value number = Make(ctx, n);
        // The expected text comes from ToString itself, so the test checks agreement with it, not
        // a fixed spelling.
        std::string text = test::Utf8(ToString(ctx, number));
        Value left = OpAdd(ctx, S(u"k"), number);
        Value right = OpAdd(ctx, number, S(u"k"));
        ASSERT_EQ(left.tag, ValueTag::String);
        ASSERT_EQ(right.tag, ValueTag::String);
        EXPECT_EQ(test::Utf8(left), "k" + text);
        EXPECT_EQ(test::Utf8(right), text + "k");
        EXPECT_FALSE(IsStaticString(left.string));
        // An empty left operand still yields the number's full text.
        EXPECT_EQ(test::Utf8(OpAdd(ctx, S(u""), number)), text);
    }
}

TEST_F(OperatorsTest, MultiplicationAndDivision) {
    // Integer products wrap modulo 2^64: kMax * 2 gives -2, kMin * -1 stays kMin, and 2^32 * 2^32
    // gives 0. Infinity times any zero is NaN. -1.0 * 0 gives -0.0 because the Float sign
    // survives. Division of Integers gives a Float: kMin / -1 has no Integer result but is exactly
    // 2^63 as a Float. A signed zero divisor picks the sign of the infinity, and 0 / 0 is NaN.
    const BinaryCase cases[] = {
        {"*", OpMul, Int(2), Int(3), Int(6)},
        {"*", OpMul, Int(kMax), Int(2), Int(-2)},
        {"*", OpMul, Int(kMin), Int(-1), Int(kMin)},
        {"*", OpMul, Int(0x100000000), Int(0x100000000), Int(0)},
        {"*", OpMul, Str(u"3"), Str(u"4"), Int(12)},
        {"*", OpMul, Str(u"1.5"), Int(2), Flt(3.0)},
        {"*", OpMul, Int(2), Flt(1.5), Flt(3.0)},
        {"*", OpMul, Int(0), Flt(kInf), NaNLit()},
        {"*", OpMul, Flt(-kInf), Int(0), NaNLit()},
        {"*", OpMul, Flt(kInf), Flt(-0.0), NaNLit()},
        {"*", OpMul, Flt(kInf), Int(-2), Flt(-kInf)},
        {"*", OpMul, Flt(-1.0), Int(0), Flt(-0.0)},
        {"*", OpMul, Str(u"abc"), Int(2), NaNLit()},
        {"*", OpMul, NaNLit(), Int(0), NaNLit()},
        // Division always gives a Float.
        {"/", OpDiv, Int(7), Int(2), Flt(3.5)},
        {"/", OpDiv, Int(6), Int(3), Flt(2.0)},
        {"/", OpDiv, Int(kMin), Int(-1), Flt(9223372036854775808.0)},
        {"/", OpDiv, Int(1), Int(3), Flt(1.0 / 3.0)},
        {"/", OpDiv, Int(1), Int(0), Flt(kInf)},
        {"/", OpDiv, Int(-1), Int(0), Flt(-kInf)},
        {"/", OpDiv, Int(1), Flt(-0.0), Flt(-kInf)},
        {"/", OpDiv, Int(0), Int(0), NaNLit()},
        {"/", OpDiv, Flt(0.0), Flt(-0.0), NaNLit()},
        {"/", OpDiv, Flt(kInf), Flt(-kInf), NaNLit()},
        {"/", OpDiv, Flt(kInf), Int(0), Flt(kInf)},
        {"/", OpDiv, Flt(-kInf), Flt(-0.0), Flt(-kInf)},
        {"/", OpDiv, Int(5), Flt(kInf), Flt(0.0)},
        {"/", OpDiv, Int(-5), Flt(kInf), Flt(-0.0)},
        {"/", OpDiv, Str(u"9"), Str(u"2"), Flt(4.5)},
        {"/", OpDiv, Undef(), Int(1), NaNLit()},
        {"/", OpDiv, Int(1), NaNLit(), NaNLit()},
    };
    RunBinaryTable(ctx, cases, sizeof cases / sizeof cases[0]);
}

TEST_F(OperatorsTest, Remainder) {
    // The Integer remainder takes the dividend's sign: -7 % 2 is -1 and 7 % -2 is 1. kMin % -1 is
    // expected to be 0. kMin % kMax is -1, since kMin equals -kMax - 1. Any zero divisor gives
    // NaN, also for Integers. The large Float rows are compared with fmod, which is exact, and
    // 1e17 % 3 is 1 because each power of ten leaves 1 modulo 3.
    const BinaryCase cases[] = {
        {"%", OpMod, Int(7), Int(2), Int(1)},
        {"%", OpMod, Int(-7), Int(2), Int(-1)},
        {"%", OpMod, Int(7), Int(-2), Int(1)},
        {"%", OpMod, Int(kMin), Int(-1), Int(0)},
        {"%", OpMod, Int(kMin), Int(kMax), Int(-1)},
        {"%", OpMod, Int(5), Int(0), NaNLit()},
        {"%", OpMod, Flt(5.5), Int(2), Flt(1.5)},
        {"%", OpMod, Flt(-7.5), Int(2), Flt(-1.5)},
        {"%", OpMod, Int(7), Flt(2.5), Flt(2.0)},
        {"%", OpMod, Int(5), Flt(0.0), NaNLit()},
        {"%", OpMod, Flt(5.5), Flt(-0.0), NaNLit()},
        {"%", OpMod, Flt(kInf), Int(2), NaNLit()},
        {"%", OpMod, NaNLit(), Int(2), NaNLit()},
        // An infinite divisor, or a zero dividend, leaves the dividend.
        {"%", OpMod, Int(5), Flt(kInf), Int(5)},
        {"%", OpMod, Flt(5.5), Flt(-kInf), Flt(5.5)},
        {"%", OpMod, Int(0), Flt(2.5), Int(0)},
        {"%", OpMod, Flt(-0.0), Int(5), Flt(-0.0)},
        // Operands that convert to two Integers give the Integer remainder.
        {"%", OpMod, Str(u"7"), Str(u"2"), Int(1)},
        {"%", OpMod, Bool(true), Str(u"-1"), Int(0)},
        {"%", OpMod, Str(u"-9223372036854775808"), Str(u"-1"), Int(0)},
        {"%", OpMod, Str(u"7"), Str(u"0"), NaNLit()},
        {"%", OpMod, Str(u"7.5"), Int(2), Flt(1.5)},
        {"%", OpMod, Undef(), Int(2), NaNLit()},
        // Exact for every size of quotient.
        {"%", OpMod, Flt(1e17), Flt(3.0), Flt(1.0)},
        {"%", OpMod, Flt(1e300), Flt(7.0), Flt(std::fmod(1e300, 7.0))},
        {"%", OpMod, Flt(-1e300), Flt(3.5), Flt(std::fmod(-1e300, 3.5))},
    };
    RunBinaryTable(ctx, cases, sizeof cases / sizeof cases[0]);
    // The remainder of Floats keeps the dividend's sign and stays below the
    // divisor, even where a / b rounds up to a whole number.
    const double x = 0.30000000000000004;
    const double y = 0.1;
    Value r = OpMod(ctx, MakeFloat(x), MakeFloat(y));
    ASSERT_EQ(r.tag, ValueTag::Float);
    EXPECT_GE(r.number, 0.0);
    EXPECT_LT(r.number, y);
}

// Negating kMin wraps back to kMin, and negating kMax gives kMin + 1. Negating the Float 0.0 gives
// -0.0, so the kind is kept. A string converts first: "3" gives the Integer -3 and "-2.5" gives
// the Float 2.5. true negates to -1 and null to 0.
TEST_F(OperatorsTest, Negation) {
    struct Case {
        Lit a;
        Lit expected;
    };
    const Case cases[] = {
        {Int(5), Int(-5)},         {Int(kMin), Int(kMin)},   {Int(kMax), Int(kMin + 1)},
        {Flt(0.0), Flt(-0.0)},     {Flt(-kInf), Flt(kInf)},  {NaNLit(), NaNLit()},
        {Str(u"3"), Int(-3)},      {Str(u"-2.5"), Flt(2.5)}, {Str(u"abc"), NaNLit()},
        {Bool(true), Int(-1)},     {Nul(), Int(0)},          {Undef(), NaNLit()},
        {RawTag(10, 1), NaNLit()},
    };
    for (const Case& c : cases) {
        Value a = Make(ctx, c.a);
        EXPECT_TRUE(Matches(ctx, c.expected, OpNeg(ctx, a))) << "-" << test::Describe(a);
    }
}

// five converts through valueOf to 5, so five * 2 is 10. For five + text, text's value "2" is not
// a String operand, so it is read as the number 2 and the sum is 7.
TEST_F(OperatorsTest, ArithmeticOnObjectsUsesTheirValues) {
    Value five = ObjWithValue(MakeInteger(5));
    Value text = ObjWithValue(S(u"2"));
    Value array = NewArray(ctx, 1);
    ArraySet(ctx, array, MakeInteger(4), 0);
    EXPECT_TRUE(Matches(ctx, Int(10), OpMul(ctx, five, MakeInteger(2))));
    // Only a String operand concatenates; an object whose value is a text
    // is converted to a number.
    EXPECT_TRUE(Matches(ctx, Int(7), OpAdd(ctx, five, text)));
    // With a real String on the other side, the object contributes its toString text, not its
    // valueOf result 5.
    EXPECT_TRUE(Matches(ctx, Str(u"[object Object]!"), OpAdd(ctx, five, S(u"!"))));
    // The array holding 4 converts to the number 4 when no String is present, so the sum is 5.
    // Beside a String it becomes the text "4".
    EXPECT_TRUE(Matches(ctx, Int(5), OpAdd(ctx, array, MakeInteger(1))));
    EXPECT_TRUE(Matches(ctx, Str(u"4x"), OpAdd(ctx, array, S(u"x"))));
    // A function value converts to NaN here, so the difference is NaN.
    EXPECT_TRUE(Matches(ctx, NaNLit(), OpSub(ctx, NewFunctionValue(ctx, nullptr), MakeInteger(1))));
}

// ---- Bitwise and shifts ------------------------------------------------------------

TEST_F(OperatorsTest, BitwiseAndShifts) {
    // Operands are converted to 64-bit Integers. 5.9 truncates to 5, so 5.9 & 3 is 1. NaN and
    // infinity become 0. 1e19 lies beyond kMax and wraps to 1e19 - 2^64 = -8446744073709551616. 1
    // << 63 lands in the sign bit as kMin. >> copies the sign, so -1 >> 63 stays -1. >>> shifts in
    // zeros, so -1 >>> 1 is kMax and "-1" >>> "60" leaves the top four bits, 15. The count is
    // reduced modulo 64: -1 acts as 63, -62 as 2 and 2^32 + 1 as 1.
    const BinaryCase cases[] = {
        {"&", OpBitAnd, Int(6), Int(3), Int(2)},
        {"|", OpBitOr, Int(6), Int(3), Int(7)},
        {"^", OpBitXor, Int(6), Int(3), Int(5)},
        {"&", OpBitAnd, Int(-1), Int(kMin), Int(kMin)},
        {"|", OpBitOr, Int(0x100000000), Int(1), Int(0x100000001)},
        {"&", OpBitAnd, Flt(5.9), Int(3), Int(1)},
        {"|", OpBitOr, Str(u"12"), Int(1), Int(13)},
        {"^", OpBitXor, Bool(true), Bool(true), Int(0)},
        {"&", OpBitAnd, NaNLit(), Int(1), Int(0)},
        {"|", OpBitOr, Flt(kInf), Int(0), Int(0)},
        {"|", OpBitOr, Undef(), Nul(), Int(0)},
        {"&", OpBitAnd, Flt(1e19), Int(-1), Int(-8446744073709551616)},
        {"<<", OpShiftLeft, Int(1), Int(4), Int(16)},
        {"<<", OpShiftLeft, Int(1), Int(63), Int(kMin)},
        {"<<", OpShiftLeft, Int(-1), Int(1), Int(-2)},
        {"<<", OpShiftLeft, Int(3), Int(62), Int(-4611686018427387904)},
        {"<<", OpShiftLeft, Bool(true), Int(2), Int(4)},
        {">>", OpShiftRight, Int(-8), Int(1), Int(-4)},
        {">>", OpShiftRight, Int(-1), Int(63), Int(-1)},
        {">>", OpShiftRight, Int(kMin), Int(63), Int(-1)},
        {">>", OpShiftRight, Int(kMax), Int(62), Int(1)},
        {">>", OpShiftRight, Int(2), Flt(1.9), Int(1)},
        {">>>", OpShiftRightUnsigned, Int(-1), Int(1), Int(kMax)},
        {">>>", OpShiftRightUnsigned, Int(-8), Int(0), Int(-8)},
        {">>>", OpShiftRightUnsigned, Int(kMin), Int(63), Int(1)},
        {">>>", OpShiftRightUnsigned, Str(u"-1"), Str(u"60"), Int(15)},
        {">>>", OpShiftRightUnsigned, Flt(-1.5), Int(62), Int(3)},
        // Counts are taken modulo 64, Integer or converted alike.
        {"<<", OpShiftLeft, Int(1), Int(64), Int(1)},
        {"<<", OpShiftLeft, Int(1), Int(65), Int(2)},
        {"<<", OpShiftLeft, Int(1), Int(-1), Int(kMin)},
        {"<<", OpShiftLeft, Int(1), Int(0x100000001), Int(2)},
        {"<<", OpShiftLeft, Int(1), Flt(4294967297.0), Int(2)},
        {">>", OpShiftRight, Int(-16), Int(66), Int(-4)},
        {">>", OpShiftRight, Int(16), Int(-62), Int(4)},
        {">>>", OpShiftRightUnsigned, Int(-1), Int(64), Int(-1)},
        {">>>", OpShiftRightUnsigned, Int(-1), Int(-1), Int(1)},
    };
    RunBinaryTable(ctx, cases, sizeof cases / sizeof cases[0]);
}

TEST_F(OperatorsTest, LogicalNot) {
    struct Case {
        Lit a;
        bool expected;
    };
    // The false results cover 0, -0.0, the empty string, NaN, undefined, null, false and
    // RawTag(8). The text "0" and 0.1 give false under !.
    const Case cases[] = {
        {Int(0), true},   {Int(2), false},     {Flt(-0.0), true}, {Flt(0.1), false},
        {Str(u""), true}, {Str(u"0"), false},  {NaNLit(), true},  {Undef(), true},
        {Nul(), true},    {Bool(false), true}, {RawTag(8), true},
    };
    for (const Case& c : cases) {
        Value a = Make(ctx, c.a);
        EXPECT_TRUE(Matches(ctx, Bool(c.expected), OpNot(ctx, a))) << "!" << test::Describe(a);
    }
    // Objects give false under ! even when empty or when their valueOf is 0, because no conversion
    // applies.
    EXPECT_TRUE(Matches(ctx, Bool(false), OpNot(ctx, NewArray(ctx, 0))));
    EXPECT_TRUE(Matches(ctx, Bool(false), OpNot(ctx, ObjWithValue(MakeInteger(0)))));
}

// ---- Relational ------------------------------------------------------------------------

TEST_F(OperatorsTest, RelationalOperators) {
    // Expected results of <, <=, > and >= for the same pair.
    struct Case {
        Lit a;
        Lit b;
        bool less, lessEqual, greater, greaterEqual;
    };
    // A String beside a number is converted: "10" > 9 and "0x10" reads as 16, above 15. Two
    // Strings compare by UTF-16 code units, so "10" < "9", "B" < "a" and U+00E9 > "z". A proper
    // prefix is smaller even when the longer string adds only a zero unit. Any NaN, including one
    // from "abc" or undefined, makes all four false, so <= is not the negation of >.
    const Case cases[] = {
        {Str(u"10"), Int(9), false, false, true, true},
        {Str(u"10"), Str(u"9"), true, true, false, false},
        {Str(u"abc"), Int(1), false, false, false, false},
        {Int(1), Str(u"abc"), false, false, false, false},
        {NaNLit(), Int(1), false, false, false, false},
        {Int(1), NaNLit(), false, false, false, false},
        {NaNLit(), NaNLit(), false, false, false, false},
        {Undef(), Int(1), false, false, false, false},
        {Flt(std::numeric_limits<double>::quiet_NaN()), Int(1), false, false, false, false},
        {Int(1), Flt(1.0), false, true, false, true},
        {Int(-1), Int(1), true, true, false, false},
        {Int(kMin), Int(kMax), true, true, false, false},
        {Flt(-0.0), Int(0), false, true, false, true},
        {Flt(-kInf), Int(kMin), true, true, false, false},
        {Flt(kInf), Flt(kInf), false, true, false, true},
        // Integers compare exactly, also after conversion from text.
        {Int(9007199254740993), Int(9007199254740992), false, false, true, true},
        {Str(u"9007199254740993"), Int(9007199254740992), false, false, true, true},
        // An Integer against a Float compares as doubles.
        {Int(9007199254740993), Flt(9007199254740992.0), false, true, false, true},
        {Nul(), Int(1), true, true, false, false},
        {Bool(true), Bool(false), false, false, true, true},
        {Str(u""), Str(u"a"), true, true, false, false},
        {Str(u"a"), Str(u"a\0"s), true, true, false, false},
        {Str(u"a\0b"s), Str(u"a\0c"s), true, true, false, false},
        {Str(u"\u00e9"), Str(u"z"), false, false, true, true},
        {Str(u"\uffff"), Str(u"\u0100"), false, false, true, true},
        {Str(u"B"), Str(u"a"), true, true, false, false},
        {Str(u"same"), Str(u"same"), false, true, false, true},
        {Str(u"0x10"), Int(15), false, false, true, true},
    };
    for (const Case& c : cases) {
        Value a = Make(ctx, c.a);
        Value b = Make(ctx, c.b);
        std::string pair = test::Describe(a) + " vs " + test::Describe(b);
        // All four operators are checked on each pair, so an operator derived from another by
        // swapping or negating would show up on the NaN rows.
        EXPECT_TRUE(Matches(ctx, Bool(c.less), OpLess(ctx, a, b))) << "< " << pair;
        EXPECT_TRUE(Matches(ctx, Bool(c.lessEqual), OpLessEqual(ctx, a, b))) << "<= " << pair;
        EXPECT_TRUE(Matches(ctx, Bool(c.greater), OpGreater(ctx, a, b))) << "> " << pair;
        EXPECT_TRUE(Matches(ctx, Bool(c.greaterEqual), OpGreaterEqual(ctx, a, b))) << ">= " << pair;
    }
}

// 1.5 < two compares against the number 2. text's value "b" is not a String operand, so it
// converts to NaN and both < and >= give false against "a".
TEST_F(OperatorsTest, RelationalOnObjectsUsesTheirValues) {
    Value two = ObjWithValue(MakeInteger(2));
    Value text = ObjWithValue(S(u"b"));
    EXPECT_TRUE(Matches(ctx, Bool(true), OpLess(ctx, MakeFloat(1.5), two)));
    // An object is never a String operand: its text value converts to NaN.
    EXPECT_TRUE(Matches(ctx, Bool(false), OpLess(ctx, S(u"a"), text)));
    EXPECT_TRUE(Matches(ctx, Bool(false), OpGreaterEqual(ctx, S(u"a"), text)));
}

// ---- Equality ------------------------------------------------------------------------------

TEST_F(OperatorsTest, StrictAndLooseEquality) {
    // Expected results of === and == for one pair, checked in both orders.
    struct Case {
        Lit a;
        Lit b;
        bool strict;
        bool loose;
    };
    // The Integer 1 and the Float 1.0 are strictly equal, as are -0.0 and 0, while NaN equals
    // nothing. null loosely equals only undefined and itself, not 0, false or NaN. A String beside
    // a number converts, "0x1F" to 31 and "" to 0. A Boolean becomes 0 or 1 first, so "2" == true
    // is false. Text converts to an exact Integer, so "9223372036854775807" == kMax, while
    // "9007199254740993" is one more than 9007199254740992. The RawTag rows are strictly unequal
    // even to an identical row, yet loosely equal when tag and payload match.
    const Case cases[] = {
        {NaNLit(), NaNLit(), false, false},
        {Nul(), Undef(), false, true},
        {Nul(), Nul(), true, true},
        {Undef(), Undef(), true, true},
        {Int(1), Flt(1.0), true, true},
        {Int(1), Str(u"1"), false, true},
        {Int(0), Str(u""), false, true},
        {Int(31), Str(u"0x1F"), false, true},
        {Flt(0.5), Str(u".5"), false, true},
        {Str(u"1"), Bool(true), false, true},
        {Str(u"2"), Bool(true), false, false},
        {Int(0), Bool(false), false, true},
        {Str(u"abc"), Int(0), false, false},
        {Str(u"abc"), NaNLit(), false, false},
        {Nul(), Int(0), false, false},
        {Undef(), NaNLit(), false, false},
        {Undef(), Str(u"undefined"), false, false},
        {Nul(), Bool(false), false, false},
        {Str(u"abc"), Str(u"abc"), true, true},
        {Str(u"a\0b"s), Str(u"a\0c"s), false, false},
        {Str(u"a"), Str(u"a\0"s), false, false},
        {Str(u"1"), Str(u"1.0"), false, false},
        {Flt(-0.0), Int(0), true, true},
        {Flt(-0.0), Flt(0.0), true, true},
        {Flt(kInf), Flt(kInf), true, true},
        {Flt(kInf), Str(u"inf"), false, false},
        {Flt(std::numeric_limits<double>::quiet_NaN()),
         Flt(std::numeric_limits<double>::quiet_NaN()), false, false},
        {Bool(true), Bool(true), true, true},
        {Bool(true), Bool(false), false, false},
        {Int(kMin), Int(kMin), true, true},
        {Int(9007199254740993), Flt(9007199254740992.0), true, true},
        {Str(u"9007199254740993"), Int(9007199254740992), false, false},
        {Str(u"9223372036854775807"), Int(kMax), false, true},
        {RawTag(10, 3), RawTag(10, 3), false, true},
        {RawTag(10, 3), RawTag(10, 4), false, false},
        {RawTag(8), RawTag(8), false, true},
        {RawTag(9), RawTag(9), false, true},
        {RawTag(8), RawTag(9), false, false},
        {RawTag(8), Undef(), false, false},
    };
    for (const Case& c : cases) {
        // Both orders: equality is symmetric.
        for (int swap = 0; swap < 2; ++swap) {
            Value a = Make(ctx, swap ? c.b : c.a);
            Value b = Make(ctx, swap ? c.a : c.b);
            std::string pair = test::Describe(a) + " vs " + test::Describe(b);
            EXPECT_EQ(StrictEquals(a, b), c.strict) << "=== " << pair;
            EXPECT_EQ(LooseEquals(ctx, a, b), c.loose) << "== " << pair;
        }
    }
}

// Objects, arrays, functions and native wrappers are compared by reference. Any loose conversion
// applies only to plain objects.
TEST_F(OperatorsTest, EqualityOfReferences) {
    Value a = NewArray(ctx, 1);
    Value b = NewArray(ctx, 1);
    ArraySet(ctx, a, MakeInteger(1), 0);
    ArraySet(ctx, b, MakeInteger(1), 0);
    Value o = ObjWithValue(MakeInteger(5));
    Value p = ObjWithValue(MakeInteger(5));
    Value textValued = ObjWithValue(S(u"x"));
    Value plain = MakeObject(NewObject(ctx));
    Value f = NewFunctionValue(ctx, nullptr);
    Value g = NewFunctionValue(ctx, nullptr);
    NativeClass* k1 = NewNativeClass(ctx);
    NativeClass* k2 = NewNativeClass(ctx);
    int data1 = 0;
    int data2 = 0;
    Value n1 = BindNative(ctx, k1, &data1);
    Value n1again = BindNative(ctx, k1, &data1);  // another wrapper, same instance data
    Value n2 = BindNative(ctx, k1, &data2);
    Value otherClass = BindNative(ctx, k2, &data1);
    struct Case {
        Value a;
        Value b;
        bool strict;
        bool loose;
    };
    // Arrays with equal content differ, and an array is not converted even where its text would
    // match. A plain object loosely equals 5, "5" and 5.0 through valueOf, but not true, which
    // converts to 1. Without vo it equals its toString text. Functions never match their text. n1
    // and n1again bind the same class and data and are expected equal, even strictly. Different
    // data or a different class makes wrappers unequal.
    const Case cases[] = {
        {a, a, true, true},
        {a, b, false, false},
        {a, MakeInteger(1), false, false},  // arrays are not converted
        {a, S(u"1"), false, false},
        {o, o, true, true},
        {o, p, false, false},
        {o, MakeInteger(5), false, true},  // objects compare by their primitive
        {o, S(u"5"), false, true},
        {o, MakeFloat(5.0), false, true},
        {o, MakeBoolean(true), false, false},
        {textValued, S(u"x"), false, true},
        {plain, S(u"[object Object]"), false, true},
        {o, MakeNull(), false, false},
        {o, MakeUndefined(), false, false},
        {o, a, false, false},
        {f, f, true, true},
        {f, g, false, false},
        {f, S(u"[object Function]"), false, false},
        {n1, n1, true, true},
        {n1, n1again, true, true},
        {n1, n2, false, false},
        {n1, otherClass, false, false},
        {n1, S(u"object"), false, false},
    };
    for (const Case& c : cases) {
        for (int swap = 0; swap < 2; ++swap) {
            // References, not copies, so the identity of each wrapper is what gets compared.
            const Value& x = swap ? c.b : c.a;
            const Value& y = swap ? c.a : c.b;
            std::string pair = test::Describe(x) + " vs " + test::Describe(y);
            EXPECT_EQ(StrictEquals(x, y), c.strict) << "=== " << pair;
            EXPECT_EQ(LooseEquals(ctx, x, y), c.loose) << "== " << pair;
        }
    }
}

// The class gets no invoke here, so the host value offers no way to become a primitive. Each
// arithmetic and relational operator must then fail through Run, with the runtime's message in
// errorText.
TEST_F(OperatorsTest, ConversionErrorsReachTheCaller) {
    NativeClass* bare = NewNativeClass(ctx);
    Value host = BindNative(ctx, bare, nullptr);
    const BinaryOp ops[] = {OpAdd, OpSub, OpMul, OpDiv, OpMod, OpLess, OpGreaterEqual};
    for (BinaryOp op : ops) {
        EXPECT_FALSE(Run([&] { op(ctx, host, MakeInteger(1)); }));
        EXPECT_STREQ(ctx->errorText, "Runtime error: Can't convert to primitive type");
    }
    // Loose equality converts only plain objects, so a host value is just unequal.
    EXPECT_FALSE(LooseEquals(ctx, host, MakeInteger(1)));
}

}  // namespace
}  // namespace kelpo
