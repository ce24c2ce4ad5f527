// URL percent coding at the byte level: the escape "%XY" of one byte and
// form text (name=value pairs with '+' for a space). The script language's
// URI functions build their UTF-8 sequences from these escapes, and the
// movie player decodes its variables with them.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

namespace kelpo {

// The value of a hexadecimal digit of either case, or -1.
inline int HexDigitValue(char32_t c) {
    if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
    if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
    return -1;
}

// The byte that the escape at text[at] stands for: '%' and two hexadecimal
// digits of either case, all within `length`; -1 when there is no escape.
template <class Char>
int PercentEscapedByte(const Char* text, size_t length, size_t at) {
    if (at >= length || length - at < 3 || text[at] != Char('%')) return -1;
    // Through unsigned: a byte above 0x7F in signed char text is no digit.
    using Unit = std::make_unsigned_t<Char>;
    int high = HexDigitValue(static_cast<Unit>(text[at + 1]));
    int low = HexDigitValue(static_cast<Unit>(text[at + 2]));
    if (high < 0 || low < 0) return -1;
    return high * 16 + low;
}

// The escape of a byte (0 to 255): '%' and two upper-case hexadecimal digits.
template <class Char>
void PercentEscape(unsigned byte, Char escape[3]) {
    static const char kHex[] = "0123456789ABCDEF";
    escape[0] = Char('%');
    escape[1] = Char(kHex[(byte >> 4) & 15]);
    escape[2] = Char(kHex[byte & 15]);
}

// Decodes form text: '+' is a space, an escape its byte, and every other
// byte, a '%' without two hexadecimal digits included, stands as it is.
std::string DecodeFormText(const char* text, size_t length);

}  // namespace kelpo
