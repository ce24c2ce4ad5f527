// Composing the instance folder's path.
#include <gtest/gtest.h>

#include "host/data/instance_folder.h"

namespace kelpo::test {
namespace {

TEST(InstanceFolder, TakesTheFirstUsableBase) {
    const std::string guid = "{01234567-89AB-CDEF-0123-456789ABCDEF}";
    // A 260-character base is skipped, while the 259-character case below is accepted, so the
    // limit falls between them.
    const std::string tooLong(260, 'x');
    struct Case {
        std::string tmp, temp, windows, expected;
    };
    // Bases are tried in the order tmp, temp, windows. The first one that is non-empty and short
    // enough wins. A trailing backslash or slash becomes one backslash, and then the guid and a
    // backslash follow.
    const Case cases[] = {
        {"C:\\Tmp", "C:\\Temp", "C:\\Windows", "C:\\Tmp\\" + guid + "\\"},
        {"C:\\Tmp\\", "", "", "C:\\Tmp\\" + guid + "\\"},
        {"C:\\Tmp/", "", "", "C:\\Tmp\\" + guid + "\\"},
        {"", "D:\\Temp", "C:\\Windows", "D:\\Temp\\" + guid + "\\"},
        {tooLong, "D:\\Temp", "C:\\Windows", "D:\\Temp\\" + guid + "\\"},
        {"", tooLong, "C:\\Windows", "C:\\Windows\\" + guid + "\\"},
        {std::string(259, 'y'), "", "", std::string(259, 'y') + "\\" + guid + "\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ComposeInstanceFolder(c.tmp, c.temp, c.windows, guid))
            << c.tmp << "|" << c.temp;
}

// Only folders named like ours are looked at when stale ones are cleared.
TEST(InstanceFolder, KnowsItsOwnNameForm) {
    // Lowercase hex passes. The rejected names show the rules: braces at both ends, the exact
    // length, hyphens in place and hex digits only.
    EXPECT_TRUE(IsInstanceFolderName("{01234567-89AB-CDEF-0123-456789abcdef}"));
    for (const char* other :
         {"", "{01234567-89AB-CDEF-0123-456789ABCDE}", "{01234567-89AB-CDEF-0123-456789ABCDEFF}",
          "01234567-89AB-CDEF-0123-456789ABCDEF", "{01234567_89AB-CDEF-0123-456789ABCDEF}",
          "{0123456G-89AB-CDEF-0123-456789ABCDEF}", "{01234567-89AB-CDEF-0123-456789ABCDEF]"})
        EXPECT_FALSE(IsInstanceFolderName(other)) << other;
    // The base alone comes back with its trailing backslash and no guid.
    EXPECT_EQ("C:\\Tmp\\", InstanceFolderBase("C:\\Tmp", "", ""));
}

}  // namespace
}  // namespace kelpo::test
