// Number text without the locale: byte and UTF-16 text read alike (bytes
// above 0x7F are never digits or white space), digit runs without
// prefixes, and doubles written with a '.' whatever the locale, read back
// exactly.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/number_text.h"

namespace kelpo {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Widens each byte to the UTF-16 unit of the same value without decoding, so byte 0xA0 becomes
// U+00A0 and both scans see the same values.
std::u16string Wide(const std::string& bytes) {
    std::u16string wide;
    // The unsigned char cast keeps bytes above 0x7F from sign-extending into units near 0xFFFF.
    for (char c : bytes) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
    return wide;
}

// result is 0 when nothing was read, 1 when the value fits int64_t and 2 when only number holds
// it. Radix 0 lets the prefix choose: "0x" gives 16 and a leading 0 gives 8. consumed counts
// characters up to scan.end.
struct ScanCase {
    const char* text;
    int radix;
    int result;
    int usedRadix;
    int64_t integer;
    double number;
    int consumed;
};

// The end position is always checked, radix and number only when digits were read, and integer
// only for result 1.
template <class Char>
void ExpectScan(const NumberScan<Char>& scan, const Char* text, const ScanCase& c) {
    EXPECT_EQ(scan.result, c.result);
    EXPECT_EQ(scan.end - text, c.consumed);
    if (c.result != 0) {
        EXPECT_EQ(scan.radix, c.usedRadix);
        EXPECT_EQ(scan.number, c.number);
    }
    if (c.result == 1) {
        EXPECT_EQ(scan.integer, c.integer);
    }
}

// Each case is read as bytes and as UTF-16 units: both give the same scan.
TEST(NumberText, ScanNumberReadsBytesAndUtf16Alike) {
    // "09" under radix 0 is octal, so the scan stops before '9' with the value 0. White space may
    // follow the sign, as in "+ 7". zZ in base 36 is 35 * 36 + 35 = 1295. Hex 10000000000000800 is
    // 2^64 + 2048, halfway between doubles 4096 apart, and rounds to the even neighbour 2^64. One
    // unit more rounds up to 2^64 + 4096. A bare "0x" consumes nothing.
    const ScanCase cases[] = {
        {"  -42z", 10, 1, 10, -42, -42.0, 5},
        {"+ 7", 10, 1, 10, 7, 7.0, 3},
        {"0x1F", 0, 1, 16, 31, 31.0, 4},
        {"0x1F", 16, 1, 16, 31, 31.0, 4},
        {"017", 0, 1, 8, 15, 15.0, 3},
        {"09", 0, 1, 8, 0, 0.0, 1},
        {"zZ", 36, 1, 36, 1295, 1295.0, 2},
        {"-9223372036854775808", 10, 1, 10, INT64_MIN, -9223372036854775808.0, 20},
        {"9223372036854775808", 10, 2, 10, 0, 9223372036854775808.0, 19},
        // Halfway between two doubles: ties to even, and just above: up.
        {"10000000000000800", 16, 2, 16, 0, 18446744073709551616.0, 17},
        {"10000000000000801", 16, 2, 16, 0, 18446744073709555712.0, 17},
        {"0x", 0, 0, 16, 0, 0.0, 0},
        {"-", 10, 0, 10, 0, 0.0, 0},
        // Neither a no-break space nor Latin-1 superscript one is a number's.
        {"\xA0"
         "5",
         10, 0, 10, 0, 0.0, 0},
        {"\xB9", 10, 0, 10, 0, 0.0, 0},
        {"7\xFF", 36, 1, 36, 7, 7.0, 1},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string bytes = c.text;
        const std::u16string wide = Wide(bytes);
        ExpectScan(ScanNumber(bytes.c_str(), c.radix), bytes.c_str(), c);
        ExpectScan(ScanNumber(wide.c_str(), c.radix), wide.c_str(), c);
    }
}

// A digit run alone: no white space, sign or "0x" is read.
TEST(NumberText, ScanDigitsReadsOnlyDigits) {
    // negative applies the sign to the value read, so "0" gives -0.0. "778" in base 8 stops at '8'
    // with 077 = 63.
    const struct {
        const char* text;
        int radix;
        bool negative;
        int result;
        double number;
        int consumed;
    } cases[] = {
        {"1Fg", 16, false, 1, 31.0, 2},   {"0x1F", 16, false, 1, 0.0, 1},
        {" 5", 10, false, 0, 0.0, 0},     {"-5", 10, false, 0, 0.0, 0},
        {"123", 10, true, 1, -123.0, 3},  {"778", 8, false, 1, 63.0, 2},
        {"8", 8, false, 0, 0.0, 0},       {"0", 10, true, 1, -0.0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        NumberScan<char> scan = ScanDigits(c.text, c.radix, c.negative);
        EXPECT_EQ(scan.result, c.result);
        EXPECT_EQ(scan.end - c.text, c.consumed);
        if (c.result != 0) {
            EXPECT_EQ(scan.number, c.number);
            // signbit is needed because EXPECT_EQ cannot tell -0.0 from 0.0.
            EXPECT_EQ(std::signbit(scan.number), std::signbit(c.number));
        }
    }
}

TEST(NumberText, DecimalTextReadsBytesAndUtf16Alike) {
    // 'd' is accepted as an exponent marker like 'e'. "1e+" without exponent digits reads 1 and
    // ends before 'e'. Overflow gives infinity and underflow gives 0, with the whole text
    // consumed.
    const struct {
        const char* text;
        bool ok;
        double value;
        int consumed;
    } cases[] = {
        {" -1.5e3x", true, -1500.0, 7},
        {"+.5", true, 0.5, 3},
        {"5.", true, 5.0, 2},
        {"2d-3", true, 0.002, 4},
        {"1e+", true, 1.0, 1},
        {"1e400", true, kInf, 5},
        {"1e-400", true, 0.0, 6},
        {"0.1", true, 0.1, 3},
        {"4.9406564584124654e-324", true, 4.9406564584124654e-324, 23},
        {".", false, 0.0, 0},
        {"\xB9", false, 0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string bytes = c.text;
        const std::u16string wide = Wide(bytes);
        const char* narrowEnd = nullptr;
        const char16_t* wideEnd = nullptr;
        // The -1.0 sentinels show that even a failed parse writes 0.0 and sets the end to the
        // start of the text.
        double narrow = -1.0, units = -1.0;
        EXPECT_EQ(ParseDecimalText(bytes.c_str(), &narrowEnd, &narrow), c.ok);
        EXPECT_EQ(ParseDecimalText(wide.c_str(), &wideEnd, &units), c.ok);
        EXPECT_EQ(narrow, c.value);
        EXPECT_EQ(units, c.value);
        EXPECT_EQ(narrowEnd - bytes.c_str(), c.consumed);
        EXPECT_EQ(wideEnd - wide.c_str(), c.consumed);
    }
}

TEST(NumberText, IntegersAndDoublesAsText) {
    char text[32];
    const struct {
        int64_t value;
        const char* text;
    } integers[] = {{0, "0"}, {-1, "-1"}, {INT64_MAX, "9223372036854775807"},
                    {INT64_MIN, "-9223372036854775808"}};
    for (const auto& c : integers) {
        // The returned length bounds the text, so no terminator is relied on.
        EXPECT_EQ(std::string(text, static_cast<size_t>(FormatInteger(c.value, text))), c.text);
    }
    const struct {
        double value;
        int digits;
        const char* text;
    } doubles[] = {
        {0.1 + 0.2, 15, "0.3"},
        {0.1 + 0.2, 17, "0.30000000000000004"},
        {1.0 / 3.0, 6, "0.333333"},
        {-1.5e-7, 15, "-1.5e-07"},
        {1e21, 15, "1e+21"},
        {-kInf, 15, "-inf"},
        {std::nan(""), 15, "NaN"},
        {-std::nan(""), 6, "NaN"},
    };
    for (const auto& c : doubles) {
        int length = FormatFloatDigits(c.value, c.digits, text, sizeof text);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(length, static_cast<int>(std::strlen(c.text)));
    }
}

// Seventeen digits name every double: written and read back, each comes
// back exactly, also under a locale whose decimal point is a comma (when
// the system has one).
TEST(NumberText, DoublesComeBackFromTheirText) {
    // Includes the largest double, the smallest normal and the smallest subnormal, where too few
    // digits would read back as a neighbour.
    const double values[] = {0.1,
                             -2.5,
                             1.0 / 3.0,
                             123456789.125,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             -9007199254740993.0};
    // Each value is written with 17 digits. The text must parse completely, ending at its
    // terminator, and give back the identical double.
    auto checkAll = [&](const char* locale) {
        SCOPED_TRACE(locale);
        for (double value : values) {
            char text[32];
            FormatFloatDigits(value, 17, text, sizeof text);
            const char* end = nullptr;
            double back = 0.0;
            EXPECT_TRUE(ParseDecimalText(text, &end, &back)) << text;
            EXPECT_EQ(*end, '\0') << text;
            EXPECT_EQ(back, value) << text;
        }
    };
    checkAll("C");
    // Tries locale names until one is available and uses ',' as its decimal point; only that first
    // one is checked. If none qualifies, only "C" runs.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "German_Germany.1252"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr &&
            std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            checkAll(name);
            break;
        }
    }
    // Restores the "C" numeric locale so later tests in the process are unaffected.
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
}  // namespace kelpo
