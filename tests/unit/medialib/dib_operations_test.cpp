// Transforms, colour operations and filters on small pictures with known
// results.
#include <gtest/gtest.h>

#include "medialib/dib_operations.h"

namespace kelpo {
namespace {

// A 24-bit picture whose pixel (x, y from the bottom) is blue x, green y,
// red 100.
Dib Gradient(int32_t width, int32_t height) {
    Dib dib;
    EXPECT_TRUE(MakeDib(&dib, width, height, 24));
    for (int32_t y = 0; y < height; y++) {
        for (int32_t x = 0; x < width; x++) {
            uint8_t* p = DibRow(dib, y) + 3 * x;
            p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = 100;
        }
    }
    return dib;
}

// Blue and green of a 24-bit pixel as (x, y) of its origin.
std::pair<int, int> Origin(const Dib& dib, int32_t x, int32_t y) {
    const uint8_t* p = DibRow(dib, y) + 3 * x;
    return {p[0], p[1]};
}

// 1-bit picture 10 x 2: left pixel of the bottom row set, colours black/red.
Dib OneBit() {
    Dib dib;
    EXPECT_TRUE(MakeDib(&dib, 10, 2, 1));
    dib.colours[6] = 255;  // entry 1 is red
    DibRow(dib, 0)[0] = 0x80;
    DibRow(dib, 0)[1] = 0x40;  // pixel 9
    return dib;
}

TEST(DibGeometry, RotationsTurnPixelsAsDescribed) {
    Dib dib = Gradient(3, 2);
    ASSERT_TRUE(Rotate90Dib(&dib));
    EXPECT_EQ(dib.width, 2);
    EXPECT_EQ(dib.height, 3);
    // Source (column j, row i) lands at (column i, row W-1-j).
    EXPECT_EQ(Origin(dib, 1, 2), std::make_pair(0, 1));
    EXPECT_EQ(Origin(dib, 0, 0), std::make_pair(2, 0));
    Dib back = Gradient(3, 2);
    ASSERT_TRUE(Rotate270Dib(&dib));
    EXPECT_EQ(dib.bits, back.bits);
    for (int i = 0; i < 4; i++) ASSERT_TRUE(Rotate90Dib(&dib));
    EXPECT_EQ(dib.bits, back.bits);
    ASSERT_TRUE(Rotate270Dib(&dib));
    EXPECT_EQ(Origin(dib, 0, 0), std::make_pair(0, 1));  // (H-1-i, j)
}

TEST(DibGeometry, MirrorAndFlip) {
    Dib dib = Gradient(5, 3);
    ASSERT_TRUE(MirrorDib(&dib));
    EXPECT_EQ(Origin(dib, 0, 1), std::make_pair(4, 1));
    EXPECT_EQ(Origin(dib, 4, 1), std::make_pair(0, 1));
    ASSERT_TRUE(FlipDib(&dib));
    EXPECT_EQ(Origin(dib, 0, 0), std::make_pair(4, 2));
}

TEST(DibGeometry, OneBitPicturesWidenKeepingPixelOrder) {
    Dib dib = OneBit();
    ASSERT_TRUE(MirrorDib(&dib));
    EXPECT_EQ(dib.bitCount, 8);
    EXPECT_EQ(dib.colours.size(), 256u * 4);
    EXPECT_EQ(dib.colours[6], 255);
    const uint8_t* row = DibRow(dib, 0);
    EXPECT_EQ(row[9], 1);  // was the leftmost
    EXPECT_EQ(row[0], 1);  // was pixel 9
    EXPECT_EQ(row[1], 0);
    EXPECT_EQ(DibRow(dib, 1)[9], 0);
}

TEST(DibGeometry, ZoomLimitsAndSampling) {
    Dib dib = Gradient(3, 3);
    Dib before = dib;
    EXPECT_FALSE(ZoomDib(&dib, 0.2));
    EXPECT_EQ(dib.bits, before.bits);
    ASSERT_TRUE(ZoomDib(&dib, 0.5));
    EXPECT_EQ(dib.width, 1);
    EXPECT_EQ(dib.height, 1);
    dib = Gradient(2, 2);
    ASSERT_TRUE(ZoomDib(&dib, 2));
    EXPECT_EQ(dib.width, 4);
    EXPECT_EQ(Origin(dib, 3, 3), std::make_pair(1, 1));
    EXPECT_EQ(Origin(dib, 1, 1), std::make_pair(0, 0));
    EXPECT_FALSE(ZoomDib(&dib, 1e9));
    EXPECT_FALSE(ZoomDib(&dib, -1));
}

TEST(DibGeometry, CropClampsToThePicture) {
    Dib dib = Gradient(4, 3);
    Dib whole = dib;
    ASSERT_TRUE(CropDib(&dib, -5, -5, 10000, 10000));
    EXPECT_EQ(dib.bits, whole.bits);
    // Top counts rows in DIB order, from the bottom: top 1 keeps DIB rows 1 and 2.
    ASSERT_TRUE(CropDib(&dib, 1, 1, 2, 5));
    EXPECT_EQ(dib.width, 2);
    EXPECT_EQ(dib.height, 2);
    EXPECT_EQ(Origin(dib, 0, 0), std::make_pair(1, 1));
    EXPECT_EQ(Origin(dib, 1, 1), std::make_pair(2, 2));
    const struct {
        int64_t left, top, width, height;
    } refused[] = {{2, 0, 1, 2}, {0, 0, 2, 1}, {2, 0, 2, 0}, {0, 2, 2, 2}};
    for (const auto& c : refused) {
        Dib copy = dib;
        EXPECT_FALSE(CropDib(&copy, c.left, c.top, c.width, c.height));
        EXPECT_EQ(copy.bits, dib.bits);
    }
}

TEST(DibColours, OperationsOnPixelsAndTables) {
    Dib dib = Gradient(2, 1);  // pixels (0,0,100) and (1,0,100)
    ASSERT_TRUE(AdjustRgb(&dib, 10, 10, 200));
    EXPECT_EQ(DibRow(dib, 0)[0], 0);    // blue 0 stays 0
    EXPECT_EQ(DibRow(dib, 0)[3], 201);  // blue 1 + 200
    EXPECT_EQ(DibRow(dib, 0)[2], 110);
    Dib before = dib;
    ASSERT_TRUE(AdjustContrast(&dib, 100));
    ASSERT_TRUE(AdjustHueSaturation(&dib, 0, 0));
    EXPECT_EQ(dib.bits, before.bits);
    ASSERT_TRUE(AdjustContrast(&dib, 0));
    EXPECT_EQ(DibRow(dib, 0)[0], 128);
    dib = Gradient(2, 1);
    ASSERT_TRUE(ScaleBrightness(&dib, 0.5));
    EXPECT_EQ(DibRow(dib, 0)[2], 50);
    ASSERT_TRUE(AddBrightness(&dib, 300));
    EXPECT_EQ(DibRow(dib, 0)[2], 255);
    ASSERT_TRUE(InvertDib(&dib));
    EXPECT_EQ(DibRow(dib, 0)[2], 0);

    Dib indexed = OneBit();
    ASSERT_TRUE(InvertDib(&indexed));
    EXPECT_EQ(indexed.colours[3], 255);  // the whole entry, its fourth byte too
    ASSERT_TRUE(AdjustHueSaturation(&indexed, 100, 0));
    EXPECT_EQ(indexed.colours[4], indexed.colours[5]);  // no saturation: grey
}

TEST(DibColours, GreyAnd24Bits) {
    Dib dib = OneBit();
    Dib wide = dib;
    ASSERT_TRUE(To24Bits(&wide));
    EXPECT_EQ(wide.bitCount, 24);
    EXPECT_TRUE(wide.colours.empty());
    EXPECT_EQ(DibRow(wide, 0)[2], 255);  // the red of pixel 0
    EXPECT_EQ(DibRow(wide, 0)[5], 0);
    ASSERT_TRUE(ToGrayDib(&dib));
    EXPECT_EQ(dib.bitCount, 8);
    EXPECT_EQ(DibRow(dib, 0)[0], 255 * 30 / 100);
    EXPECT_EQ(dib.colours, GreyColours());
    ASSERT_TRUE(ToGrayDib(&wide));
    EXPECT_EQ(DibRow(wide, 0)[0], 76);
    EXPECT_EQ(DibRow(wide, 0)[1], 76);
}

TEST(DibFilters, KernelsOnInnerPixelsOnly) {
    Dib dib;
    ASSERT_TRUE(MakeDib(&dib, 3, 3, 24));
    DibRow(dib, 1)[3] = 90;  // centre blue
    Dib blurred = dib, gauss = dib, sharp = dib;
    ASSERT_TRUE(BlurDib(&blurred));
    EXPECT_EQ(DibRow(blurred, 1)[3], 10);
    ASSERT_TRUE(BlurGaussDib(&gauss));
    EXPECT_EQ(DibRow(gauss, 1)[3], 22);
    DibRow(sharp, 1)[3] = 20;
    DibRow(sharp, 0)[0] = 200;  // a border pixel: kept, and weighs -1
    ASSERT_TRUE(SharpenDib(&sharp));
    EXPECT_EQ(DibRow(sharp, 1)[3], 0);
    EXPECT_EQ(DibRow(sharp, 0)[0], 200);

    Dib emboss = Gradient(3, 1);
    ASSERT_TRUE(EmbossDib(&emboss, 2));
    // (0+0+100) - (1+0+100) = -1, / 3 = 0: grey 128; the last pixel 128.
    EXPECT_EQ(DibRow(emboss, 0)[0], 128);
    EXPECT_EQ(DibRow(emboss, 0)[8], 128);

    Dib indexed = OneBit();
    EXPECT_FALSE(BlurDib(&indexed));
    EXPECT_FALSE(EmbossDib(&indexed, 2));
}

}  // namespace
}  // namespace kelpo
