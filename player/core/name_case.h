// Letter case of names before version 7: names that differ only in case
// are the same name. Letters fold by a table as the original player's was:
// the case pairs of Unicode 3.2, so letters given a pair only in later
// Unicode versions do not fold ("Ⱥ" is not "ⱥ").
#pragma once

#include <cstdint>

namespace kelpo::player {

// The lower case of a code point, or the code point itself.
uint32_t FoldLetterCase(uint32_t codePoint);

}  // namespace kelpo::player
