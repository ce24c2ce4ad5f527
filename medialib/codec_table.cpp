// Which codec serves which extension, with the default save quality, and
// the whole-file reads and writes every codec works on.
#include <cctype>
#include <cstdio>

#include "medialib/codecs.h"

namespace kelpo {
namespace {

#ifdef _WIN32
// Metafiles can be read only on Windows; elsewhere their rows have no reader.
constexpr CodecRead kMetafileRead = ReadMetafile;
#else
constexpr CodecRead kMetafileRead = nullptr;
#endif

// The columns are extension, reader, writer, frame or page counter, default save quality and a
// flag. A null writer means the format cannot be saved. The flag is true only on the rows that
// have a counter.
const PictureCodec kCodecs[] = {
    {".wmf", kMetafileRead, nullptr, nullptr, 0, false},
    {".emf", kMetafileRead, nullptr, nullptr, 0, false},
    {".ico", ReadIco, nullptr, nullptr, 0, false},
    {".bmp", ReadBmp, WriteBmp, nullptr, 0, false},
    {".jpg", ReadJpeg, WriteJpeg, nullptr, 100, false},
    {".jpeg", ReadJpeg, WriteJpeg, nullptr, 100, false},
    {".gif", ReadGif, nullptr, CountGifFrames, 0, true},
    {".tga", ReadTga, nullptr, nullptr, 0, false},
    {".tif", ReadTiff, nullptr, CountTiffPages, 0, true},
    {".tiff", ReadTiff, nullptr, CountTiffPages, 0, true},
    {".png", ReadPng, WritePng, nullptr, 5, false},
    {".pcx", ReadPcx, nullptr, nullptr, 0, false},
};

}  // namespace

const PictureCodec* CodecForPath(const std::string& path) {
    // The extension runs from the last dot, dot included, and is lowercased: "photo.JPG" matches
    // ".jpg". "dir.v2/file" yields ".v2/file", which matches nothing.
    size_t dot = path.rfind('.');
    if (dot == std::string::npos) return nullptr;
    std::string extension;
    for (size_t i = dot; i < path.size(); i++) {
        extension += static_cast<char>(std::tolower(static_cast<unsigned char>(path[i])));
    }
    for (const auto& codec : kCodecs) {
        if (extension == codec.extension) return &codec;
    }
    return nullptr;
}

bool ReadPictureFile(const std::string& path, std::vector<uint8_t>* bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bytes->clear();
    uint8_t chunk[65536];
    bool ok = true;
    // Reads 64 KiB at a time. It fails once the total would pass kMaxPictureFile, or on a read
    // error; bytes may then hold part of the file.
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
        if (bytes->size() + got > kMaxPictureFile) {
            ok = false;
            break;
        }
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
    if (std::ferror(file)) ok = false;
    std::fclose(file);
    return ok;
}

bool WritePictureFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0) ok = false;
    // A short write or a failed close removes the partly written file.
    if (!ok) std::remove(path.c_str());
    return ok;
}

void BlendOnto(uint8_t alpha, uint32_t transparent, uint8_t* blue, uint8_t* green, uint8_t* red) {
    auto mix = [alpha](uint8_t c, uint32_t back) {
        // Weights the channel by alpha and the backdrop by 255 - alpha; the +127 rounds. With
        // alpha 128, c = 255 and back = 0: 32767 / 255 = 128.
        return static_cast<uint8_t>((c * alpha + (back & 0xFF) * (255 - alpha) + 127) / 255);
    };
    *red = mix(*red, transparent >> 16);
    *green = mix(*green, transparent >> 8);
    *blue = mix(*blue, transparent);
}

}  // namespace kelpo
