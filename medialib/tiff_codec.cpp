// TIFF through libtiff, read from memory: any page, in whatever layout and
// compression the library takes, through its RGBA reader.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "medialib/codecs.h"

namespace kelpo {
namespace {

// The handle libtiff hands back to every callback: the bytes, their count and the read offset that
// ReadProc and SeekProc move.
struct TiffSource {
    const uint8_t* data;
    toff_t size;
    toff_t at;
};

// Copies at most what lies between the offset and the end. For example, with size 100, at 90 and
// count 20, it copies 10 bytes and leaves at at 100. An offset past the end copies nothing and
// answers 0, which tells libtiff the data has ended.
tmsize_t ReadProc(thandle_t handle, void* to, tmsize_t count) {
    auto* source = static_cast<TiffSource*>(handle);
    if (count < 0) return -1;
    toff_t left = source->at < source->size ? source->size - source->at : 0;
    size_t n = std::min<toff_t>(static_cast<toff_t>(count), left);
    std::memcpy(to, source->data + source->at, n);
    source->at += n;
    return static_cast<tmsize_t>(n);
}
// Always fails, because the reader is opened with mode "rm", reading only.
tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }
toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<TiffSource*>(handle);
    toff_t base = whence == SEEK_CUR ? source->at : whence == SEEK_END ? source->size : 0;
    // A position that would wrap past the largest toff_t is refused with (toff_t)-1, and the
    // offset stays unchanged. Positions beyond size are kept, and ReadProc then reads 0 bytes from
    // them.
    if (offset > ~toff_t{0} - base) return static_cast<toff_t>(-1);
    source->at = base + offset;
    return source->at;
}
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<TiffSource*>(handle)->size; }
// Answering 0 means libtiff does not map the data and reads everything through ReadProc.
int NoMap(thandle_t, void**, toff_t*) { return 0; }
void NoUnmap(thandle_t, void*, toff_t) {}
// A nonzero answer tells libtiff the message was handled, so neither errors nor warnings reach its
// global handlers.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// A reader over the bytes; null when they are no TIFF.
TIFF* OpenTiff(TiffSource* source) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return nullptr;
    // No single allocation inside libtiff may exceed 256 MiB (256 << 20 bytes), so a header that
    // claims huge strips fails instead of exhausting memory.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, 256 << 20);
    TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
    TIFF* tiff = TIFFClientOpenExt("picture", "rm", source, ReadProc, WriteProc, SeekProc,
                                   CloseProc, SizeProc, NoMap, NoUnmap, options);
    // The options are only read during the open, so they are freed right after it whether or not
    // it succeeded.
    TIFFOpenOptionsFree(options);
    return tiff;
}

// Only the byte-order mark and an 8-byte header are checked here; libtiff judges the rest.
bool IsTiff(const uint8_t* data, size_t size) {
    return size >= 8 && ((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M'));
}

}  // namespace

bool ReadTiff(const uint8_t* data, size_t size, const ReadRequest& request, Dib* out) {
    // Frames outside 0..65535 are refused before the cast to tdir_t.
    if (!IsTiff(data, size) || request.frame < 0 || request.frame > 65535) return false;
    TiffSource source{data, size, 0};
    TIFF* tiff = OpenTiff(&source);
    if (tiff == nullptr) return false;
    bool ok = false;
    uint32_t width = 0, height = 0;
    Dib dib;
    std::vector<uint32_t> raster;
    // Each side reaches MakeDib clamped to kMaxPictureSide + 1, so the int32_t casts never see a
    // value above that. MakeDib's answer decides whether the raster is read at all.
    if (TIFFSetDirectory(tiff, static_cast<tdir_t>(request.frame)) &&
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) &&
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) &&
        MakeDib(&dib, static_cast<int32_t>(std::min<uint32_t>(width, kMaxPictureSide + 1)),
                static_cast<int32_t>(std::min<uint32_t>(height, kMaxPictureSide + 1)), 24)) {
        try {
            // One 32-bit word per pixel, with width * height computed in size_t. A failed
            // allocation leaves ok false.
            raster.resize(static_cast<size_t>(width) * height);
            // Rows from the bottom, as the DIB keeps them.
            ok = TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_BOTLEFT,
                                           0) != 0;
        } catch (const std::bad_alloc&) {}
    }
    // The reader is closed before converting, because the raster now holds everything needed.
    TIFFClose(tiff);
    if (!ok) return false;
    // With ORIENTATION_BOTLEFT, raster row y is the bottom-up row y of the DIB, so no flip is
    // needed.
    for (uint32_t y = 0; y < height; y++) {
        uint8_t* to = DibRow(dib, static_cast<int32_t>(y));
        const uint32_t* from = raster.data() + static_cast<size_t>(width) * y;
        for (uint32_t x = 0; x < width; x++, to += 3) {
            uint32_t p = from[x];
            to[0] = static_cast<uint8_t>(TIFFGetB(p));
            to[1] = static_cast<uint8_t>(TIFFGetG(p));
            to[2] = static_cast<uint8_t>(TIFFGetR(p));
            uint8_t alpha = static_cast<uint8_t>(TIFFGetA(p));
            // Only partly transparent pixels get the background. For example, a stored channel of
            // 100 at alpha 128 over a background channel of 200 becomes 100 + 200 * 127 / 255 =
            // 199.
            if (alpha != 255) {
                // The RGBA reader gives colours premultiplied by alpha.
                uint32_t back[3] = {request.transparent & 0xFF, (request.transparent >> 8) & 0xFF,
                                    (request.transparent >> 16) & 0xFF};
                for (int c = 0; c < 3; c++) {
                    // The sum is clamped at 255 so that it cannot wrap in the uint8_t.
                    to[c] = static_cast<uint8_t>(
                        std::min<uint32_t>(255, to[c] + back[c] * (255 - alpha) / 255));
                }
            }
        }
    }
    *out = std::move(dib);
    return true;
}

// Answers -1 when the bytes lack a TIFF mark or libtiff cannot open them. Otherwise it answers
// libtiff's count of directories.
int64_t CountTiffPages(const uint8_t* data, size_t size) {
    if (!IsTiff(data, size)) return -1;
    TiffSource source{data, size, 0};
    TIFF* tiff = OpenTiff(&source);
    if (tiff == nullptr) return -1;
    int64_t pages = TIFFNumberOfDirectories(tiff);
    TIFFClose(tiff);
    return pages;
}

}  // namespace kelpo
