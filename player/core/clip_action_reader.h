// PlaceObject2's clip action records: the event flags of each record and
// the actions they run on the placed clip.
#pragma once

#include "player/core/bit_reader.h"
#include "player/core/movie_data.h"

namespace kelpo::player {

// Records read from one placement, at most.
constexpr size_t kMaxClipActions = 64;

// `reader` covers the tag body and is positioned at the clip actions;
// `bodyOffset` is where the body starts within `bytes`. Event flags are 16
// bits wide before version 6, 32 bits after. Null when no record was read.
ClipActions ReadClipActions(ByteReader& reader, int version, const MovieBytes& bytes,
                            size_t bodyOffset);

}  // namespace kelpo::player
