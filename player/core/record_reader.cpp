// RECT, MATRIX, CXFORM and colour records; see record_reader.h.
#include "player/core/record_reader.h"

namespace kelpo::player {

// A 5-bit width comes first, then four signed fields of that width in the order xMin, xMax, yMin,
// yMax. Aligning before and after makes the next record start on a byte.
TwipsRect ReadRect(ByteReader& reader) {
    AlignBits(reader);
    int bits = static_cast<int>(ReadUBits(reader, 5));
    TwipsRect rect;
    rect.xMin = ReadSBits(reader, bits);
    rect.xMax = ReadSBits(reader, bits);
    rect.yMin = ReadSBits(reader, bits);
    rect.yMax = ReadSBits(reader, bits);
    AlignBits(reader);
    return rect;
}

// An optional scale pair and an optional rotate/skew pair each carry their own 5-bit width. The
// translation always follows. A missing pair leaves those entries at the Matrix defaults.
Matrix ReadMatrix(ByteReader& reader) {
    AlignBits(reader);
    Matrix m;
    if (ReadUBits(reader, 1)) {
        int bits = static_cast<int>(ReadUBits(reader, 5));
        m.a = ReadFixedBits(reader, bits);
        m.d = ReadFixedBits(reader, bits);
    }
    if (ReadUBits(reader, 1)) {
        int bits = static_cast<int>(ReadUBits(reader, 5));
        m.b = ReadFixedBits(reader, bits);  // RotateSkew0
        m.c = ReadFixedBits(reader, bits);  // RotateSkew1
    }
    int bits = static_cast<int>(ReadUBits(reader, 5));
    // Translation is in twips.
    m.tx = ReadSBits(reader, bits);
    m.ty = ReadSBits(reader, bits);
    AlignBits(reader);
    return m;
}

ColorTransform ReadColorTransform(ByteReader& reader, bool withAlpha) {
    AlignBits(reader);
    ColorTransform cx;
    // The add flag comes before the mult flag in the bits, but mult values are read before add
    // values.
    bool hasAdd = ReadUBits(reader, 1) != 0;
    bool hasMult = ReadUBits(reader, 1) != 0;
    int bits = static_cast<int>(ReadUBits(reader, 4));
    // Without alpha only three channels are read; the fourth keeps its default.
    int channels = withAlpha ? 4 : 3;
    if (hasMult)
        for (int i = 0; i < channels; ++i)
            cx.mult[i] = static_cast<int16_t>(ReadSBits(reader, bits));
    if (hasAdd)
        for (int i = 0; i < channels; ++i)
            cx.add[i] = static_cast<int16_t>(ReadSBits(reader, bits));
    AlignBits(reader);
    return cx;
}

uint32_t ReadRgb(ByteReader& reader) {
    uint32_t r = ReadU8(reader), g = ReadU8(reader), b = ReadU8(reader);
    // Packs the colour as ARGB with alpha set to 255.
    return 0xFF000000u | r << 16 | g << 8 | b;
}

uint32_t ReadRgba(ByteReader& reader) {
    uint32_t rgb = ReadRgb(reader) & 0xFFFFFF;
    // The alpha byte follows RGB in the stream and goes into the top byte.
    return static_cast<uint32_t>(ReadU8(reader)) << 24 | rgb;
}

void SkipFilterList(ByteReader& reader) {
    uint8_t count = ReadU8(reader);
    // Each filter is skipped by its size. The loop stops once the reader fails, including on an
    // unknown filter id.
    for (int i = 0; i < count && !reader.failed; ++i) {
        switch (ReadU8(reader)) {
            case 0: Skip(reader, 23); break;  // drop shadow
            case 1: Skip(reader, 9); break;   // blur
            case 2: Skip(reader, 15); break;  // glow
            case 3: Skip(reader, 27); break;  // bevel
            case 4:                           // gradient glow
            case 7: {                         // gradient bevel
                uint8_t colours = ReadU8(reader);
                // The size grows by 5 bytes per colour: 3 colours skip 34 bytes.
                Skip(reader, 5u * colours + 19);
                break;
            }
            case 5: {  // convolution
                uint8_t columns = ReadU8(reader);
                uint8_t rows = ReadU8(reader);
                // Each matrix cell takes 4 bytes: a 3 by 3 convolution skips 8 + 36 + 5 = 49
                // bytes.
                Skip(reader, 8 + 4u * columns * rows + 5);
                break;
            }
            case 6: Skip(reader, 80); break;  // colour matrix
            default: reader.failed = true; break;
        }
    }
}

}  // namespace kelpo::player
