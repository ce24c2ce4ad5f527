// String: the constructor, String.fromCharCode and the methods of
// String.prototype. Positions count UTF-16 code units (utf16_text.h).
// Index arguments become 32-bit integers, so huge numbers wrap; an
// undefined argument counts as a missing one, and most methods called with
// no argument at all return undefined.
#include <algorithm>
#include <cmath>

#include "player/core/action_operators.h"
#include "player/core/builtins.h"
#include "player/core/utf16_text.h"

namespace kelpo::player {

namespace {

// The player's version selects the older or newer behaviour in charCodeAt past the end and in
// split.
int Version(Interpreter& in) { return in.player.version; }

// A String wrapper object gives its stored primitive text directly, and any other `this` is
// converted with TextOf. So these methods also run when called on numbers or on other objects.
std::string SelfText(Interpreter& in, const Value& self) {
    Value primitive;
    if (PrimitiveOf(self, ValueType::String, primitive)) return primitive.text;
    return TextOf(in, self);
}

std::u16string SelfUnits(Interpreter& in, const Value& self) { return ToUnits(SelfText(in, self)); }

// `from` and `count` are UTF-16 unit offsets into `units`, and nothing here checks them. Every
// caller keeps from + count within units.size().
Value UnitsValue(const std::u16string& units, size_t from, size_t count) {
    return String(FromUnits(units.data() + from, count));
}

// A position from the end when negative, then kept within [0, size].
int64_t FromEnd(int64_t n, int64_t size) {
    // Worked cases with size 5: -2 becomes 3, -9 becomes -4 and is clamped to 0, and 7 is clamped
    // to 5.
    if (n < 0) n += size;
    return std::clamp<int64_t>(n, 0, size);
}

// Called as a plain function, or when `this` is not an object, this returns a primitive string.
// Under `new`, it stores the primitive in the new object and gives that object a length counted in
// UTF-16 units. No argument at all gives the empty string.
Value MakeString(Interpreter& in, const Value& self, std::vector<Value>& args) {
    std::string text = args.empty() ? std::string() : TextArg(in, args, 0);
    if (!in.constructing || self.type != ValueType::Object) return String(text);
    SetPrimitive(self.object, String(text));
    Hidden(self.object, "length", Number(static_cast<double>(UnitLength(text))));
    // Find is called straight after Hidden has created "length", and the flag stops a script from
    // deleting it.
    self.object->members.Find("length")->flags |= kDontDelete;
    return self;
}

Value StringValueOf(Interpreter& in, const Value& self, std::vector<Value>&) {
    return String(SelfText(in, self));
}

Value StringCharAt(Interpreter& in, const Value& self, std::vector<Value>& args) {
    std::u16string s = SelfUnits(in, self);
    int32_t i = IntArg(in, args, 0);
    // A negative index or one at or past the end gives "", so "abc".charAt(3) is "".
    if (i < 0 || static_cast<size_t>(i) >= s.size()) return String("");
    return UnitsValue(s, static_cast<size_t>(i), 1);
}

Value StringCharCodeAt(Interpreter& in, const Value& self, std::vector<Value>& args) {
    std::u16string s = SelfUnits(in, self);
    int32_t i = IntArg(in, args, 0);
    // A negative index gives NaN in every version.
    if (i < 0) return Number(NAN);
    // Past the end, version 5 movies read the terminating zero.
    if (static_cast<size_t>(i) >= s.size()) return Number(Version(in) < 6 ? 0 : NAN);
    // This is the raw unit, so a character outside the Basic Multilingual Plane is read as its two
    // surrogate halves at two positions.
    return Number(s[static_cast<size_t>(i)]);
}

Value StringConcat(Interpreter& in, const Value& self, std::vector<Value>& args) {
    std::string out = SelfText(in, self);
    // Appending stops once the text reaches kMaxStringLength. The last argument appended is added
    // whole, so the result can end past that length.
    for (size_t i = 0; i < args.size() && out.size() < kMaxStringLength; ++i)
        out += TextArg(in, args, i);
    return String(out);
}

Value StringIndexOf(Interpreter& in, const Value& self, std::vector<Value>& args) {
    if (args.empty()) return Undefined();
    std::u16string s = SelfUnits(in, self);
    std::u16string wanted = ToUnits(TextArg(in, args, 0));
    int64_t start = Given(args, 1) ? IntArg(in, args, 1) : 0;
    // A negative start counts as 0. A start equal to the length still searches, so
    // "abc".indexOf("", 3) is 3, but a start past the length gives -1.
    if (start < 0) start = 0;
    if (start > static_cast<int64_t>(s.size())) return Number(-1);
    size_t at = s.find(wanted, static_cast<size_t>(start));
    return Number(at == std::u16string::npos ? -1 : static_cast<double>(at));
}

Value StringLastIndexOf(Interpreter& in, const Value& self, std::vector<Value>& args) {
    if (args.empty()) return Undefined();
    std::u16string s = SelfUnits(in, self);
    std::u16string wanted = ToUnits(TextArg(in, args, 0));
    // By default the search starts at the length, which covers the whole text. A larger start is
    // allowed because rfind begins at the end: "abcabc".lastIndexOf("c", 99) is 5.
    int64_t start = static_cast<int64_t>(s.size());
    if (Given(args, 1)) start = IntArg(in, args, 1);
    // A negative start gives -1 without searching.
    if (start < 0) return Number(-1);
    size_t at = s.rfind(wanted, static_cast<size_t>(start));
    return Number(at == std::u16string::npos ? -1 : static_cast<double>(at));
}

Value StringSlice(Interpreter& in, const Value& self, std::vector<Value>& args) {
    if (args.empty()) return Undefined();
    std::u16string s = SelfUnits(in, self);
    int64_t size = static_cast<int64_t>(s.size());
    int64_t from = FromEnd(IntArg(in, args, 0), size);
    int64_t to = Given(args, 1) ? FromEnd(IntArg(in, args, 1), size) : size;
    // "hello".slice(-3) gives from 2 and to 5, which is "llo". slice(3, 1) gives "" because from
    // >= to.
    if (from >= to) return String("");
    return UnitsValue(s, static_cast<size_t>(from), static_cast<size_t>(to - from));
}

// substr(start, count): a negative count counts back from the end of the
// text, and then gives nothing when it reaches the end.
Value StringSubstr(Interpreter& in, const Value& self, std::vector<Value>& args) {
    if (args.empty()) return Undefined();
    std::u16string s = SelfUnits(in, self);
    int64_t size = static_cast<int64_t>(s.size());
    int64_t from = FromEnd(IntArg(in, args, 0), size);
    // For "hello": substr(1, -2) turns the count into 3, and since 1 + 3 < 5 the result is "ell".
    // substr(1, -1) turns it into 4, and since 1 + 4 reaches 5 the result is "". substr(-2) starts
    // at 3, and its count is cut to 2, giving "lo".
    int64_t count = Given(args, 1) ? IntArg(in, args, 1) : size;
    if (count < 0) {
        count += size;
        if (count <= 0 || from + count >= size) return String("");
    }
    count = std::min(count, size - from);
    // This happens when `from` is already at the end, for example substr(5) on "hello".
    if (count <= 0) return String("");
    return UnitsValue(s, static_cast<size_t>(from), static_cast<size_t>(count));
}

Value StringSubstring(Interpreter& in, const Value& self, std::vector<Value>& args) {
    if (args.empty()) return Undefined();
    std::u16string s = SelfUnits(in, self);
    int64_t size = static_cast<int64_t>(s.size());
    // Unlike slice, negative positions become 0 instead of counting from the end. A reversed pair
    // is swapped, so "hello".substring(4, 1) is "ell".
    int64_t from = std::clamp<int64_t>(IntArg(in, args, 0), 0, size);
    int64_t to = Given(args, 1) ? std::clamp<int64_t>(IntArg(in, args, 1), 0, size) : size;
    if (from > to) std::swap(from, to);
    return UnitsValue(s, static_cast<size_t>(from), static_cast<size_t>(to - from));
}

Value StringUpper(Interpreter& in, const Value& self, std::vector<Value>&) {
    std::u16string s = SelfUnits(in, self);
    // Case is mapped one UTF-16 unit at a time, so the length never changes.
    for (char16_t& u : s) u = UpperUnit(u);
    return String(FromUnits(s));
}

Value StringLower(Interpreter& in, const Value& self, std::vector<Value>&) {
    std::u16string s = SelfUnits(in, self);
    for (char16_t& u : s) u = LowerUnit(u);
    return String(FromUnits(s));
}

// split(separator, limit). Version 5 movies split at commas when the
// separator is undefined and keep the text whole for an empty one; later
// versions keep it whole for undefined and split into units for empty.
Value StringSplit(Interpreter& in, const Value& self, std::vector<Value>& args) {
    std::u16string s = SelfUnits(in, self);
    Object* out = NewArray(in.player);
    // When NewArray yields no array, split returns undefined.
    if (!out) return Undefined();
    bool modern = Version(in) >= 6;
    // In version 6 and later, a missing or undefined separator gives a one-element array holding
    // the whole text.
    if (modern && !Given(args, 0)) {
        AppendElement(out, String(FromUnits(s)));
        return ObjectValue(out);
    }
    std::u16string separator = Given(args, 0) ? ToUnits(TextArg(in, args, 0)) : u",";
    // A limit of zero or less gives an empty array, and a larger one is capped at kMaxArrayLength.
    // With limit 2, "a,b,c" gives ["a","b"].
    size_t limit = kMaxArrayLength;
    if (Given(args, 1)) {
        int32_t n = IntArg(in, args, 1);
        limit = n <= 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), kMaxArrayLength);
    }
    // add returns false once the array holds `limit` elements, and that ends both loops below.
    auto add = [&](size_t from, size_t count) {
        if (static_cast<size_t>(out->arrayLength) >= limit) return false;
        AppendElement(out, UnitsValue(s, from, count));
        return true;
    };
    // Later versions split "ab" into ["a","b"] and an empty text into an empty array. Version 5
    // always gives one element holding the whole text.
    if (separator.empty()) {
        if (!modern) {
            add(0, s.size());
        } else {
            for (size_t i = 0; i < s.size() && add(i, 1); ++i) {}
        }
        return ObjectValue(out);
    }
    size_t start = 0;
    for (;;) {
        size_t at = s.find(separator, start);
        size_t end = at == std::u16string::npos ? s.size() : at;
        // "a,,b" gives "a", "", "b". A trailing separator adds a final empty element, and an empty
        // text gives one empty element.
        if (!add(start, end - start) || at == std::u16string::npos) break;
        start = at + separator.size();
    }
    return ObjectValue(out);
}

