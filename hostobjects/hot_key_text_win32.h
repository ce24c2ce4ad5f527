// The hot key of the interaction settings as text: "None", or the set
// modifiers ("Alt", "Ctrl", "Shift") and the key's name from the keyboard
// layout, joined with "+", for example "Ctrl+Shift+F5".
#pragma once

#include <cstdint>
#include <string>

namespace kelpo {

// Modifier bits of the hot-key control.
constexpr uint16_t kHotKeyShift = 1;
constexpr uint16_t kHotKeyControl = 2;
constexpr uint16_t kHotKeyAlt = 4;
constexpr uint16_t kHotKeyExtended = 8;

std::string HotKeyText(uint16_t virtualKey, uint16_t modifiers);
// False when a part names no modifier and the last names no key.
bool ParseHotKeyText(const std::string& text, uint16_t& virtualKey, uint16_t& modifiers);

}  // namespace kelpo
