// GIF through giflib's decoder, from memory. Frame n is the screen after
// frames 0 to n are drawn in turn, with their transparency and disposal, on
// a background of the transparent colour; the result has 24 bits. Frames
// are decoded one at a time into that one screen (never all at once), so an
// animation of many large frames costs time, not memory.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "medialib/codecs.h"

namespace kelpo {
namespace {

// Read position over the GIF bytes in memory. giflib hands it back through UserData to
// ReadFromMemory, which moves `at` forward as the decoder takes bytes.
struct GifSource {
    const uint8_t* data;
    size_t size;
    size_t at;
};

// Read callback for DGifOpen. It copies at most `count` bytes from `at` and returns how many it
// copied, so near the end giflib gets a short read. Example: size 100, at 95, count 10 copies 5
// bytes and leaves at = 100; a later call copies 0.
int ReadFromMemory(GifFileType* gif, GifByteType* to, int count) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    if (count < 0) return 0;
    size_t n = std::min<size_t>(static_cast<size_t>(count), source->size - source->at);
    std::memcpy(to, source->data + source->at, n);
    source->at += n;
    return static_cast<int>(n);
}

// More frames than any animation has; also bounds the work of a count.
constexpr int64_t kMaxFrames = 10000;

// Owns the giflib handle for one pass over the data. It opens on construction and closes on
// destruction, so every early return in ReadGif and CountGifFrames closes it. `file` stays null
// when DGifOpen fails, and callers check for that.
struct Gif {
    GifFileType* file = nullptr;
    explicit Gif(GifSource* source) {
        int error = 0;
        file = DGifOpen(source, ReadFromMemory, &error);
    }
    ~Gif() {
        int error = 0;
        if (file != nullptr) DGifCloseFile(file, &error);
    }
};

// Skips the data blocks of an extension or the code of an image.
bool SkipExtension(GifFileType* file, GifByteType* block) {
    // giflib sets `block` to null after the last sub-block. Reading to that point leaves the
    // decoder at the next record.
    while (block != nullptr) {
        if (DGifGetExtensionNext(file, &block) != GIF_OK) return false;
    }
    return true;
}

// Graphic Control Extension values for the next image only. They are reset to these defaults after
// each image.
struct Control {
    int transparent = -1;  // the index drawn as nothing, or -1
    int disposal = 0;      // 2: the frame's area goes back to the background afterwards
};

}  // namespace

