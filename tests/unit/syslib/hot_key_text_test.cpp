// Hot-key texts in both forms, under Wine: tables of texts and the hot keys
// they give (or leave unchanged), and keys read as text and parsed back to
// the same hot key.
#include "syslib/hot_key_text_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace kelpo {
namespace {

constexpr BYTE kShift = 0x01, kControl = 0x02, kAlt = 0x04, kExtended = 0x08;

struct Case {
    const char* text;
    bool parsed;
    WORD hotKey;  // when parsed
};

const Case kCases[] = {
    {"CTRL+ALT+F5", true, MAKEWORD(VK_F5, kControl | kAlt)},
    {"ctrl+alt+f5", true, MAKEWORD(VK_F5, kControl | kAlt)},
    {"SHIFT+F12", true, MAKEWORD(VK_F12, kShift)},
    {"ctrl+shift+home", true, MAKEWORD(VK_HOME, kControl | kShift | kExtended)},
    {"ALT+End", true, MAKEWORD(VK_END, kAlt | kExtended)},
    {"ALT+INS", true, MAKEWORD(VK_INSERT, kAlt | kExtended)},
    {"CTRL+num 5", true, MAKEWORD(VK_NUMPAD5, kControl)},
    {"Alt+x", true, MAKEWORD('X', kAlt)},
    {"CTRL+7", true, MAKEWORD('7', kControl)},
    {"CTRL + ALT + Q", true, MAKEWORD('Q', kControl | kAlt)},
    // The last key wins; its extended flag goes with it.
    {"CTRL+home+A", true, MAKEWORD('A', kControl)},
    {"CTRL+A+home", true, MAKEWORD(VK_HOME, kControl | kExtended)},
    // No modifier, no key, or nothing at all: unchanged.
    {"F6", false, 0},
    {"x", false, 0},
    {"SHIFT", false, 0},
    {"CTRL+ALT", false, 0},
    {"", false, 0},
    {"+", false, 0},
    {"CTRL++", false, 0},
    {"CTRL+no such key", false, 0},
};

// The settings form: "None" clears, every part before the key is a
// modifier, "++" names the plus key, keys only by the driver's names.
const Case kSettingsCases[] = {
    {"None", true, 0},
    {"", true, 0},
    {"Ctrl+Shift+F5", true, MAKEWORD(VK_F5, kControl | kShift)},
    {"alt+ctrl+f5", true, MAKEWORD(VK_F5, kControl | kAlt)},
    {"F6", true, MAKEWORD(VK_F6, 0)},
    {"Ctrl+X", true, MAKEWORD('X', kControl)},
    {"Alt+Home", true, MAKEWORD(VK_HOME, kAlt | kExtended)},
    {"Win+F5", false, 0},
    {"Ctrl+no such key", false, 0},
    {"Ctrl+", false, 0},
};

WORD Parsed(const std::string& text, HotKeyForm form, bool* ok) {
    uint16_t key = 0x34, modifiers = 0x12;
    *ok = ParseHotKeyText(text, form, &key, &modifiers);
    return MAKEWORD(key, modifiers);
}

std::string Text(WORD hotKey, HotKeyForm form) {
    return HotKeyText(LOBYTE(hotKey), HIBYTE(hotKey), form);
}

TEST(HotKeyTextTest, TextsGiveTheirHotKeys) {
    const struct {
        HotKeyForm form;
        const Case* cases;
        size_t count;
    } forms[] = {
        {HotKeyForm::kShellLink, kCases, sizeof kCases / sizeof kCases[0]},
        {HotKeyForm::kSettings, kSettingsCases, sizeof kSettingsCases / sizeof kSettingsCases[0]},
    };
    for (const auto& form : forms) {
        for (size_t i = 0; i < form.count; ++i) {
            const Case& c = form.cases[i];
            bool ok = false;
            WORD hotKey = Parsed(c.text, form.form, &ok);
            EXPECT_EQ(ok, c.parsed) << c.text;
            EXPECT_EQ(hotKey, c.parsed ? c.hotKey : 0x1234) << c.text;
        }
    }
}

TEST(HotKeyTextTest, ReadingNamesModifiersInTheFormsOrder) {
    for (HotKeyForm form : {HotKeyForm::kShellLink, HotKeyForm::kSettings})
        EXPECT_EQ(Text(0, form), "None");
    EXPECT_EQ(Text(MAKEWORD(VK_F5, kControl | kAlt), HotKeyForm::kShellLink), "CTRL+ALT+F5");
    EXPECT_EQ(Text(MAKEWORD('K', kAlt | kShift | kControl), HotKeyForm::kShellLink),
              "CTRL+SHIFT+ALT+K");
    EXPECT_EQ(Text(MAKEWORD(VK_F5, kControl | kShift), HotKeyForm::kSettings), "Ctrl+Shift+F5");
    EXPECT_EQ(Text(MAKEWORD('K', kAlt | kShift | kControl), HotKeyForm::kSettings),
              "Alt+Ctrl+Shift+K");
}

TEST(HotKeyTextTest, TextsReadBackToTheSameHotKey) {
    const BYTE keys[] = {'A', 'Z', '0', '9', VK_F1, VK_F12, VK_NUMPAD0, VK_NUMPAD9};
    for (BYTE key : keys) {
        const WORD hotKey = MAKEWORD(key, kControl | kShift);
        bool ok = false;
        const std::string text = Text(hotKey, HotKeyForm::kShellLink);
        EXPECT_EQ(Parsed(text, HotKeyForm::kShellLink, &ok), hotKey) << text;
        EXPECT_TRUE(ok) << text;
    }
    // Keys of the extended block by the names the driver gives them.
    const BYTE extended[] = {VK_HOME, VK_END, VK_INSERT, VK_DELETE, VK_PRIOR, VK_NEXT};
    for (BYTE key : extended) {
        const WORD hotKey = MAKEWORD(key, kAlt | kExtended);
        bool ok = false;
        const std::string text = Text(hotKey, HotKeyForm::kShellLink);
        EXPECT_EQ(Parsed(text, HotKeyForm::kShellLink, &ok), hotKey) << text;
        EXPECT_TRUE(ok) << text;
    }
}

}  // namespace
}  // namespace kelpo
