/*
 * Converts a hot key, given as a virtual key and modifier bits, to text and back. HotKeyText
 * writes the set modifiers in the order Alt, Ctrl, Shift, then the key's name from the current
 * keyboard layout. ParseHotKeyText splits the text at "+", requires every part before the last to
 * name a modifier, and searches all virtual keys for one whose layout name matches the last part.
 * Both directions name keys through KeyName, so the extended flag round-trips through
 * kHotKeyExtended.
 */
#include "hostobjects/hot_key_text_win32.h"

#include <windows.h>

#include <vector>

namespace kelpo {
namespace {

struct Modifier {
    uint16_t bit;
    const char* name;
};
const Modifier kModifiers[] = {
    {kHotKeyAlt, "Alt"}, {kHotKeyControl, "Ctrl"}, {kHotKeyShift, "Shift"}};

bool SameText(const std::string& a, const char* b) { return lstrcmpiA(a.c_str(), b) == 0; }

std::string KeyName(uint16_t virtualKey, bool extended) {
    // Builds the value GetKeyNameTextA takes: the scan code in bits 16 to 23 and the extended flag
    // in bit 24. A key without a name gives "".
    LONG scan = static_cast<LONG>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC)) << 16;
    if (extended) scan |= 1 << 24;
    char name[64] = "";
    int length = GetKeyNameTextA(scan, name, sizeof name);
    return std::string(name, length > 0 ? length : 0);
}

}  // namespace

std::string HotKeyText(uint16_t virtualKey, uint16_t modifiers) {
    if (virtualKey == 0 && modifiers == 0) return "None";
    std::string text;
    for (const Modifier& modifier : kModifiers)
        if (modifiers & modifier.bit) text += std::string(modifier.name) + "+";
    return text + KeyName(virtualKey, (modifiers & kHotKeyExtended) != 0);
}

bool ParseHotKeyText(const std::string& text, uint16_t& virtualKey, uint16_t& modifiers) {
    // "None" in any case, or empty text, clears both values.
    if (SameText(text, "None") || text.empty()) {
        virtualKey = modifiers = 0;
        return true;
    }
    // "Ctrl++" names the plus key.
    std::string rest = text, key;
    // For example, "Ctrl++" sets the key to "+" and rest to "Ctrl". The loop then finds no "+",
    // and "Ctrl" is added as a modifier part, giving the parts "Ctrl" and "+".
    if (rest.size() >= 2 && rest.compare(rest.size() - 2, 2, "++") == 0) {
        key = "+";
        rest.resize(rest.size() - 2);
    }
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t plus; (plus = rest.find('+', start)) != std::string::npos; start = plus + 1)
        parts.push_back(rest.substr(start, plus - start));
    if (key.empty()) {
        key = rest.substr(start);
    } else if (start < rest.size()) {
        parts.push_back(rest.substr(start));
    }
    parts.push_back(key);
    uint16_t bits = 0;
    // Every part but the last must name a modifier in any case; a repeated modifier just sets its
    // bit again.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        bool known = false;
        for (const Modifier& modifier : kModifiers) {
            if (SameText(parts[i], modifier.name)) {
                bits |= modifier.bit;
                known = true;
            }
        }
        if (!known) return false;
    }
    const std::string& name = parts.back();
    // The first match wins. For each code the plain name is tried before the extended one, and an
    // extended match adds kHotKeyExtended to the modifiers.
    for (int vk = 1; vk < 256; ++vk) {
        for (bool extended : {false, true}) {
            std::string keyName = KeyName(static_cast<uint16_t>(vk), extended);
            if (!keyName.empty() && SameText(name, keyName.c_str())) {
                virtualKey = static_cast<uint16_t>(vk);
                modifiers = static_cast<uint16_t>(bits | (extended ? kHotKeyExtended : 0));
                return true;
            }
        }
    }
    return false;
}

}  // namespace kelpo
