// A GDI bitmap as the bytes of a packed DIB, for data that offers a picture
// only as CF_BITMAP.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace kelpo {

// A BITMAPINFOHEADER and the pixels at 24 bits, bottom-up. Empty when the
// handle is not a bitmap, the picture is larger than a picture may be, or
// GDI refuses.
std::vector<uint8_t> PackedDibOfBitmap(HBITMAP bitmap);

}  // namespace kelpo
