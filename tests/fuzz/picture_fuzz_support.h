// What every picture reader's fuzz target does with its input: read it
// with small and large requests and frames, and put what it gives through
// the operations and writers, which must hold for any picture a reader
// makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "medialib/codecs.h"
#include "medialib/dib_operations.h"

namespace kelpo {

inline void FuzzPictureReader(CodecRead read, CodecCount count, const uint8_t* data, size_t size) {
    if (count != nullptr) count(data, size);
    ReadRequest request;
    request.width = size > 0 ? data[0] % 40 : 0;
    request.height = size > 1 ? data[1] % 40 : 0;
    request.frame = size > 2 ? data[2] % 4 : 0;
    Dib dib;
    if (!read(data, size, request, &dib)) return;
    // The picture keeps the record's rules.
    if (dib.bits.size() != DibRowSize(dib.width, dib.bitCount) * dib.height ||
        dib.colours.size() != static_cast<size_t>(DibColourCount(dib.bitCount)) * 4) {
        __builtin_trap();
    }
    // Keep runs fast and within the fuzzer's memory: a few bytes of PNG or
    // GIF make a valid picture of many millions of pixels.
    int64_t pixels = dib.width * static_cast<int64_t>(dib.height);
    if (pixels > 1 << 22) return;
    std::vector<uint8_t> bytes;
    WriteBmp(dib, 0, &bytes);
    if (pixels > 1 << 16) return;
    WritePng(dib, 1, &bytes);
    Dib turned = dib;
    Rotate90Dib(&turned);
    CropDib(&turned, 1, 1, 5, 5);
    ZoomDib(&turned, 0.5);
    To24Bits(&dib);
    BlurDib(&dib);
    EmbossDib(&dib, 3);
    AdjustHueSaturation(&dib, 50, 150);
    WriteJpeg(dib, 50, &bytes);
}

}  // namespace kelpo
