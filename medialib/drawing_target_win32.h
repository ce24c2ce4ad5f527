// A 24-bit DIB section to draw into with GDI, read back as a picture:
// what screen and movie captures and the metafile player draw on.
#pragma once

#include <windows.h>

#include "medialib/dib.h"

namespace kelpo {

// Makes a width x height 24-bit drawing surface filled with `fill`
// (0xRRGGBB), calls draw(dc) and copies what was drawn into `out`; false
// when the size is not allowed, GDI fails or draw answers false.
template <class Draw>
bool DrawIntoDib(int32_t width, int32_t height, COLORREF fill, Dib* out, Draw draw);

bool DrawIntoDibWith(int32_t width, int32_t height, COLORREF fill, Dib* out,
                     bool (*draw)(HDC dc, void* user), void* user);

template <class Draw>
bool DrawIntoDib(int32_t width, int32_t height, COLORREF fill, Dib* out, Draw draw) {
    return DrawIntoDibWith(
        width, height, fill, out,
        [](HDC dc, void* user) { return (*static_cast<Draw*>(user))(dc); }, &draw);
}

}  // namespace kelpo
