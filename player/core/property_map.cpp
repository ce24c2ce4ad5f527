// Name folding for names compared without letter case, and the version
// attributes of properties.
#include "player/core/property_map.h"

#include "player/core/action_operators.h"
#include "player/core/name_case.h"

namespace kelpo::player {

// A property is hidden as soon as any one of its version flags excludes the version. kNotVersion6
// hides it from version 6 only, and kVersion7Up hides it from versions 6 and below.
bool HiddenFromVersion(uint16_t flags, int version) {
    return ((flags & kVersion6Up) && version < 6) || ((flags & kNotVersion6) && version == 6) ||
           ((flags & kVersion7Up) && version < 7) || ((flags & kVersion8Up) && version < 8) ||
           ((flags & kVersion9Up) && version < 9) || ((flags & kVersion10Up) && version < 10);
}

std::string FoldName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        unsigned char lead = static_cast<unsigned char>(name[i]);
        if (lead < 0x80) {
            // ASCII capitals become lower case by adding 32.
            out += static_cast<char>(lead >= 'A' && lead <= 'Z' ? lead + 32 : lead);
            ++i;
            continue;
        }
        // Two- and three-byte letters fold; anything else is copied as it is.
        size_t count = lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : 1;
        // A sequence cut off by the end of the string is copied byte by byte.
        if (count == 1 || i + count > name.size()) {
            out += name[i++];
            continue;
        }
        // Decoding works like this: C3 89 gives 0x03 << 6 | 0x09 = 0xC9.
        uint32_t c = lead & (count == 2 ? 0x1F : 0x0F);
        bool valid = true;
        for (size_t k = 1; k < count; ++k) {
            unsigned char next = static_cast<unsigned char>(name[i + k]);
            valid = valid && (next & 0xC0) == 0x80;
            c = c << 6 | (next & 0x3F);
        }
        // After a bad continuation byte, only the lead byte is copied and the following bytes are
        // examined afresh.
        if (!valid) {
            out += name[i++];
            continue;
        }
        out += CharacterFromCode(FoldLetterCase(c));
        i += count;
    }
    return out;
}

bool SameFoldedName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        // Folding keeps a letter's length in UTF-8 except for a few; compare folded.
        bool ascii = true;
        for (char c : a) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        for (char c : b) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        // Names of different lengths can only match when some byte is non-ASCII.
        return !ascii && FoldName(a) == FoldName(b);
    }
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // Any non-ASCII byte falls back to full folding of both names.
        if (x >= 0x80 || y >= 0x80) return FoldName(a) == FoldName(b);
        if (x != y && (x | 32) != (y | 32)) return false;
        // Bytes that differ only in bit 32 match only when they are letters, so '@' and '`' stay
        // distinct.
        if (x != y && !((x | 32) >= 'a' && (x | 32) <= 'z')) return false;
    }
    return true;
}

// Only A to Z fold; every other byte must match exactly.
bool SameAsciiFolded(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

}  // namespace kelpo::player
