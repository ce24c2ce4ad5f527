// JPEG streams through libjpeg. libjpeg reports fatal errors through a
// callback that must not return: it jumps back here, so nothing with a
// destructor lives between setjmp and the jump.
#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "player/core/bitmap_reader.h"

namespace kelpo::player {

namespace {

// The libjpeg manager must stay the first member: libjpeg hands back only a pointer to it, and
// OnError casts that pointer back to the whole struct to reach the jump buffer.
struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's default fatal handler, which would end the process. It makes the setjmp in
// DecodeJpeg return 1 instead.
void OnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1); }

void Quiet(j_common_ptr, int) {}  // warnings of damaged data are not fatal

}  // namespace

bool DecodeJpeg(const uint8_t* bytes, size_t length, size_t maxPixels, Bitmap& out) {
    if (!bytes || length < 4) return false;
    jpeg_decompress_struct info{};
    ErrorJump errors{};
    std::vector<uint8_t> row;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnError;
    errors.manager.emit_message = Quiet;
    // A fatal libjpeg error anywhere below comes back here; the decompressor is torn down and the
    // decode fails.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(length));
    // Rejects a bad header, a zero width or height, and an image with more pixels than the smaller
    // of the caller's limit and kMaxBitmapPixels. The product is taken in size_t, so 4000 by 3000
    // compares 12,000,000 against that limit.
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
        static_cast<size_t>(info.image_width) * info.image_height >
            std::min(maxPixels, kMaxBitmapPixels) ||
        info.image_width == 0 || info.image_height == 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // libjpeg converts any source colour space to three bytes per pixel, which the row buffer
    // below is sized for.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    // Every pixel starts opaque black, so rows left unread after a short read stay black.
    out.argb.assign(static_cast<size_t>(out.width) * out.height, 0xFF000000u);
    row.resize(static_cast<size_t>(out.width) * 3);
    while (info.output_scanline < info.output_height) {
        size_t y = info.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
        uint32_t* line = out.argb.data() + y * out.width;
        for (int x = 0; x < out.width; ++x) {
            const uint8_t* p = row.data() + x * 3;
            // Packs the bytes as 0xAARRGGBB. For example, bytes 0x12, 0x34 and 0x56 give
            // 0xFF123456.
            line[x] = 0xFF000000u | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace kelpo::player
