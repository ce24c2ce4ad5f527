// The picture formats Image reads and writes, chosen by the file's
// extension. Every reader takes the whole file as bytes and treats them as
// hostile: sizes are checked against kMaxPicturePixels before anything is
// allocated and every offset is bounded. Readers give 1, 4, 8 or 24-bit
// pictures; where a format has transparency, transparent pixels take the
// request's colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "medialib/dib.h"

namespace kelpo {

struct ReadRequest {
    uint32_t transparent = 0xFFFFFF;  // 0xRRGGBB
    int64_t width = 0;                // icons and metafiles: the size wanted
    int64_t height = 0;
    int64_t frame = 0;  // GIF frames and TIFF pages, from 0
};

using CodecRead = bool (*)(const uint8_t* data, size_t size, const ReadRequest& request, Dib* out);
// quality: the zlib level for PNG, the JPEG quality for JPEG.
using CodecWrite = bool (*)(const Dib& dib, int64_t quality, std::vector<uint8_t>* out);
// The frames or pages of the file; -1 when it cannot be read.
using CodecCount = int64_t (*)(const uint8_t* data, size_t size);

struct PictureCodec {
    const char* extension;  // with its ".", lower case
    CodecRead read;         // null: the format cannot be read
    CodecWrite write;       // null: the format cannot be written
    CodecCount count;       // null: the format has no frames
    int64_t defaultQuality;
    bool frames;  // load's fifth argument picks the frame or page
};

// The codec of a path's extension (the text from its last ".", any case);
// null when there is none.
const PictureCodec* CodecForPath(const std::string& path);

// Whole files, at most kMaxPictureFile bytes.
constexpr size_t kMaxPictureFile = size_t{256} << 20;
bool ReadPictureFile(const std::string& path, std::vector<uint8_t>* bytes);
bool WritePictureFile(const std::string& path, const std::vector<uint8_t>& bytes);

// The formats (bmp_codec.cpp, png_codec.cpp, ...).
bool ReadBmp(const uint8_t* data, size_t size, const ReadRequest& request, Dib* out);
bool WriteBmp(const Dib& dib, int64_t quality, std::vector<uint8_t>* out);
bool ReadPng(const uint8_t* data, size_t size, const ReadRequest& request, Dib* out);
bool WritePng(const Dib& dib, int64_t quality, std::vector<uint8_t>* out);
bool ReadJpeg(const uint8_t* data, size_t size, const ReadRequest& request, Dib* out);
bool WriteJpeg(const Dib& dib, int64_t quality, std::vector<uint8_t>* out);
bool ReadTiff(const uint8_t* data, size_t size, const ReadRequest& request, Dib* out);
int64_t CountTiffPages(const uint8_t* data, size_t size);
bool ReadGif(const uint8_t* data, size_t size, const ReadRequest& request, Dib* out);
int64_t CountGifFrames(const uint8_t* data, size_t size);
bool ReadTga(const uint8_t* data, size_t size, const ReadRequest& request, Dib* out);
bool ReadPcx(const uint8_t* data, size_t size, const ReadRequest& request, Dib* out);
bool ReadIco(const uint8_t* data, size_t size, const ReadRequest& request, Dib* out);
// Windows only (metafile_reader_win32.cpp): played into a 24-bit bitmap.
bool ReadMetafile(const uint8_t* data, size_t size, const ReadRequest& request, Dib* out);

// Helpers the readers share (picture_pixels.cpp).
// Blends a straight-alpha colour onto the transparent colour.
void BlendOnto(uint8_t alpha, uint32_t transparent, uint8_t* blue, uint8_t* green, uint8_t* red);
// A 24-bit picture as rows top-down of blue, green, red triples: the row
// `y` counted from the top.
inline uint8_t* TopRow(Dib& dib, int32_t y) { return DibRow(dib, dib.height - 1 - y); }

}  // namespace kelpo
