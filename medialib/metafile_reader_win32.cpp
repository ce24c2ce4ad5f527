// Windows metafiles (.wmf, with or without the placeable header) and
// enhanced metafiles (.emf), played into a 24-bit picture on the
// transparent colour. Width and height 0 take the picture's own size: the
// frame of an enhanced metafile, the bounds and units of a placeable one,
// else 256 x 256; one of them 0 keeps the aspect.
#include <windows.h>

#include <algorithm>
#include <cmath>

#include "medialib/codecs.h"
#include "medialib/drawing_target_win32.h"
#include "medialib/little_endian.h"

namespace kelpo {
namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr int32_t kDefaultSide = 256;

// The size to play at from the wanted size and the picture's own.
bool PlaySize(const ReadRequest& request, double ownWidth, double ownHeight, int32_t* width,
              int32_t* height) {
    if (!(ownWidth >= 1) || !(ownHeight >= 1)) ownWidth = ownHeight = kDefaultSide;
    double w = static_cast<double>(request.width), h = static_cast<double>(request.height);
    if (w <= 0 && h <= 0)
        w = ownWidth, h = ownHeight;
    else if (w <= 0)
        w = h * ownWidth / ownHeight;
    else if (h <= 0)
        h = w * ownHeight / ownWidth;
    w = std::max(1.0, std::round(w)), h = std::max(1.0, std::round(h));
    if (!DibSizeAllowed(static_cast<int64_t>(std::min(w, 1e9)),
                        static_cast<int64_t>(std::min(h, 1e9)), 24)) {
        return false;
    }
    *width = static_cast<int32_t>(w), *height = static_cast<int32_t>(h);
    return true;
}

}  // namespace

bool ReadMetafile(const uint8_t* data, size_t size, const ReadRequest& request, Dib* out) {
    if (size < 22 || size > UINT_MAX) return false;
    HENHMETAFILE picture = nullptr;
    double ownWidth = 0, ownHeight = 0;
    HDC screen = GetDC(nullptr);
    double dpiX = GetDeviceCaps(screen, LOGPIXELSX), dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if (Le32(data) == EMR_HEADER && size >= sizeof(ENHMETAHEADER) &&
        Le32(data + 40) == ENHMETA_SIGNATURE) {
        picture = SetEnhMetaFileBits(static_cast<UINT>(size), data);
        ENHMETAHEADER header = {};
        if (picture != nullptr && GetEnhMetaFileHeader(picture, sizeof header, &header)) {
            // The frame is in hundredths of a millimetre.
            ownWidth = (header.rclFrame.right - header.rclFrame.left) * dpiX / 2540.0;
            ownHeight = (header.rclFrame.bottom - header.rclFrame.top) * dpiY / 2540.0;
        }
    } else {
        const uint8_t* records = data;
        size_t length = size;
        METAFILEPICT format = {MM_ANISOTROPIC, 0, 0, nullptr};
        if (Le32(data) == kPlaceableKey) {
            int16_t left = static_cast<int16_t>(Le16(data + 6)),
                    top = static_cast<int16_t>(Le16(data + 8));
            int16_t right = static_cast<int16_t>(Le16(data + 10)),
                    bottom = static_cast<int16_t>(Le16(data + 12));
            uint32_t perInch = Le16(data + 14);
            if (perInch != 0) {
                ownWidth = std::abs(right - left) * dpiX / perInch;
                ownHeight = std::abs(bottom - top) * dpiY / perInch;
                format.xExt = static_cast<LONG>(std::abs(right - left) * 2540.0 / perInch);
                format.yExt = static_cast<LONG>(std::abs(bottom - top) * 2540.0 / perInch);
            }
            records += 22;
            length -= 22;
        }
        // A metafile header: type 1 or 2, header size 9 words.
        if (length < 18 || (Le16(records) != 1 && Le16(records) != 2) || Le16(records + 2) != 9) {
            return false;
        }
        picture = SetWinMetaFileBits(static_cast<UINT>(length), records, nullptr, &format);
        if (picture != nullptr && ownWidth == 0) {
            ENHMETAHEADER header = {};
            if (GetEnhMetaFileHeader(picture, sizeof header, &header)) {
                ownWidth = header.rclBounds.right - header.rclBounds.left + 1;
                ownHeight = header.rclBounds.bottom - header.rclBounds.top + 1;
            }
        }
    }
    if (picture == nullptr) return false;
    int32_t width = 0, height = 0;
    COLORREF fill = RGB(request.transparent >> 16 & 0xFF, request.transparent >> 8 & 0xFF,
                        request.transparent & 0xFF);
    bool ok = PlaySize(request, ownWidth, ownHeight, &width, &height) &&
              DrawIntoDib(width, height, fill, out, [&](HDC dc) {
                  RECT all = {0, 0, width, height};
                  return PlayEnhMetaFile(dc, picture, &all) != FALSE;
              });
    DeleteEnhMetaFile(picture);
    return ok;
}

}  // namespace kelpo
