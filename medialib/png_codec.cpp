// PNG through libpng, from and to memory. libpng reports errors by
// longjmp, so the functions that call it hold only plain locals; what must
// be freed lives in a state record of their caller.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

#include "medialib/codecs.h"

namespace kelpo {
namespace {

struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void ReadFromMemory(png_structp png, png_bytep to, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->at) png_error(png, "truncated");
    std::memcpy(to, source->data + source->at, count);
    source->at += count;
}

void Quiet(png_structp, png_const_charp) {}

void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

struct PngRead {
    PngSource source;
    uint32_t transparent;
    Dib dib;
    // Interlaced pictures arrive in passes over the whole picture, so they
    // are read whole; others a row at a time straight into the picture.
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
};

// The kinds of picture a PNG becomes.
enum Shape { kIndexed, kGrey, kRgba };

// Deflate turns one byte into at most 1032, so the file's remaining bytes
// bound the rows it can hold. A file that declares more (a few bytes
// claiming a picture of 60 million pixels) is refused before the picture
// is allocated.
bool RowsCanFollow(png_structp png, png_infop info, const PngSource& source) {
    uint64_t rowBits = uint64_t{png_get_image_width(png, info)} * png_get_bit_depth(png, info) *
                       png_get_channels(png, info);
    uint64_t rawBytes = uint64_t{png_get_image_height(png, info)} * (1 + (rowBits + 7) / 8);
    return rawBytes <= (uint64_t{source.size - source.at} + 1) * 1032;
}

// One row as libpng gives it (an index or grey byte a pixel, or RGBA) into
// the picture's row.
void PutRow(const uint8_t* from, Shape shape, uint32_t transparent, Dib& dib, int32_t y) {
    uint8_t* to = TopRow(dib, y);
    if (shape != kRgba) {
        std::copy(from, from + dib.width, to);
        return;
    }
    for (int32_t x = 0; x < dib.width; x++, from += 4, to += 3) {
        to[0] = from[2], to[1] = from[1], to[2] = from[0];
        if (from[3] != 255) BlendOnto(from[3], transparent, &to[0], &to[1], &to[2]);
    }
}

bool DecodePng(png_structp png, png_infop info, PngRead* state) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &state->source, ReadFromMemory);
    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
    png_set_chunk_malloc_max(png, 16u << 20);
    // Texts, profiles and the other ancillary chunks are not needed for the
    // picture (libpng would decompress and keep every one of them): all but
    // the critical chunks and tRNS are skipped unread.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_cache_max(png, 16);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (!DibSizeAllowed(width, height, 24) || !RowsCanFollow(png, info, state->source)) return false;
    int type = png_get_color_type(png, info);
    bool alpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    Shape shape = alpha                            ? kRgba
                  : type == PNG_COLOR_TYPE_PALETTE ? kIndexed
                  : type == PNG_COLOR_TYPE_GRAY    ? kGrey
                                                   : kRgba;
    png_set_strip_16(png);
    if (shape == kIndexed) {
        png_set_packing(png);
    } else if (shape == kGrey) {
        png_set_expand_gray_1_2_4_to_8(png);
    } else {
        png_set_expand(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    bool interlaced = png_set_interlace_handling(png) > 1;
    png_read_update_info(png, info);
    size_t rowBytes = static_cast<size_t>(width) * (shape == kRgba ? 4 : 1);
    if (png_get_rowbytes(png, info) != rowBytes) return false;
    if (!MakeDib(&state->dib, width, height, shape == kRgba ? 24 : 8)) return false;
    Dib& dib = state->dib;
    try {
        state->pixels.resize(rowBytes * (interlaced ? height : 1));
        state->rows.resize(interlaced ? height : 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (interlaced) {
        for (png_uint_32 y = 0; y < height; y++) state->rows[y] = state->pixels.data() + rowBytes * y;
        png_read_image(png, state->rows.data());
        for (png_uint_32 y = 0; y < height; y++) PutRow(state->rows[y], shape, state->transparent, dib, y);
    } else {
        for (png_uint_32 y = 0; y < height; y++) {
            png_read_row(png, state->pixels.data(), nullptr);
            PutRow(state->pixels.data(), shape, state->transparent, dib, y);
        }
    }
    png_read_end(png, nullptr);

    if (shape == kGrey) dib.colours = GreyColours();
    if (shape == kIndexed) {
        png_colorp palette = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &palette, &count);
        for (int i = 0; i < count && i < 256; i++) {
            dib.colours[i * 4] = palette[i].blue;
            dib.colours[i * 4 + 1] = palette[i].green;
            dib.colours[i * 4 + 2] = palette[i].red;
        }
    }
    return true;
}

void WriteToMemory(png_structp png, png_bytep from, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bool full = false;
    try {
        out->insert(out->end(), from, from + count);
    } catch (const std::bad_alloc&) {
        full = true;
    }
    // libpng's error jump must not leave from inside the handler.
    if (full) png_error(png, "out of memory");
}

void FlushNothing(png_structp) {}

bool EncodePng(png_structp png, png_infop info, const Dib& dib, int level,
               std::vector<uint8_t>* out, std::vector<png_bytep>* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, WriteToMemory, FlushNothing);
    png_set_compression_level(png, level);
    bool indexed = dib.bitCount <= 8;
    png_set_IHDR(png, info, dib.width, dib.height, indexed ? dib.bitCount : 8,
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    if (indexed) {
        int count = DibColourCount(dib.bitCount);
        for (int i = 0; i < count; i++) {
            palette[i].blue = dib.colours[i * 4];
            palette[i].green = dib.colours[i * 4 + 1];
            palette[i].red = dib.colours[i * 4 + 2];
        }
        png_set_PLTE(png, info, palette, count);
    }
    png_write_info(png, info);
    if (!indexed) png_set_bgr(png);
    png_write_image(png, rows->data());
    png_write_end(png, info);
    return true;
}

}  // namespace

bool ReadPng(const uint8_t* data, size_t size, const ReadRequest& request, Dib* out) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    PngRead state{{data, size, 0}, request.transparent, {}, {}, {}};
    bool ok = info != nullptr && DecodePng(png, info, &state);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (ok) *out = std::move(state.dib);
    return ok;
}

bool WritePng(const Dib& dib, int64_t quality, std::vector<uint8_t>* out) {
    if (dib.bits.empty()) return false;
    std::vector<png_bytep> rows;
    try {
        rows.resize(dib.height);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t y = 0; y < dib.height; y++) {
        rows[y] = const_cast<png_bytep>(DibRow(dib, dib.height - 1 - y));
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    out->clear();
    int level = static_cast<int>(std::min<int64_t>(9, std::max<int64_t>(0, quality)));
    bool ok = info != nullptr && EncodePng(png, info, dib, level, out, &rows);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return ok;
}

}  // namespace kelpo
