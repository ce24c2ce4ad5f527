// JPEG through libjpeg, from and to memory. libjpeg reports errors through
// its error manager, which here jumps back with longjmp, so the functions
// that call it hold only plain locals.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <new>

#include "medialib/codecs.h"
#include "medialib/dib_operations.h"

namespace kelpo {
namespace {

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void Fail(j_common_ptr common) {
    std::longjmp(reinterpret_cast<JpegErrors*>(common->err)->jump, 1);
}
void Quiet(j_common_ptr, int) {}

// Progressive files may hold thousands of tiny scans that each cost a pass
// over the picture; a real encoder writes a dozen.
constexpr int kMaxScans = 256;
struct ScanLimit {
    jpeg_progress_mgr manager;
    j_decompress_ptr decoder;
};
void CountScans(j_common_ptr common) {
    auto* decoder = reinterpret_cast<j_decompress_ptr>(common);
    if (decoder->input_scan_number > kMaxScans) Fail(common);
}

bool Decode(jpeg_decompress_struct* decoder, JpegErrors* errors, const uint8_t* data, size_t size,
            Dib* dib, std::vector<uint8_t>* line) {
    if (setjmp(errors->jump)) return false;
    jpeg_create_decompress(decoder);
    jpeg_progress_mgr progress{};
    progress.progress_monitor = CountScans;
    decoder->progress = &progress;
    decoder->mem->max_memory_to_use = 512L << 20;
    jpeg_mem_src(decoder, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(decoder, TRUE) != JPEG_HEADER_OK) return false;
    if (!DibSizeAllowed(decoder->image_width, decoder->image_height, 24)) return false;
    bool grey = decoder->jpeg_color_space == JCS_GRAYSCALE;
    bool cmyk = decoder->jpeg_color_space == JCS_CMYK || decoder->jpeg_color_space == JCS_YCCK;
    decoder->out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_start_decompress(decoder);
    int channels = decoder->output_components;
    if ((grey && channels != 1) || (!grey && channels != (cmyk ? 4 : 3))) return false;
    if (!MakeDib(dib, decoder->output_width, decoder->output_height, grey ? 8 : 24)) return false;
    try {
        line->resize(static_cast<size_t>(decoder->output_width) * channels);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (grey) dib->colours = GreyColours();
    while (decoder->output_scanline < decoder->output_height) {
        int32_t y = static_cast<int32_t>(decoder->output_scanline);
        JSAMPROW row = line->data();
        if (jpeg_read_scanlines(decoder, &row, 1) != 1) return false;
        uint8_t* to = TopRow(*dib, y);
        if (!cmyk) {
            std::copy(line->begin(), line->end(), to);
            continue;
        }
        // Adobe writes CMYK inverted: each channel times K gives the colour.
        for (JDIMENSION x = 0; x < decoder->output_width; x++) {
            const uint8_t* p = line->data() + 4 * x;
            to[3 * x] = static_cast<uint8_t>(p[2] * p[3] / 255);
            to[3 * x + 1] = static_cast<uint8_t>(p[1] * p[3] / 255);
            to[3 * x + 2] = static_cast<uint8_t>(p[0] * p[3] / 255);
        }
    }
    jpeg_finish_decompress(decoder);
    return true;
}

bool Encode(jpeg_compress_struct* encoder, JpegErrors* errors, const Dib& dib, int quality,
            unsigned char** buffer, unsigned long* length) {
    if (setjmp(errors->jump)) return false;
    jpeg_create_compress(encoder);
    jpeg_mem_dest(encoder, buffer, length);
    encoder->image_width = dib.width;
    encoder->image_height = dib.height;
    bool grey = dib.bitCount == 8;
    encoder->input_components = grey ? 1 : 3;
    encoder->in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(encoder);
    jpeg_set_quality(encoder, quality, TRUE);
    if (quality >= 90 && !grey) {
        // Full-resolution colour: halving it would blur coloured edges
        // that a quality this high asks to keep.
        for (int i = 0; i < encoder->num_components; i++) {
            encoder->comp_info[i].h_samp_factor = 1;
            encoder->comp_info[i].v_samp_factor = 1;
        }
    }
    jpeg_start_compress(encoder, TRUE);
    while (encoder->next_scanline < encoder->image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(DibRow(dib, dib.height - 1 - encoder->next_scanline));
        jpeg_write_scanlines(encoder, &row, 1);
    }
    jpeg_finish_compress(encoder);
    return true;
}

// Whether an 8-bit picture is grey: its table is the ramp 0..255.
bool IsGreyRamp(const Dib& dib) { return dib.bitCount == 8 && dib.colours == GreyColours(); }

}  // namespace

bool ReadJpeg(const uint8_t* data, size_t size, const ReadRequest&, Dib* out) {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    jpeg_decompress_struct decoder{};
    JpegErrors errors{};
    decoder.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = Fail;
    errors.manager.emit_message = Quiet;
    Dib dib;
    std::vector<uint8_t> line;
    bool ok = Decode(&decoder, &errors, data, size, &dib, &line);
    decoder.progress = nullptr;  // it lived in Decode
    jpeg_destroy_decompress(&decoder);
    if (ok) *out = std::move(dib);
    return ok;
}

bool WriteJpeg(const Dib& dib, int64_t quality, std::vector<uint8_t>* out) {
    if (dib.bits.empty()) return false;
    // JPEG holds grey or colour: pictures with a table other than the grey
    // ramp go as 24 bits.
    Dib wide;
    const Dib* source = &dib;
    if (dib.bitCount != 24 && !IsGreyRamp(dib)) {
        try {
            wide = dib;
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!To24Bits(&wide)) return false;
        source = &wide;
    }
    jpeg_compress_struct encoder{};
    JpegErrors errors{};
    encoder.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = Fail;
    errors.manager.emit_message = Quiet;
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    int level = static_cast<int>(std::min<int64_t>(100, std::max<int64_t>(1, quality)));
    bool ok = Encode(&encoder, &errors, *source, level, &buffer, &length);
    jpeg_destroy_compress(&encoder);
    if (ok) {
        try {
            out->assign(buffer, buffer + length);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    std::free(buffer);
    return ok;
}

}  // namespace kelpo
