// Script strings as the movie language counts them. Values keep their text
// as UTF-8, but lengths, indices and character codes count UTF-16 code
// units. A lone surrogate (made by String.fromCharCode or by cutting a
// pair in two) is kept as its own three-byte sequence (WTF-8), so cutting
// a string and joining the pieces again gives the same units back. Bytes
// that are not UTF-8 (text of old movies) read as one unit each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelpo::player {

std::u16string ToUnits(const std::string& text);
std::string FromUnits(const std::u16string& units);
std::string FromUnits(const char16_t* units, size_t count);
// The UTF-8 text of one code unit (a surrogate alone stays alone).
std::string UnitText(char16_t unit);
size_t UnitLength(const std::string& text);
// `count` units from unit `from`, cut to the text.
std::string UnitSlice(const std::string& text, size_t from, size_t count);
// The text handed to the host (a trace, a text field): surrogate halves
// that stand next to each other join, lone ones become U+FFFD.
std::string HostText(const std::string& text);

// The player's case mapping of one unit (the mapping its tables knew,
// which differs from today's Unicode in a few places).
char16_t LowerUnit(char16_t unit);
char16_t UpperUnit(char16_t unit);

}  // namespace kelpo::player
