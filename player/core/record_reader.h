// The small bit-packed records shared by many tags: RECT, MATRIX, CXFORM
// (with and without alpha), colours and filter lists.
#pragma once

#include "player/core/bit_reader.h"
#include "player/core/movie_data.h"

namespace kelpo::player {

struct TwipsRect {
    int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

TwipsRect ReadRect(ByteReader& reader);
Matrix ReadMatrix(ByteReader& reader);
ColorTransform ReadColorTransform(ByteReader& reader, bool withAlpha);
uint32_t ReadRgb(ByteReader& reader);   // 0xFFRRGGBB
uint32_t ReadRgba(ByteReader& reader);  // 0xAARRGGBB
// Skips a filter list (drop shadows, blurs, glows ...): this player draws
// no filters, but what follows one still counts.
void SkipFilterList(ByteReader& reader);

}  // namespace kelpo::player