// String.fromCharCode(code, ...): each code as a 16-bit unit; a zero ends
// the text, as it ends the player's strings.
Value StringFromCharCode(Interpreter& in, const Value&, std::vector<Value>& args) {
    std::u16string units;
    for (size_t i = 0; i < args.size() && units.size() < kMaxStringLength; ++i) {
        // IntArg wraps to 32 bits and only the low 16 bits are kept, so 65601 becomes 65.
        // Surrogate pairs are never built from one larger code.
        char16_t unit = static_cast<char16_t>(IntArg(in, args, i) & 0xFFFF);
        if (unit == 0) break;
        units += unit;
    }
    return String(FromUnits(units));
}

}  // namespace

// valueOf and toString share StringValueOf. fromCharCode goes on the constructor, and every other
// method goes on player.stringPrototype, which is also passed to Constructor.
void InstallStringMethods(Player& player, Object* global) {
    Object* prototype = player.stringPrototype;
    Object* constructor = Constructor(player, global, "String", MakeString, prototype);
    Method(player, constructor, "fromCharCode", StringFromCharCode);
    Method(player, prototype, "valueOf", StringValueOf);
    Method(player, prototype, "toString", StringValueOf);
    Method(player, prototype, "toUpperCase", StringUpper);
    Method(player, prototype, "toLowerCase", StringLower);
    Method(player, prototype, "charAt", StringCharAt);
    Method(player, prototype, "charCodeAt", StringCharCodeAt);
    Method(player, prototype, "concat", StringConcat);
    Method(player, prototype, "indexOf", StringIndexOf);
    Method(player, prototype, "lastIndexOf", StringLastIndexOf);
    Method(player, prototype, "slice", StringSlice);
    Method(player, prototype, "substring", StringSubstring);
    Method(player, prototype, "split", StringSplit);
    Method(player, prototype, "substr", StringSubstr);
}

}  // namespace kelpo::player
