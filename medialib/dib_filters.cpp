// The 3 x 3 convolution filters and emboss, on 24-bit pictures.
#include <algorithm>

#include "medialib/dib_operations.h"

namespace kelpo {
namespace {

// Each channel of each inner pixel becomes the kernel's weighted sum of its
// neighbourhood divided by `divisor`, clamped; the border keeps its pixels.
bool Convolve(Dib* dib, const int (&kernel)[9], int divisor) {
    if (dib->bitCount != 24 || dib->bits.empty()) return false;
    // The sums read from the unchanged original. Without this copy, pixels already filtered would
    // feed their neighbours' sums.
    std::vector<uint8_t> out;
    try {
        out = dib->bits;
    } catch (const std::bad_alloc&) {
        return false;
    }
    size_t rowSize = DibRowSize(dib->width, 24);
    for (int32_t y = 1; y + 1 < dib->height; y++) {
        for (int32_t x = 1; x + 1 < dib->width; x++) {
            for (int c = 0; c < 3; c++) {
                int sum = 0;
                for (int ky = 0; ky < 3; ky++) {
                    // With ky = 0 this reads row y + 1, which is the row above in bottom-up
                    // storage. The kernel's first row therefore weights the upper neighbours.
                    const uint8_t* row = DibRow(*dib, y + 1 - ky);
                    for (int kx = 0; kx < 3; kx++) {
                        sum += kernel[ky * 3 + kx] * row[(x - 1 + kx) * 3 + c];
                    }
                }
                out[rowSize * y + x * 3 + c] =
                    static_cast<uint8_t>(std::min(255, std::max(0, sum / divisor)));
            }
        }
    }
    dib->bits.swap(out);
    return true;
}

}  // namespace

bool BlurDib(Dib* dib) { return Convolve(dib, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9); }
bool BlurGaussDib(Dib* dib) { return Convolve(dib, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16); }
bool SharpenDib(Dib* dib) { return Convolve(dib, {-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1); }

bool EmbossDib(Dib* dib, int64_t depth) {
    if (dib->bitCount != 24 || dib->bits.empty()) return false;
    depth = std::max<int64_t>(-1000, std::min<int64_t>(1000, depth));
    for (int32_t y = 0; y < dib->height; y++) {
        uint8_t* p = DibRow(*dib, y);
        for (int32_t x = 0; x + 1 < dib->width; x++) {
            // The loop runs left to right in place, and pixel x + 1 is read before it is
            // overwritten, so each difference uses original values.
            int here = p[3 * x] + p[3 * x + 1] + p[3 * x + 2];
            int next = p[3 * x + 3] + p[3 * x + 4] + p[3 * x + 5];
            // The channel sums' difference, divided by 3, is scaled by depth around 128. For
            // example, here = 300, next = 150 and depth 2 give 2 * 50 + 128 = 228.
            int64_t v = depth * ((here - next) / 3) + 128;
            std::fill_n(p + 3 * x, 3,
                        static_cast<uint8_t>(std::min<int64_t>(255, std::max<int64_t>(0, v))));
        }
        // The last column has no right neighbour, so it is set to flat grey.
        std::fill_n(p + 3 * (dib->width - 1), 3, uint8_t{128});
    }
    return true;
}

}  // namespace kelpo
