// Hot keys as text (Windows only), in the two forms scripts see them:
//
//   kShellLink  a shell link's hot key (Shortcut.hotKey): "CTRL+ALT+F5";
//   kSettings   the projector's interaction hot key: "Ctrl+Shift+F5".
//
// A hot key is a virtual key and the modifier flags of the hot-key control
// (kHotKeyShift, kHotKeyControl, kHotKeyAlt, kHotKeyExtended); a shell link
// packs them in one WORD (key in the low byte, flags in the high byte). Key
// names come from the keyboard driver, so the text follows the layout.
#pragma once

#include <cstdint>
#include <string>

namespace kelpo {

constexpr uint16_t kHotKeyShift = 1;
constexpr uint16_t kHotKeyControl = 2;
constexpr uint16_t kHotKeyAlt = 4;
constexpr uint16_t kHotKeyExtended = 8;

enum class HotKeyForm {
    // Modifiers "CTRL", "SHIFT", "ALT" in that order. Writing takes tokens
    // in any order, blanks around them, fixed names ("Num 5", "F5", "Home"),
    // single characters and every driver name (extended keys first); the
    // last key wins, and a text without both a key and a modifier is
    // refused. Reading falls back on the fixed names or the character where
    // the driver has no name, or one that parses as another key, so a text
    // read always parses back to the same hot key.
    kShellLink,
    // Modifiers "Alt", "Ctrl", "Shift" in that order. "None" or an empty
    // text is no hot key; every part before the key must be a modifier;
    // "++" at the end names the plus key; the key is a driver name, the
    // lower virtual key first and of one key its plain form first. Reading
    // gives the driver's name as it stands.
    kSettings,
};

// "None" for no key and no modifier; otherwise the form's modifiers and the
// key's name joined with "+".
std::string HotKeyText(uint16_t virtualKey, uint16_t modifiers, HotKeyForm form);

// False, and the outputs untouched, when the form refuses the text.
bool ParseHotKeyText(const std::string& text, HotKeyForm form, uint16_t* virtualKey,
                     uint16_t* modifiers);

}  // namespace kelpo
