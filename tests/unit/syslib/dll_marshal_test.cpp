// The portable side of DLL calls: the type-name table, the argument-block
// rule, the library table's hash, and how script values become argument
// bytes and buffers, come back through write-back, and how results read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/atoms.h"
#include "runtime/object.h"
#include "runtime/registration.h"
#include "runtime/strings.h"
#include "syslib/classes.h"
#include "syslib/dll_marshal.h"
#include "syslib/dll_types.h"
#include "syslib/string_stream.h"
#include "tests/unit/test_support.h"

namespace kelpo {
namespace {

// The comma expression calls SetExtraRegistration during static initialisation and stores true.
// String streams are therefore registered before any test builds its context.
const bool kStreamsRegistered = (SetExtraRegistration(RegisterStringStreamClass), true);

// Every by-reference type in the tables below has this pointer size.
constexpr int32_t kPtr = kDllPointerBytes;

TEST(DllTypes, NamesCompareWithoutCase) {
    struct Case {
        const char* name;
        ParamType type;
    };
    // Fields are {byReference, baseType, size}. Case-insensitive matching covers "VOID*" and
    // "Char*". "string" is a by-reference char and "WideString" a by-reference short, while
    // "void*" is a by-value pointer type of its own.
    const Case cases[] = {
        {"void", {0, 0, 0}},     {"VOID*", {0, 10, kPtr}},     {"char", {0, 1, 1}},
        {"Char*", {1, 1, kPtr}}, {"string", {1, 1, kPtr}},     {"byte", {0, 2, 1}},
        {"short", {0, 3, 2}},    {"WideString", {1, 3, kPtr}}, {"ushort*", {1, 4, kPtr}},
        {"long", {0, 5, 4}},     {"ulong", {0, 6, 4}},         {"LongLong", {0, 7, 8}},
        {"float", {0, 8, 4}},    {"double*", {1, 9, kPtr}},
    };
    for (const Case& c : cases) {
        ParamType type{};
        ASSERT_TRUE(FindParamType(c.name, &type)) << c.name;
        EXPECT_EQ(type.byReference, c.type.byReference) << c.name;
        EXPECT_EQ(type.baseType, c.type.baseType) << c.name;
        EXPECT_EQ(type.size, c.type.size) << c.name;
    }
    ParamType type{};
    // Rejected: the empty name, unknown names, "longlong*", double pointers, a trailing space, and
    // "block", which no type name reaches.
    for (const char* name : {"", "int", "longlong*", "void**", "long ", "block"})
        EXPECT_FALSE(FindParamType(name, &type)) << name;
}

// By-value blocks take their size rounded up to four bytes: 6 gives 8, 16 stays 16, 0 stays 0. A
// one-byte char still takes a four-byte slot, and a double takes eight. A by-reference block takes
// four whatever its size.
TEST(DllTypes, ArgumentBlockSlots) {
    EXPECT_EQ(ArgumentBlockBytes({0, kDllBlock, 16}), 16);
    EXPECT_EQ(ArgumentBlockBytes({0, kDllBlock, 6}), 8);
    EXPECT_EQ(ArgumentBlockBytes({0, kDllBlock, 0}), 0);
    EXPECT_EQ(ArgumentBlockBytes({0, kDllChar, 1}), 4);
    EXPECT_EQ(ArgumentBlockBytes({0, kDllDouble, 8}), 8);
    EXPECT_EQ(ArgumentBlockBytes({1, kDllBlock, 100}), 4);
}

TEST(DllTypes, LibraryHash) {
    // hash = (hash >> 7) ^ (hash >> 16) ^ byte ^ (hash << 5), from 0.
    EXPECT_EQ(LibraryKeyHash(""), 0u);
    // From h = 0 every shifted term is zero, so "a" hashes to 97. For "ab", h = 97 gives 97 >> 7 =
    // 0 and 97 >> 16 = 0, leaving (97 << 5) ^ 98.
    EXPECT_EQ(LibraryKeyHash("a"), 97u);
    EXPECT_EQ(LibraryKeyHash("ab"), (97u << 5) ^ 98u);
    uint32_t h = 0;
    // Bytes are taken as unsigned char so path characters above 127 do not sign-extend into the
    // hash.
    for (const char* p = "c:\\windows\\system32\\kernel32.dll"; *p; ++p)
        h = (h >> 7) ^ (h >> 16) ^ static_cast<unsigned char>(*p) ^ (h << 5);
    EXPECT_EQ(LibraryKeyHash("c:\\windows\\system32\\kernel32.dll"), h);
}

// Slot marshals one value and reports success through ok. Boxed wraps a value as the "value"
// property of a fresh object, and ValueOf reads that property back, as the write-back tests need.
class DllMarshal : public test::ContextTest {
protected:
    std::vector<uint8_t> Slot(const Value& v, ParamType type, bool* ok) {
        DllArgument argument;
        *ok = MarshalDllArgument(ctx, v, type, &argument);
        return argument.value;
    }
    Value Text(const char* ascii) { return NewStringFromCString(ctx, ascii); }
    Value Boxed(const Value& v) {
        ScriptObject* o = NewObject(ctx);
        PutProperty(ctx, o, InternAtom(ctx, "value"), v);
        return MakeObject(o);
    }
    Value ValueOf(const Value& box) {
        Value v;
        GetProperty(ctx, box.object, InternAtom(ctx, "value"), &v);
        return v;
    }
};

// Assembles the first count bytes little-endian, byte 0 lowest, so slots compare as integers.
uint64_t Bits(const std::vector<uint8_t>& bytes, size_t count) {
    uint64_t bits = 0;
    for (size_t i = 0; i < count; ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return bits;
}

TEST_F(DllMarshal, NumbersByValue) {
    struct Case {
        Value value;
        int32_t base;
        size_t bytes;
        uint64_t expected;
    };
    float f = 2.5f;
    uint32_t fbits;
    std::memcpy(&fbits, &f, 4);
    double d = -7.0;
    uint64_t dbits;
    std::memcpy(&dbits, &d, 8);
    // Integers are truncated to the slot width: 0x1FF becomes 0xFF and 0x123456789 becomes
    // 0x23456789. -7.9 truncates toward zero to -7, 0xFFF9 in a short. NaN to a long long gives
    // 0x8000000000000000. Text "A" gives its character code 65, and to a double it gives the bits
    // of 65.0.
    const Case cases[] = {
        {MakeInteger(0x1FF), kDllChar, 1, 0xFF},
        {MakeInteger(-2), kDllUShort, 2, 0xFFFE},
        {MakeInteger(0x123456789), kDllLong, 4, 0x23456789},
        {MakeInteger(-1), kDllLongLong, 8, ~0ull},
        {MakeBoolean(true), kDllByte, 1, 1},
        {MakeFloat(-7.9), kDllShort, 2, 0xFFF9},
        {MakeFloat(2.5), kDllFloat, 4, fbits},
        {MakeInteger(-7), kDllDouble, 8, dbits},
        {MakeFloat(1e30), kDllLong, 4, 0},  // the integer indefinite, low half
        {MakeFloat(std::nan("")), kDllLongLong, 8, 0x8000000000000000ull},
        {Text("A"), kDllChar, 2, 65},
        {Text("A"), kDllLongLong, 8, 65},
        {Text("A"), kDllDouble, 8, 0x4050400000000000ull},
    };
    for (const Case& c : cases) {
        bool ok = false;
        // Every slot is given size 8, so only the base type decides how many bytes are written.
        std::vector<uint8_t> slot = Slot(c.value, {0, c.base, 8}, &ok);
        ASSERT_TRUE(ok) << c.base;
        EXPECT_EQ(Bits(slot, c.bytes), c.expected) << c.base;
    }
}

TEST_F(DllMarshal, RefusedValues) {
    bool ok = true;
    // Refused: non-streams to blocks, anything to void, empty text, text or floats to a pointer,
    // null, undefined or text by reference, and a plain integer to a by-reference block.
    const std::pair<Value, ParamType> refused[] = {
        {MakeInteger(1), {0, kDllBlock, 4}},
        {MakeInteger(1), {0, kDllVoid, 0}},
        {Text(""), {0, kDllLong, 4}},
        {Text("a"), {0, kDllPointer, kPtr}},
        {MakeFloat(1.5), {0, kDllPointer, kPtr}},
        {MakeNull(), {0, kDllLong, 4}},
        {MakeUndefined(), {1, kDllLong, kPtr}},
        {Text("a"), {1, kDllLong, kPtr}},
        {MakeInteger(1), {1, kDllBlock, 4}},
    };
    for (const auto& c : refused) {
        Slot(c.first, c.second, &ok);
        EXPECT_FALSE(ok);
    }
}

TEST_F(DllMarshal, ObjectChainsEndAndCyclesAreRefused) {
    bool ok = false;
    // Marshalling follows "value" properties through nested objects until a non-object, here
    // reaching 300. A self-referencing object fails both by value and by reference instead of
    // looping.
    Value inner = Boxed(Boxed(MakeInteger(300)));
    EXPECT_EQ(Bits(Slot(inner, {0, kDllShort, 2}, &ok), 2), 300u);
    EXPECT_TRUE(ok);
    ScriptObject* cycle = NewObject(ctx);
    PutProperty(ctx, cycle, InternAtom(ctx, "value"), MakeObject(cycle));
    Slot(MakeObject(cycle), {0, kDllLong, 4}, &ok);
    EXPECT_FALSE(ok);
    Slot(MakeObject(cycle), {1, kDllLong, kPtr}, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(DllMarshal, StreamsByValue) {
    const uint8_t content[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    Value stream = NewStringStream(ctx, content, sizeof content);
    bool ok = false;
    // A ten-byte stream in a six-byte block copies only its first six bytes.
    std::vector<uint8_t> six = Slot(stream, {0, kDllBlock, 6}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::vector<uint8_t>(six.begin(), six.begin() + 6),
              std::vector<uint8_t>(content, content + 6));
    std::vector<uint8_t> sixteen = Slot(stream, {0, kDllBlock, 16}, &ok);
    ASSERT_EQ(sixteen.size(), 16u);
    EXPECT_EQ(sixteen[9], 10);
    // In a sixteen-byte block the bytes past the stream's ten are zero.
    EXPECT_EQ(sixteen[10], 0);
    // "void*": the address of a copy.
    DllArgument pointer;
    ASSERT_TRUE(MarshalDllArgument(ctx, stream, {0, kDllPointer, kPtr}, &pointer));
    ASSERT_TRUE(pointer.hasBuffer);
    uintptr_t address = 0;
    std::memcpy(&address, pointer.value.data(), sizeof address);
    // The slot holds the address of the argument's own buffer, which is a copy of the stream's
    // bytes.
    EXPECT_EQ(address, reinterpret_cast<uintptr_t>(pointer.buffer.data()));
    EXPECT_EQ(std::memcmp(pointer.buffer.data(), content, sizeof content), 0);
    Slot(stream, {0, kDllLong, 4}, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(DllMarshal, WriteBackByBaseType) {
    struct Case {
        ParamType type;
        Value given;
        std::vector<uint8_t> after;  // what the callee leaves in the buffer
        const char* expected;        // the new value, as text
    };
    auto stream = [&](std::vector<uint8_t> bytes) {
        return NewStringStream(ctx, bytes.data(), bytes.size());
    };
    // Write-back decodes the buffer by base type. 0xFE as a char is -2, bytes 00 80 as a short are
    // -32768, and a ulong of all ones reads back as -1. Text comes back one character longer than
    // given, ending in the callee's zero, in wide characters for short. Streams keep their own
    // size, except that a block takes its declared size of three.
    const Case cases[] = {
        {{1, kDllChar, kPtr}, MakeInteger(1), {0xFE}, "-2"},
        {{1, kDllShort, kPtr}, MakeInteger(1), {0x00, 0x80}, "-32768"},
        {{1, kDllULong, kPtr}, MakeInteger(0), {0xFF, 0xFF, 0xFF, 0xFF}, "-1"},
        {{1, kDllFloat, kPtr}, MakeFloat(0), {0, 0, 0x20, 0x40}, "2.5"},
        {{1, kDllChar, kPtr}, Text("ab"), {'X', 'Y', 0}, "XY\\0"},
        {{1, kDllChar, kPtr}, Text(""), {0}, "\\0"},
        {{1, kDllShort, kPtr}, Text("a"), {'Q', 0, 0, 0}, "Q\\0"},
        {{1, kDllChar, kPtr}, stream({1, 2}), {3, 4}, "stream 2"},
        {{1, kDllLong, kPtr}, stream({1, 2, 3, 4, 5, 6, 7, 8}), {0}, "stream 8"},
        {{1, kDllBlock, 3}, stream({1}), {7, 8, 9}, "stream 3"},
    };
    for (const Case& c : cases) {
        Value box = Boxed(c.given);
        DllArgument argument;
        ASSERT_TRUE(MarshalDllArgument(ctx, box, c.type, &argument)) << c.expected;
        // Stands in for the callee by writing its bytes into the buffer before write-back.
        std::memcpy(argument.buffer.data(), c.after.data(), c.after.size());
        WriteBackDllArgument(ctx, box, c.type, argument);
        Value v = ValueOf(box);
        std::string text;
        const uint8_t* bytes;
        size_t length;
        if (StringStreamView(v, &bytes, &length)) {
            text = "stream " + std::to_string(length);
        } else if (v.tag == ValueTag::Integer) {
            text = std::to_string(v.integer);
        } else if (v.tag == ValueTag::Float) {
            // std::to_string prints six decimals, so keeping three characters gives "2.5".
            text = std::to_string(v.number).substr(0, 3);
        } else if (v.tag == ValueTag::String) {
            for (uint32_t i = 0; i < v.string->length; ++i)
                text += v.string->chars[i] == 0 ? std::string("\\0")
                                                : std::string(1, char(v.string->chars[i]));
        }
        EXPECT_EQ(text, c.expected);
    }
}

TEST_F(DllMarshal, SmallStreamsGetAWholeValue) {
    const uint8_t two[] = {1, 2};
    DllArgument argument;
    ASSERT_TRUE(
        MarshalDllArgument(ctx, NewStringStream(ctx, two, 2), {1, kDllDouble, kPtr}, &argument));
    // A two-byte stream passed as a by-reference double still gets the whole eight-byte double as
    // its buffer size. The buffer itself holds at least ten bytes.
    EXPECT_EQ(argument.bufferSize, 8u);
    EXPECT_GE(argument.buffer.size(), 10u);
}

// Small results are read signed: byte 200 is 200 - 256 = -56, ushort 40000 is 40000 - 65536 =
// -25536, and ulong 0xFFFFFFFF is -1. A long long keeps 2^32. A double is taken from the fourth
// argument, void ignores the 5 and gives undefined, and a block becomes a stream of the given
// bytes.
TEST_F(DllMarshal, Results) {
    std::vector<uint8_t> none;
    EXPECT_EQ(DllResultValue(ctx, {0, kDllByte, 1}, 200, 0, none).integer, -56);
    EXPECT_EQ(DllResultValue(ctx, {0, kDllUShort, 2}, 40000, 0, none).integer, -25536);
    EXPECT_EQ(DllResultValue(ctx, {0, kDllULong, 4}, 0xFFFFFFFF, 0, none).integer, -1);
    EXPECT_EQ(DllResultValue(ctx, {0, kDllLongLong, 8}, 0x100000000ull, 0, none).integer,
              0x100000000ll);
    EXPECT_EQ(DllResultValue(ctx, {0, kDllDouble, 8}, 0, 1.25, none).number, 1.25);
    EXPECT_EQ(DllResultValue(ctx, {0, kDllVoid, 0}, 5, 0, none).tag, ValueTag::Undefined);
    std::vector<uint8_t> block = {9, 8, 7};
    const uint8_t* bytes;
    size_t length;
    ASSERT_TRUE(
        StringStreamView(DllResultValue(ctx, {0, kDllBlock, 3}, 0, 0, block), &bytes, &length));
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(bytes[2], 7);
}

}  // namespace
}  // namespace kelpo
