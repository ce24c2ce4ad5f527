// Stored menus.
#include <gtest/gtest.h>

#include "host/data/byte_buffers.h"
#include "host/data/stored_menu.h"

namespace kelpo::test {
namespace {

std::vector<StoredMenuItem> SampleMenu() {
    StoredMenuItem file{kMenuItemPopup, "", "&File", "", {}};
    file.children.push_back({0, "open", "&Open\tCtrl+O", "icons/open.ico", {}});
    file.children.push_back({kMenuItemSeparator, "", "", "", {}});
    file.children.push_back({kMenuItemChecked | kMenuItemDefault, "quit", "E&xit", "", {}});
    return {file, {kMenuItemGrayed, "help", "Help", "", {}}};
}

// Compares two item lists recursively, field by field and children included, so the order of items
// matters at every level.
bool Same(const std::vector<StoredMenuItem>& a, const std::vector<StoredMenuItem>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].flags != b[i].flags || a[i].name != b[i].name || a[i].caption != b[i].caption ||
            a[i].iconPath != b[i].iconPath || !Same(a[i].children, b[i].children))
            return false;
    return true;
}

TEST(StoredMenu, RoundTrips) {
    std::vector<uint8_t> bytes = WriteStoredMenu(SampleMenu());
    std::vector<StoredMenuItem> read;
    ASSERT_TRUE(ReadStoredMenu(bytes.data(), bytes.size(), read));
    EXPECT_TRUE(Same(SampleMenu(), read));
    // Writing what was read must give back the same bytes, so the reader keeps every field that
    // the writer stores.
    EXPECT_EQ(bytes, WriteStoredMenu(read));
    // The header: three zero words and three empty texts.
    EXPECT_EQ(0u, LoadU32(&bytes[0]));
    EXPECT_EQ(1u, LoadU32(&bytes[12]));
}

TEST(StoredMenu, DamagedMenusAreRefused) {
    std::vector<uint8_t> bytes = WriteStoredMenu(SampleMenu());
    // Each fifth truncated length from 0 up must be refused and must leave the output empty, so a
    // failed read never hands back a partial menu.
    for (size_t length = 0; length < bytes.size(); length += 5) {
        std::vector<StoredMenuItem> read;
        EXPECT_FALSE(ReadStoredMenu(bytes.data(), length, read)) << length;
        EXPECT_TRUE(read.empty());
    }
    // A count far beyond the data must not reserve memory for it.
    std::vector<uint8_t> huge = WriteStoredMenu({});
    // The last word of an empty menu's bytes is overwritten with the largest 32-bit count, while
    // no item data follows it.
    StoreU32(&huge[huge.size() - 4], 0xFFFFFFFF);
    std::vector<StoredMenuItem> read;
    EXPECT_FALSE(ReadStoredMenu(huge.data(), huge.size(), read));
}

TEST(StoredMenu, NestingIsBounded) {
    StoredMenuItem leaf{0, "x", "x", "", {}};
    auto nested = [&](int depth) {
        StoredMenuItem item = leaf;
        // Each pass wraps the previous item in a new popup, so depth 2 gives popup, popup, leaf.
        for (int i = 0; i < depth; ++i) item = StoredMenuItem{kMenuItemPopup, "", "p", "", {item}};
        return WriteStoredMenu({item});
    };
    std::vector<StoredMenuItem> read;
    std::vector<uint8_t> ok = nested(kMaxMenuDepth);
    EXPECT_TRUE(ReadStoredMenu(ok.data(), ok.size(), read));
    // One popup more than kMaxMenuDepth is refused, while exactly kMaxMenuDepth is read.
    std::vector<uint8_t> deep = nested(kMaxMenuDepth + 1);
    EXPECT_FALSE(ReadStoredMenu(deep.data(), deep.size(), read));
}

}  // namespace
}  // namespace kelpo::test