bool ReadGif(const uint8_t* data, size_t size, const ReadRequest& request, Dib* out) {
    // Six bytes is the length of the "GIF87a"/"GIF89a" signature. Frame indexes are refused before
    // any decoding, so a request past kMaxFrames costs nothing.
    if (size < 6 || std::memcmp(data, "GIF", 3) != 0) return false;
    if (request.frame < 0 || request.frame >= kMaxFrames) return false;
    GifSource source{data, size, 0};
    Gif gif(&source);
    GifFileType* file = gif.file;
    if (file == nullptr) return false;
    Dib screen;
    // The screen has the logical screen size from the header. Every frame up to the requested one
    // is drawn into this one Dib, so the result shows earlier frames wherever later ones leave
    // pixels untouched.
    if (!MakeDib(&screen, file->SWidth, file->SHeight, 24)) return false;
    // Fills a rectangle with request.transparent as B, G, R bytes. Example: 0xFF8040 writes 0x40,
    // 0x80, 0xFF. Callers pass rectangles that lie inside the screen.
    auto clear = [&](int32_t left, int32_t top, int32_t width, int32_t height) {
        for (int32_t y = top; y < top + height; y++) {
            uint8_t* row = TopRow(screen, y);
            for (int32_t x = left; x < left + width; x++) {
                row[3 * x] = static_cast<uint8_t>(request.transparent);
                row[3 * x + 1] = static_cast<uint8_t>(request.transparent >> 8);
                row[3 * x + 2] = static_cast<uint8_t>(request.transparent >> 16);
            }
        }
    };
    clear(0, 0, screen.width, screen.height);
    std::vector<GifPixelType> line;
    Control control;
    int64_t frame = 0;
    for (;;) {
        GifRecordType type;
        // A read error gives no picture, even when earlier frames decoded.
        if (DGifGetRecordType(file, &type) != GIF_OK) return false;
        // The trailer came before frame number request.frame, so the file has fewer frames than
        // that.
        if (type == TERMINATE_RECORD_TYPE) return false;  // no such frame
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(file, &code, &block) != GIF_OK) return false;
            // In the control block, block[0] is the sub-block length (at least 4) and block[1]
            // holds the packed flags: bit 0 marks a transparent index, and bits 2 to 4 give the
            // disposal. block[4] is the transparent index. Example: flags 0x09 set a transparent
            // index and disposal (0x09 >> 2) & 7 = 2.
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
                control.transparent = (block[1] & 1) ? block[4] : -1;
                control.disposal = (block[1] >> 2) & 7;
            }
            if (!SkipExtension(file, block)) return false;
            continue;
        }
        // Any other record type is passed over.
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(file) != GIF_OK) return false;
        const GifImageDesc& desc = file->Image;
        // A local colour table takes precedence over the global one. With neither, map is null:
        // rows are still read but nothing is drawn.
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : file->SColorMap;
        // The sides are checked before the line buffer is sized from desc.Width, which bounds that
        // allocation.
        if (desc.Width <= 0 || desc.Height <= 0 || desc.Width > kMaxPictureSide ||
            desc.Height > kMaxPictureSide) {
            return false;
        }
        try {
            line.resize(desc.Width);
        } catch (const std::bad_alloc&) {
            return false;
        }
        // Interlaced frames send rows in four passes.
        static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        int passes = desc.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; pass++) {
            int start = desc.Interlace ? kStart[pass] : 0, step = desc.Interlace ? kStep[pass] : 1;
            for (int row = start; row < desc.Height; row += step) {
                // Every row is taken from the decoder, even one that falls off the screen, because
                // the compressed data must be consumed in order.
                if (DGifGetLine(file, line.data(), desc.Width) != GIF_OK) return false;
                int32_t y = desc.Top + row;
                if (y < 0 || y >= screen.height || map == nullptr) continue;
                uint8_t* to = TopRow(screen, y);
                for (int i = 0; i < desc.Width; i++) {
                    int32_t x = desc.Left + i;
                    int index = line[i];
                    // Transparent or out-of-table indexes leave the pixel beneath, so earlier
                    // frames or the background show through.
                    if (x < 0 || x >= screen.width || index == control.transparent ||
                        index >= map->ColorCount) {
                        continue;
                    }
                    const GifColorType& colour = map->Colors[index];
                    to[3 * x] = colour.Blue, to[3 * x + 1] = colour.Green,
                           to[3 * x + 2] = colour.Red;
                }
            }
        }
        // The requested frame is returned before its own disposal runs, so it appears as drawn.
        if (frame == request.frame) {
            *out = std::move(screen);
            return true;
        }
        // Disposal 2 puts the frame's rectangle, clipped to the screen, back to the transparent
        // colour; other values leave its pixels for the next frame. Example: Left -5, Width 20 on
        // a screen 10 wide clips to x from 0 to min(10, 15) = 10.
        if (control.disposal == 2) {
            int32_t left = std::max(0, desc.Left), top = std::max(0, desc.Top);
            int32_t right = std::min<int32_t>(screen.width, desc.Left + desc.Width);
            int32_t bottom = std::min<int32_t>(screen.height, desc.Top + desc.Height);
            if (right > left && bottom > top) clear(left, top, right - left, bottom - top);
        }
        // The reset means a frame without its own control extension is opaque and is not disposed.
        control = Control();
        frame++;
    }
}

// Counts image descriptors and skips each frame's compressed data without decoding pixels. It
// answers -1 only when the signature or the open fails. A later read error ends the count at the
// frames read whole so far.
int64_t CountGifFrames(const uint8_t* data, size_t size) {
    if (size < 6 || std::memcmp(data, "GIF", 3) != 0) return -1;
    GifSource source{data, size, 0};
    Gif gif(&source);
    GifFileType* file = gif.file;
    if (file == nullptr) return -1;
    int64_t frames = 0;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(file, &type) != GIF_OK) return frames;  // what was whole
        if (type == TERMINATE_RECORD_TYPE) return frames;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(file, &code, &block) != GIF_OK || !SkipExtension(file, block)) {
                return frames;
            }
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            int codeSize = 0;
            GifByteType* block = nullptr;
            if (DGifGetImageDesc(file) != GIF_OK ||
                DGifGetCode(file, &codeSize, &block) != GIF_OK) {
                return frames;
            }
            while (block != nullptr) {
                if (DGifGetCodeNext(file, &block) != GIF_OK) return frames;
            }
            // Stopping at kMaxFrames matches ReadGif, which accepts only frame indexes below it.
            if (++frames >= kMaxFrames) return frames;
        }
    }
}

}  // namespace kelpo
