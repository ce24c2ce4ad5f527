// Colour operations. Pictures of 8 bits or fewer change their colour table
// (all 2, 16 or 256 entries), 24-bit pictures every pixel; both are lists of
// blue, green, red triples, 4 or 3 bytes apart.
#include <algorithm>
#include <cmath>

#include "medialib/dib_operations.h"

namespace kelpo {
namespace {

// Limits an int64 result to 0..255, so a channel pushed past either end saturates instead of
// wrapping.
uint8_t Clamp(int64_t v) {
    return static_cast<uint8_t>(std::min<int64_t>(255, std::max<int64_t>(0, v)));
}

// Calls `change(blue, green, red)` for each colour; false for bit counts
// that are not a picture's.
template <class Change>
bool ForEachColour(Dib* dib, Change change) {
    // An empty pixel buffer means there is no picture, and no operation built on this applies.
    if (dib->bits.empty()) return false;
    if (dib->bitCount == 1 || dib->bitCount == 4 || dib->bitCount == 8) {
        // Stepping by 4 with i + 3 in range keeps every entry whole; the fourth, reserved byte of
        // each entry is never passed to `change`.
        for (size_t i = 0; i + 3 < dib->colours.size(); i += 4) {
            change(dib->colours[i], dib->colours[i + 1], dib->colours[i + 2]);
        }
        return true;
    }
    if (dib->bitCount != 24) return false;
    // Rows are reached through DibRow, so the padding bytes at the end of each row are never
    // touched.
    for (int32_t y = 0; y < dib->height; y++) {
        uint8_t* p = DibRow(*dib, y);
        for (int32_t x = 0; x < dib->width; x++, p += 3) change(p[0], p[1], p[2]);
    }
    return true;
}

// The usual HSL model, channels and results in 0..1, hue in 0..6.
void ToHsl(double r, double g, double b, double* h, double* s, double* l) {
    double hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
    *l = (hi + lo) / 2;
    if (d == 0) {
        *h = *s = 0;
        return;
    }
    *s = *l < 0.5 ? d / (hi + lo) : d / (2 - hi - lo);
    // The hue falls in one of three sectors, by the largest channel. The fmod with +6 keeps the
    // red sector non-negative: g = 0, b = 1, r = 1 gives (0 - 1) / 1 + 6 = 5.
    if (hi == r)
        *h = std::fmod((g - b) / d + 6, 6);
    else if (hi == g)
        *h = (b - r) / d + 2;
    else
        *h = (r - g) / d + 4;
}

double HueChannel(double p, double q, double t) {
    // Wraps t into 0..6, because FromHsl passes h + 2 and h - 2, which can leave that range.
    t = std::fmod(t + 6, 6);
    if (t < 1) return p + (q - p) * t;
    if (t < 3) return q;
    if (t < 4) return p + (q - p) * (4 - t);
    return p;
}

void FromHsl(double h, double s, double l, double* r, double* g, double* b) {
    if (s == 0) {
        *r = *g = *b = l;
        return;
    }
    // q and p are the highest and lowest channel values. For example, l = 0.5 and s = 1 give q = 1
    // and p = 0, and h = 0 then yields r = 1, g = 0, b = 0.
    double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
    *r = HueChannel(p, q, h + 2);
    *g = HueChannel(p, q, h);
    *b = HueChannel(p, q, h - 2);
}

uint8_t Grey(uint8_t blue, uint8_t green, uint8_t red) {
    // Weights of 30, 59 and 11 hundredths for red, green and blue. They add up to 100, so white
    // stays 255 and the result always fits a byte.
    return static_cast<uint8_t>((green * 59 + red * 30 + blue * 11) / 100);
}

}  // namespace

bool AdjustRgb(Dib* dib, int64_t red, int64_t green, int64_t blue) {
    auto shift = [](uint8_t& c, int64_t by) {
        // Each offset is held to -512..512 before it is added. A nonzero channel still saturates:
        // 200 + 300 becomes 255.
        if (c != 0) c = Clamp(c + std::max<int64_t>(-512, std::min<int64_t>(512, by)));
    };
    return ForEachColour(dib, [&](uint8_t& b, uint8_t& g, uint8_t& r) {
        shift(r, red);
        shift(g, green);
        shift(b, blue);
    });
}

bool AddBrightness(Dib* dib, int64_t delta) {
    delta = std::max<int64_t>(-512, std::min<int64_t>(512, delta));
    return ForEachColour(dib, [&](uint8_t& b, uint8_t& g, uint8_t& r) {
        b = Clamp(b + delta), g = Clamp(g + delta), r = Clamp(r + delta);
    });
}

// NaN or an infinite factor is refused up front, because the clamp below could not give it a
// meaningful value.
bool ScaleBrightness(Dib* dib, double factor) {
    if (!std::isfinite(factor)) return false;
    // The factor becomes fixed point in 1/128ths, bounded to ±1e6 so that k * 255 stays small. For
    // example, 1.5 gives k = 192, so 100 becomes 150. Any negative factor gives 0.
    int64_t k = static_cast<int64_t>(std::trunc(std::max(-1e6, std::min(1e6, factor)) * 128));
    return ForEachColour(dib, [&](uint8_t& b, uint8_t& g, uint8_t& r) {
        b = Clamp(k * b / 128), g = Clamp(k * g / 128), r = Clamp(k * r / 128);
    });
}

bool AdjustContrast(Dib* dib, int64_t percent) {
    // Contrast is scaled around 128 in 1/128ths. A percent of 200 gives a = 256, so 160 becomes
    // 256 * 32 / 128 + 128 = 192. A percent of 0 makes every channel 128.
    int64_t a = std::max<int64_t>(-1000000, std::min<int64_t>(1000000, percent)) * 128 / 100;
    auto apply = [a](uint8_t& c) { c = Clamp(a * (c - 128) / 128 + 128); };
    return ForEachColour(dib,
                         [&](uint8_t& b, uint8_t& g, uint8_t& r) { apply(b), apply(g), apply(r); });
}

bool AdjustHueSaturation(Dib* dib, int64_t huePercent, int64_t saturationPercent) {
    // With nothing to change, it still reports whether there is a picture.
    if (huePercent == 0 && saturationPercent == 0) return !dib->bits.empty();
    auto limit = [](int64_t v) { return std::max<int64_t>(-100000, std::min<int64_t>(100000, v)); };
    // Both percents become factors in 1/128ths that multiply the hue and the saturation. For
    // example, 150 becomes 192 / 128 = 1.5, and 100 leaves the value as it is.
    double hue = static_cast<double>(limit(huePercent) * 128 / 100) / 128;
    double saturation = static_cast<double>(limit(saturationPercent) * 128 / 100) / 128;
    return ForEachColour(dib, [&](uint8_t& b, uint8_t& g, uint8_t& r) {
        double h, s, l, rr, gg, bb;
        ToHsl(r / 255.0, g / 255.0, b / 255.0, &h, &s, &l);
        h = std::fmod(h * hue, 6);
        s = std::min(1.0, std::max(0.0, s * saturation));
        FromHsl(h, s, l, &rr, &gg, &bb);
        r = Clamp(std::lround(rr * 255)), g = Clamp(std::lround(gg * 255)),
        b = Clamp(std::lround(bb * 255));
    });
}

bool InvertDib(Dib* dib) {
    if (dib->bits.empty()) return false;
    if (dib->bitCount == 1 || dib->bitCount == 4 || dib->bitCount == 8) {
        // The whole four-byte entry, as the table holds it.
        for (auto& c : dib->colours) c = static_cast<uint8_t>(~c);
        return true;
    }
    return ForEachColour(
        dib, [](uint8_t& b, uint8_t& g, uint8_t& r) { b = 255 - b, g = 255 - g, r = 255 - r; });
}

bool ToGrayDib(Dib* dib) {
    // Widening first means only 8-bit and 24-bit pictures reach the branches below.
    if (dib->bits.empty() || !WidenTo8Bits(dib)) return false;
    if (dib->bitCount == 8) {
        for (int32_t y = 0; y < dib->height; y++) {
            uint8_t* p = DibRow(*dib, y);
            for (int32_t x = 0; x < dib->width; x++) {
                const uint8_t* entry = &dib->colours[p[x] * 4];
                // For an 8-bit picture, each index is replaced by the grey level of its table
                // entry.
                p[x] = Grey(entry[0], entry[1], entry[2]);
            }
        }
        // The table then becomes the grey ramp, so each new index shows its own grey level.
        dib->colours = GreyColours();
        return true;
    }
    return ForEachColour(dib,
                         [](uint8_t& b, uint8_t& g, uint8_t& r) { b = g = r = Grey(b, g, r); });
}

bool To24Bits(Dib* dib) {
    if (dib->bits.empty()) return false;
    if (dib->bitCount == 24) return true;
    // After widening, 8 bits is the only bit count left that has a table.
    if (!WidenTo8Bits(dib) || dib->bitCount != 8) return false;
    Dib out;
    if (!MakeDib(&out, dib->width, dib->height, 24)) return false;
    for (int32_t y = 0; y < dib->height; y++) {
        const uint8_t* from = DibRow(*dib, y);
        uint8_t* to = DibRow(out, y);
        for (int32_t x = 0; x < dib->width; x++) {
            // The first three bytes of a table entry are blue, green and red, the same order as a
            // 24-bit pixel.
            std::copy_n(&dib->colours[from[x] * 4], 3, to + 3 * x);
        }
    }
    *dib = std::move(out);
    return true;
}

}  // namespace kelpo
