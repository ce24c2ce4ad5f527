// The mixer's percent arithmetic and recording selection: every percent
// written reads back unchanged on ranges of drivers (0..65535, offset and
// 32-bit ranges, the smallest of 100 steps), writes stay inside the range
// whatever the percent, empty ranges and NaN change nothing unsafely, and
// selecting on a multiplexer leaves one item on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "devices/mixer_levels.h"

namespace kelpo {
namespace {

struct Range {
    uint32_t minimum, maximum;
};
const Range kRanges[] = {
    {0, 65535}, {0, 100}, {1000, 5000}, {0, 0xFFFFFFFFu}, {0x80000000u, 0xFFFFFFFFu}, {7, 107},
};

TEST(MixerLevels, EveryPercentReadsBackAsWritten) {
    for (const Range& r : kRanges) {
        for (int64_t p = 0; p <= 100; ++p) {
            const uint32_t raw = RawOfPercent(p, r.minimum, r.maximum);
            EXPECT_GE(raw, r.minimum);
            EXPECT_LE(raw, r.maximum);
            EXPECT_EQ(PercentOfRaw(raw, r.minimum, r.maximum), p)
                << p << "% of " << r.minimum << ".." << r.maximum;
        }
    }
}

TEST(MixerLevels, PercentsOutsideZeroToHundredStayInTheRange) {
    EXPECT_EQ(RawOfPercent(150, 0, 65535), 65535u);
    EXPECT_EQ(RawOfPercent(-20, 10, 65535), 10u);
    EXPECT_EQ(RawOfPercent(std::numeric_limits<int64_t>::max(), 0, 0xFFFFFFFFu), 0xFFFFFFFFu);
    EXPECT_EQ(RawOfPercent(std::numeric_limits<int64_t>::min(), 5, 9), 5u);
}

TEST(MixerLevels, ReadsTruncateTheWayTheDriverValuesFall) {
    EXPECT_EQ(PercentOfRaw(32767, 0, 65535), 49);
    EXPECT_EQ(PercentOfRaw(32768, 0, 65535), 50);
    EXPECT_EQ(PercentOfRaw(65535, 0, 65535), 100);
    EXPECT_EQ(PercentOfRaw(1000, 1000, 5000), 0);
}

TEST(MixerLevels, AnEmptyRangeNeverDividesByZero) {
    EXPECT_EQ(PercentOfRaw(5, 5, 5), 0);
    EXPECT_EQ(PercentOfRaw(5, 9, 3), 0);
    EXPECT_EQ(RawOfPercent(50, 5, 5), 5u);
    EXPECT_EQ(RawOfPercent(50, 9, 3), 9u);
}

TEST(MixerLevels, NumbersTruncateAndNaNChangesNothing) {
    int64_t p = -7;
    EXPECT_FALSE(PercentOfNumber(std::nan(""), &p));
    EXPECT_EQ(p, -7);
    ASSERT_TRUE(PercentOfNumber(49.9, &p));
    EXPECT_EQ(p, 49);
    ASSERT_TRUE(PercentOfNumber(-0.5, &p));
    EXPECT_EQ(p, 0);
    ASSERT_TRUE(PercentOfNumber(1e300, &p));
    EXPECT_EQ(RawOfPercent(p, 0, 100), 100u);
    ASSERT_TRUE(PercentOfNumber(-std::numeric_limits<double>::infinity(), &p));
    EXPECT_EQ(RawOfPercent(p, 0, 100), 0u);
}

struct SelectCase {
    std::vector<bool> items;
    size_t index;
    bool on;
    bool multiplexer;
    std::vector<bool> after;
};
const SelectCase kSelectCases[] = {
    // On a multiplexer one source at a time: line in on, microphone off.
    {{true, false, false}, 1, true, true, {false, true, false}},
    {{true, false, true}, 0, true, true, {true, false, false}},
    // Switching one off leaves the others.
    {{true, true, false}, 0, false, true, {false, true, false}},
    // A mixer control keeps several sources on.
    {{true, false, false}, 2, true, false, {true, false, true}},
    {{true, true, true}, 1, false, false, {true, false, true}},
    // An item the selector does not have changes nothing.
    {{true, false}, 2, true, true, {true, false}},
    {{}, 0, true, true, {}},
};

TEST(MixerLevels, SelectingOnAMultiplexerLeavesOneItemOn) {
    for (const SelectCase& c : kSelectCases) {
        EXPECT_EQ(SelectItem(c.items, c.index, c.on, c.multiplexer), c.after)
            << "item " << c.index << (c.on ? " on" : " off")
            << (c.multiplexer ? " (multiplexer)" : " (mixer)");
    }
}

}  // namespace
}  // namespace kelpo
