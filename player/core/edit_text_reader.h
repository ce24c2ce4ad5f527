// DefineEditText: a text field's bounds, flags, font, colour, limits,
// layout, variable name and initial text.
#pragma once

#include "player/core/bit_reader.h"
#include "player/core/movie_data.h"

namespace kelpo::player {

// `reader` is positioned after the character id. A body cut short keeps
// the fields read before the cut and defaults for the rest.
EditTextDefinition ReadEditText(ByteReader& reader);

}  // namespace kelpo::player
