// Command IDs of script menu items and the shortcuts of their captions.
#include <gtest/gtest.h>

#include "host/data/menu_commands.h"

namespace kelpo::test {
namespace {

TEST(MenuCommands, FirstCandidateComesFromTheNameHash) {
    // The hash of "open" is 3558603 (h = h>>7 ^ h>>16 ^ c ^ h<<5 over its
    // bytes): 47000 + 3558603 mod 191.
    EXPECT_EQ(MenuNameHash("open"), 3558603u);
    MenuCommandMap map;
    // 3558603 = 191 * 18631 + 82, so the first candidate is 47000 + 82 = 47082.
    EXPECT_EQ(AllocateMenuCommand(map, "open"), 47082u);
    // For "quit" the remainder is 93, which gives 47093.
    EXPECT_EQ(AllocateMenuCommand(map, "quit"), 47093u);
    ASSERT_NE(MenuCommandName(map, 47082), nullptr);
    EXPECT_EQ(*MenuCommandName(map, 47082), "open");
    // An id that was never allocated gives nullptr, not an empty name.
    EXPECT_EQ(MenuCommandName(map, 47083), nullptr);
}

TEST(MenuCommands, CollidingNamesAndRepeatedNamesStepBy191) {
    // "bb" and "da" share the candidate 47050.
    MenuCommandMap map;
    EXPECT_EQ(AllocateMenuCommand(map, "bb"), 47050u);
    // A taken candidate is stepped past by 191. A name already in the map still gets a fresh id
    // rather than reusing its own.
    EXPECT_EQ(AllocateMenuCommand(map, "da"), 47050u + 191);
    EXPECT_EQ(AllocateMenuCommand(map, "da"), 47050u + 2 * 191);
    EXPECT_EQ(*MenuCommandName(map, 47050 + 191), "da");
}

TEST(MenuCommands, ExhaustedHashChainsSearchUpwardFrom54000ThenFail) {
    MenuCommandMap map;
    // Every candidate of "bb" up to 53998 is taken.
    for (uint32_t id = 47050; id <= 53998; id += 191) map.names[id] = "taken";
    EXPECT_EQ(AllocateMenuCommand(map, "bb"), 54000u);
    EXPECT_EQ(AllocateMenuCommand(map, "bb"), 54001u);
    // Once 54000 to 56999 are all taken, the upward search finds nothing and returns 0 to mean
    // failure.
    for (uint32_t id = 54002; id <= 56999; ++id) map.names[id] = "taken";
    EXPECT_EQ(AllocateMenuCommand(map, "bb"), 0u);
}

TEST(MenuCommands, ShortcutsAfterTheTab) {
    struct Case {
        const char* caption;
        bool parsed;
        uint16_t key;
        uint8_t flags;
    };
    // Flag 1 is set in every parsed case, Shift adds 4, Ctrl adds 8 and Alt adds 16. Modifiers may
    // come in any order and any letter case. Keys map to virtual-key codes: F5 is 0x74, F12 is
    // 0x7B and Del is 0x2E.
    const Case cases[] = {
        {"&Open\tCtrl+O", true, 'O', 1 | 8},
        {"Run\tShift+Ctrl+F5", true, 0x74, 1 | 4 | 8},
        {"Delete\tDel", true, 0x2E, 1},
        {"Quit\talt+x", true, 'X', 1 | 16},
        {"Twelve\tF12", true, 0x7B, 1},
        {"No tab Ctrl+O", false, 0, 0},
        {"Unknown\tHyper+O", false, 0, 0},
        {"Bad key\tCtrl+F25", false, 0, 0},
        {"Empty\t", false, 0, 0},
    };
    for (const Case& c : cases) {
        MenuShortcut shortcut;
        // Only the text after a tab is parsed. No tab, an unknown modifier, an out-of-range key
        // like F25, or nothing after the tab all fail.
        EXPECT_EQ(ParseMenuShortcut(c.caption, shortcut), c.parsed) << c.caption;
        if (!c.parsed) continue;
        EXPECT_EQ(shortcut.key, c.key) << c.caption;
        EXPECT_EQ(shortcut.flags, c.flags) << c.caption;
    }
}

}  // namespace
}  // namespace kelpo::test
