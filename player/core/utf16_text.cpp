// UTF-16 code units over the UTF-8 (WTF-8) text that values keep; see
// utf16_text.h.
#include "player/core/utf16_text.h"

#include "player/core/action_operators.h"

namespace kelpo::player {

namespace {

// The ASCII check lets lengths and slices skip decoding, since each byte is then one unit.
bool IsAscii(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The bounds check makes a sequence cut short at the end of the text fail, so its lead byte stands
// alone.
bool IsContinuation(const std::string& text, size_t i) {
    return i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
}

// Decodes the sequence at `i`: its code point and byte length. A byte that
// starts no valid sequence is its own code point.
uint32_t DecodeAt(const std::string& text, size_t i, size_t& length) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char first = byte(i);
    length = 1;
    if (first < 0x80) return first;
    // C0 and C1 are excluded, since they could only start overlong two-byte forms. Continuation
    // bytes and F5 and above start nothing.
    size_t extra = first >= 0xF0 && first < 0xF5 ? 3 : first >= 0xE0 ? 2 : first >= 0xC2 ? 1 : 0;
    if (first >= 0xF5) extra = 0;
    if (extra == 0) return first;
    for (size_t k = 1; k <= extra; ++k)
        if (!IsContinuation(text, i + k)) return first;
    // The mask keeps 5, 4 or 3 lead bits. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    uint32_t code = first & (0x3F >> extra);
    for (size_t k = 1; k <= extra; ++k) code = code << 6 | (byte(i + k) & 0x3F);
    // Overlong forms and code points past Unicode do not decode.
    static const uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // Surrogate code points (ED A0..BF xx) pass here, which is how lone surrogates survive as
    // WTF-8.
    if (code < kSmallest[extra] || code > 0x10FFFF) return first;
    length = extra + 1;
    return code;
}

// UTF-8 of one code (a lone surrogate too, which keeps its three bytes).
void AppendCode(std::string& out, uint32_t code) { out += CharacterFromCode(code); }

bool IsHigh(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

// Codes from 0x10000 up split into a pair. U+1F600 minus 0x10000 is 0xF600, which gives D83D and
// DE00. A byte that does not decode is one unit.
std::u16string ToUnits(const std::string& text) {
    std::u16string units;
    units.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        uint32_t code = DecodeAt(text, i, length);
        i += length;
        if (code >= 0x10000) {
            code -= 0x10000;
            units += static_cast<char16_t>(0xD800 | code >> 10);
            units += static_cast<char16_t>(0xDC00 | (code & 0x3FF));
        } else {
            units += static_cast<char16_t>(code);
        }
    }
    return units;
}

// Only a high unit directly followed by a low one joins. Any other surrogate is written alone as
// three bytes.
std::string FromUnits(const char16_t* units, size_t count) {
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t u = units[i];
        if (IsHigh(u) && i + 1 < count && IsLow(units[i + 1])) {
            AppendCode(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendCode(out, u);
        }
    }
    return out;
}

std::string FromUnits(const std::u16string& units) { return FromUnits(units.data(), units.size()); }

std::string UnitText(char16_t unit) { return FromUnits(&unit, 1); }

// Units are counted without building the UTF-16 string, with two for each code from 0x10000.
size_t UnitLength(const std::string& text) {
    if (IsAscii(text)) return text.size();
    size_t count = 0;
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        count += DecodeAt(text, i, length) >= 0x10000 ? 2 : 1;
        i += length;
    }
    return count;
}

// A slice may cut a pair, leaving a lone surrogate that FromUnits keeps.
std::string UnitSlice(const std::string& text, size_t from, size_t count) {
    // substr already cuts `count` to the text's end.
    if (IsAscii(text)) return from < text.size() ? text.substr(from, count) : std::string();
    std::u16string units = ToUnits(text);
    if (from >= units.size()) return std::string();
    if (count > units.size() - from) count = units.size() - from;
    return FromUnits(units.data() + from, count);
}

std::string HostText(const std::string& text) {
    // Only the three-byte forms of surrogates (ED A0..BF xx) need work.
    if (text.find('\xED') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        uint32_t code = DecodeAt(text, i, length);
        if (length == 3 && (IsHigh(code) || IsLow(code))) {
            size_t nextLength = 1;
            // At the end of the text there is no next code, and 0 is never a low surrogate.
            uint32_t next = i + 3 < text.size() ? DecodeAt(text, i + 3, nextLength) : 0;
            if (IsHigh(code) && nextLength == 3 && IsLow(next)) {
                AppendCode(out, 0x10000 + ((code - 0xD800) << 10) + (next - 0xDC00));
                i += 6;
            } else {
                // A lone half, or a low one first, becomes the three bytes of U+FFFD.
                out += "\xEF\xBF\xBD";
                i += 3;
            }
            continue;
        }
        out.append(text, i, length);
        i += length;
    }
    return out;
}

}  // namespace kelpo::player
