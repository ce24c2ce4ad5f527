// The global functions that are not constructors: parseInt, parseFloat,
// isNaN, isFinite, escape, unescape, getTimer and ASnative.
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/number_text.h"
#include "player/core/builtins.h"

namespace kelpo::player {

namespace {

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

bool IsHexPrefix(const std::string& s, size_t at) {
    return at + 1 < s.size() && s[at] == '0' && (s[at + 1] == 'x' || s[at + 1] == 'X');
}

// Text that is an optional sign, a zero and octal digits to its end.
bool IsOctalText(const std::string& s) {
    size_t i = s.empty() || (s[0] != '-' && s[0] != '+') ? 0 : 1;
    if (i >= s.size() || s[i] != '0') return false;
    for (++i; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '7') return false;
    return true;
}

// parseInt(text, [radix]). A radix given must be 2 to 36. Without one, a
// leading "0x" reads hexadecimal and text that is wholly a zero-led octal
// number reads octal. The "0x" check also looks one character on (after a
// sign) and skips two characters there too, so "-0x1" reads from the "x".
// Then white space, one sign and the digits the radix allows.
Value GlobalParseInt(Interpreter& in, const Value&, std::vector<Value>& args) {
    if (args.empty()) return Undefined();
    std::string s = TextArg(in, args, 0);
    int radix = 0;
    if (args.size() > 1) {
        double r = NumberArg(in, args, 1);
        if (!(r >= 2 && r < 37)) return Number(NAN);
        radix = static_cast<int>(r);
    }
    size_t i = 0;
    bool signedHex = !s.empty() && (s[0] == '-' || s[0] == '+') && IsHexPrefix(s, 1);
    if (IsHexPrefix(s, 0) || signedHex) {
        i = 2;
        if (radix == 0 && !signedHex) radix = 16;
    } else if (radix == 0 && IsOctalText(s)) {
        radix = 8;
    }
    if (radix == 0) radix = 10;
    while (i < s.size() && IsNumberSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    double value = 0;
    size_t start = i;
    for (; i < s.size() && DigitValue(s[i]) < radix; ++i) value = value * radix + DigitValue(s[i]);
    if (i == start) return Number(NAN);
    return Number(negative ? -value : value);
}

// parseFloat(text): white space, then the longest decimal number at the front.
Value GlobalParseFloat(Interpreter& in, const Value&, std::vector<Value>& args) {
    std::string s = TextArg(in, args, 0);
    const char* begin = s.c_str();
    while (IsNumberSpace(*begin)) ++begin;
    size_t n = 0;
    while (begin[n] && std::strchr("+-.0123456789eE", begin[n])) ++n;
    std::string digits(begin, n);
    while (!digits.empty()) {
        const char* end = nullptr;
        double value = 0;
        const char* text = digits.c_str();
        bool negative = *text == '-';
        if (*text == '+' || *text == '-') ++text;
        if (ScanUnsignedDecimal(text, &end, &value) && *end == '\0')
            return Number(negative ? -value : value);
        digits.pop_back();
    }
    return Number(NAN);
}

Value GlobalIsNaN(Interpreter& in, const Value&, std::vector<Value>& args) {
    return Bool(args.empty() || std::isnan(NumberArg(in, args, 0)));
}

Value GlobalIsFinite(Interpreter& in, const Value&, std::vector<Value>& args) {
    return Bool(!args.empty() && std::isfinite(NumberArg(in, args, 0)));
}

// escape(text): every byte of the UTF-8 text but letters and digits as %XX.
Value GlobalEscape(Interpreter& in, const Value&, std::vector<Value>& args) {
    if (args.empty()) return Undefined();
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : TextArg(in, args, 0)) {
        if (std::isalnum(c) && c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return String(out);
}

int HexValue(char c) {
    int v = DigitValue(c);
    return v < 16 ? v : -1;
}

// unescape(text): %XX is that byte and "+" a space. A "%" whose first digit
// is not hexadecimal drops with that character; one whose second is not
// drops with both.
Value GlobalUnescape(Interpreter& in, const Value&, std::vector<Value>& args) {
    if (args.empty()) return Undefined();
    std::string s = TextArg(in, args, 0);
    std::string out;
    for (size_t i = 0; i < s.size();) {
        char c = s[i];
        if (c == '+') {
            out += ' ';
            ++i;
        } else if (c != '%') {
            out += c;
            ++i;
        } else {
            int high = i + 1 < s.size() ? HexValue(s[i + 1]) : -1;
            if (high < 0) {
                i += 2;
                continue;
            }
            int low = i + 2 < s.size() ? HexValue(s[i + 2]) : -1;
            if (low >= 0) {
                char byte = static_cast<char>(high << 4 | low);
                if (byte == 0) break;  // a zero ends the player's strings
                out += byte;
            }
            i += 3;
        }
    }
    return String(out);
}

// ASnative(2, 0): whether the script function running now was called by
// `new` (natives it calls, directly or not, ask for it).
Value CalledByNew(Interpreter& in, const Value&, std::vector<Value>&) {
    return Bool(in.scriptConstructing);
}

// ASnative(category, index): the player's native functions by number.
// Math's category (200) and ASnative(2, 0) are known.
Value GlobalASnative(Interpreter& in, const Value&, std::vector<Value>& args) {
    double category = NumberArg(in, args, 0), index = std::trunc(NumberArg(in, args, 1));
    NativeFunction native = nullptr;
    if (category == 200) native = MathNative(index);
    else if (category == 2 && index == 0) native = CalledByNew;
    if (!native && category != 200) return Undefined();
    Object* fn = NewObject(in.player);
    if (!fn) return Undefined();
    fn->className = "Function";
    fn->proto = in.player.functionPrototype;
    fn->native = native;
    return ObjectValue(fn);
}

Value GlobalGetTimer(Interpreter& in, const Value&, std::vector<Value>&) {
    return Number(std::floor(ElapsedMilliseconds(in.player)));
}

}  // namespace

void InstallGlobalFunctions(Player& player, Object* global) {
    Method(player, global, "escape", GlobalEscape);
    Method(player, global, "unescape", GlobalUnescape);
    Method(player, global, "parseInt", GlobalParseInt);
    Method(player, global, "parseFloat", GlobalParseFloat);
    Method(player, global, "isNaN", GlobalIsNaN);
    Method(player, global, "isFinite", GlobalIsFinite);
    Method(player, global, "getTimer", GlobalGetTimer);
    Method(player, global, "ASnative", GlobalASnative);
    Hidden(global, "NaN", Number(NAN));
    Hidden(global, "Infinity", Number(INFINITY));
}

}  // namespace kelpo::player
