// URL percent coding at the byte level: escapes read from byte and UTF-16
// text within their bounds, every byte's escape read back, and form text.
#include <gtest/gtest.h>

#include <string>

#include "platform/url_coding.h"

namespace kelpo {
namespace {

TEST(UrlCoding, EscapesReadAlikeFromBytesAndUtf16) {
    const struct {
        const char* text;
        size_t at;
        int byte;
    } cases[] = {
        {"%41", 0, 0x41},  {"x%e9", 1, 0xE9}, {"%Ff", 0, 0xFF}, {"%00", 0, 0},
        {"%4", 0, -1},     {"%G1", 0, -1},    {"%1G", 0, -1},   {"A41", 0, -1},
        {"%41", 1, -1},    {"%41", 3, -1},    {"%\xC1" "1", 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string bytes = c.text;
        std::u16string wide;
        for (char b : bytes) wide += static_cast<char16_t>(static_cast<unsigned char>(b));
        EXPECT_EQ(PercentEscapedByte(bytes.data(), bytes.size(), c.at), c.byte);
        EXPECT_EQ(PercentEscapedByte(wide.data(), wide.size(), c.at), c.byte);
    }
    // The bound is the length given, not the terminator.
    EXPECT_EQ(PercentEscapedByte("%414", 2, 0), -1);
    // A UTF-16 unit whose low byte is a digit is no digit.
    const char16_t wideDigit[] = {u'%', 0x0134, u'1'};
    EXPECT_EQ(PercentEscapedByte(wideDigit, 3, 0), -1);
}

TEST(UrlCoding, EveryByteComesBackFromItsEscape) {
    for (unsigned byte = 0; byte < 256; ++byte) {
        char escape[3];
        PercentEscape(byte, escape);
        EXPECT_EQ(escape[0], '%');
        EXPECT_FALSE(escape[1] >= 'a' && escape[1] <= 'f') << byte;
        EXPECT_EQ(PercentEscapedByte(escape, 3, 0), static_cast<int>(byte));
    }
}

TEST(UrlCoding, FormTextDecodes) {
    const struct {
        std::string text;
        std::string decoded;
    } cases[] = {
        {"Ann+Lee", "Ann Lee"},
        {"K%C3%B6ln", "K\xC3\xB6ln"},
        {"%2B+%26", "+ &"},
        {"100%", "100%"},
        {"%%41", "%A"},
        {"%4", "%4"},
        {"%zz", "%zz"},
        {"a%00b", std::string("a\0b", 3)},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeFormText(c.text.data(), c.text.size()), c.decoded) << c.text;
    }
}

}  // namespace
}  // namespace kelpo
