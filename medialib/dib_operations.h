// What Image does to its picture: geometry (dib_transforms.cpp), colours
// (dib_colours.cpp) and 3 x 3 filters (dib_filters.cpp). Every operation
// answers false and leaves the picture as it was when it does not apply
// (wrong bit count, a size out of range) or memory runs out.
#pragma once

#include "medialib/dib.h"

namespace kelpo {

// Geometry. 1- and 4-bit pictures are widened to 8 bits first (one palette
// index a byte, the colour table kept in a 256-entry table).
bool WidenTo8Bits(Dib* dib);
bool MirrorDib(Dib* dib);     // left-right
bool FlipDib(Dib* dib);       // upside down
bool Rotate90Dib(Dib* dib);   // clockwise
bool Rotate270Dib(Dib* dib);  // counter-clockwise
// factor x width by factor x height (each truncated), nearest neighbour;
// false when either is below 1 or the result is too large.
bool ZoomDib(Dib* dib, double factor);
// The same sampling to a given size.
bool ResizeDib(Dib* dib, int32_t width, int32_t height);
// Keeps the rectangle (top counted from the top of the picture): negative
// left and top count as 0, width and height are cut to the picture; false
// when left or top is past the picture or width or height is 1 or less.
bool CropDib(Dib* dib, int64_t left, int64_t top, int64_t width, int64_t height);

// Colours: on the colour table of pictures of 8 bits or fewer, on the pixels
// of 24-bit pictures.
bool AdjustRgb(Dib* dib, int64_t red, int64_t green, int64_t blue);  // channels that are 0 stay 0
bool AddBrightness(Dib* dib, int64_t delta);
bool ScaleBrightness(Dib* dib, double factor);
bool AdjustContrast(Dib* dib, int64_t percent);
bool AdjustHueSaturation(Dib* dib, int64_t huePercent, int64_t saturationPercent);
bool InvertDib(Dib* dib);
bool ToGrayDib(Dib* dib);
bool To24Bits(Dib* dib);

// Filters, 24-bit pictures only; the outermost rows and columns stay.
bool BlurDib(Dib* dib);
bool BlurGaussDib(Dib* dib);
bool SharpenDib(Dib* dib);
bool EmbossDib(Dib* dib, int64_t depth);

}  // namespace kelpo
