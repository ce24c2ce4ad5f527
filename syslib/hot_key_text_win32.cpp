// Hot-key text in both of its forms: one table of modifier names a form,
// one way of asking the keyboard driver for key names.
#include "syslib/hot_key_text_win32.h"

#include <windows.h>

#include <cctype>
#include <cstring>
#include <vector>

namespace kelpo {
namespace {

struct Modifier {
    const char* name;
    uint16_t flag;
};
// Also the order in which reading lists them.
const Modifier kShellLinkModifiers[] = {
    {"CTRL", kHotKeyControl},
    {"SHIFT", kHotKeyShift},
    {"ALT", kHotKeyAlt},
};
const Modifier kSettingsModifiers[] = {
    {"Alt", kHotKeyAlt},
    {"Ctrl", kHotKeyControl},
    {"Shift", kHotKeyShift},
};

const Modifier (&ModifiersOf(HotKeyForm form))[3] {
    return form == HotKeyForm::kShellLink ? kShellLinkModifiers : kSettingsModifiers;
}

// The shell-link form's own names, for keys the driver may name otherwise.
struct KeyName {
    const char* name;
    BYTE key;
    uint16_t flags;  // the extended flag for keys of the extended block
};
const KeyName kKeyNames[] = {
    {"home", VK_HOME, kHotKeyExtended},
    {"end", VK_END, kHotKeyExtended},
    {"ins", VK_INSERT, kHotKeyExtended},
    {"num 0", VK_NUMPAD0, 0},
    {"num 1", VK_NUMPAD1, 0},
    {"num 2", VK_NUMPAD2, 0},
    {"num 3", VK_NUMPAD3, 0},
    {"num 4", VK_NUMPAD4, 0},
    {"num 5", VK_NUMPAD5, 0},
    {"num 6", VK_NUMPAD6, 0},
    {"num 7", VK_NUMPAD7, 0},
    {"num 8", VK_NUMPAD8, 0},
    {"num 9", VK_NUMPAD9, 0},
    {"f1", VK_F1, 0},
    {"f2", VK_F2, 0},
    {"f3", VK_F3, 0},
    {"f4", VK_F4, 0},
    {"f5", VK_F5, 0},
    {"f6", VK_F6, 0},
    {"f7", VK_F7, 0},
    {"f8", VK_F8, 0},
    {"f9", VK_F9, 0},
    {"f10", VK_F10, 0},
    {"f11", VK_F11, 0},
    {"f12", VK_F12, 0},
};

bool SameText(const std::string& a, const char* b) {
    const size_t size = std::strlen(b);
    if (a.size() != size) return false;
    for (size_t i = 0; i < size; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The driver's name of a virtual key; empty when it has none.
std::string DriverKeyName(uint16_t key, bool extended) {
    const UINT scan = MapVirtualKeyA(key, MAPVK_VK_TO_VSC);
    LONG param = static_cast<LONG>(scan << 16);
    if (extended) param |= 1 << 24;
    char name[128] = {};
    const int size = GetKeyNameTextA(param, name, sizeof name);
    return size > 0 ? std::string(name, static_cast<size_t>(size)) : std::string();
}

// A shell-link token as a key: the fixed names, then one character, then
// any name the driver gives a key (extended block first, so "Home" means
// the navigation key rather than the keypad one). False for anything else.
bool ShellLinkKeyOf(const std::string& token, uint16_t* key, uint16_t* flags) {
    for (const KeyName& entry : kKeyNames) {
        if (SameText(token, entry.name)) {
            *key = entry.key;
            *flags = entry.flags;
            return true;
        }
    }
    if (token.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(token[0]);
        *flags = 0;
        if (std::isalnum(c)) {
            *key = static_cast<uint16_t>(std::toupper(c));
            return true;
        }
        // Punctuation: the key that types it on the current layout.
        const SHORT scan = VkKeyScanA(static_cast<char>(c));
        if (scan == -1 || (scan & 0xFF) == 0xFF) return false;
        *key = static_cast<uint16_t>(scan & 0xFF);
        return true;
    }
    for (int extended = 1; extended >= 0; --extended) {
        for (int vk = 1; vk < 255; ++vk) {
            const std::string name = DriverKeyName(static_cast<uint16_t>(vk), extended != 0);
            if (!name.empty() && SameText(token, name.c_str())) {
                *key = static_cast<uint16_t>(vk);
                *flags = extended ? kHotKeyExtended : 0;
                return true;
            }
        }
    }
    return false;
}

// "Num 5", "F5", "Home" for the keys of the table; the character of a
// letter or digit; else empty.
std::string FallbackName(uint16_t key, bool extended) {
    for (const KeyName& entry : kKeyNames) {
        if (entry.key == key && ((entry.flags & kHotKeyExtended) != 0) == extended) {
            std::string name = entry.name;
            name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
            return name;
        }
    }
    if (key < 0x80 && std::isalnum(key)) return std::string(1, static_cast<char>(key));
    return std::string();
}

// The driver may have no name for a key, or one that names another (some
// drivers give keypad keys the names of letter keys): then the key's own
// name of the table, or its character, when it has one.
std::string ShellLinkKeyName(uint16_t key, uint16_t modifiers) {
    const bool extended = (modifiers & kHotKeyExtended) != 0;
    std::string name = DriverKeyName(key, extended);
    uint16_t named = 0, namedFlags = 0;
    if (name.empty() || !ShellLinkKeyOf(name, &named, &namedFlags) || named != key ||
        (namedFlags & kHotKeyExtended) != (modifiers & kHotKeyExtended)) {
        std::string fallback = FallbackName(key, extended);
        if (!fallback.empty()) name = fallback;
    }
    return name;
}

bool ParseShellLink(const std::string& text, uint16_t* virtualKey, uint16_t* modifiers) {
    uint16_t flags = 0, key = 0, keyFlags = 0;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('+', at);
        if (end == std::string::npos) end = text.size();
        // Surrounding blanks are no part of a name ("CTRL + A").
        size_t first = at, last = end;
        while (first < last && text[first] == ' ') ++first;
        while (last > first && text[last - 1] == ' ') --last;
        const std::string token = text.substr(first, last - first);
        at = end + 1;
        // Empty tokens ("CTRL++", a trailing "+") name nothing.
        if (token.empty()) continue;
        bool isModifier = false;
        for (const Modifier& modifier : kShellLinkModifiers) {
            if (SameText(token, modifier.name)) {
                flags |= modifier.flag;
                isModifier = true;
            }
        }
        if (isModifier) continue;
        uint16_t tokenKey = 0, tokenFlags = 0;
        if (ShellLinkKeyOf(token, &tokenKey, &tokenFlags)) {
            key = tokenKey;
            keyFlags = tokenFlags;
        }
    }
    if (key == 0 || flags == 0) return false;
    *virtualKey = key;
    *modifiers = flags | keyFlags;
    return true;
}

bool ParseSettings(const std::string& text, uint16_t* virtualKey, uint16_t* modifiers) {
    if (text.empty() || SameText(text, "None")) {
        *virtualKey = *modifiers = 0;
        return true;
    }
    // "Ctrl++" names the plus key.
    std::string rest = text, key;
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
    uint16_t flags = 0;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        bool known = false;
        for (const Modifier& modifier : kSettingsModifiers) {
            if (SameText(parts[i], modifier.name)) {
                flags |= modifier.flag;
                known = true;
            }
        }
        if (!known) return false;
    }
    const std::string& name = parts.back();
    for (int vk = 1; vk < 256; ++vk) {
        for (bool extended : {false, true}) {
            std::string keyName = DriverKeyName(static_cast<uint16_t>(vk), extended);
            if (!keyName.empty() && SameText(name, keyName.c_str())) {
                *virtualKey = static_cast<uint16_t>(vk);
                *modifiers = static_cast<uint16_t>(flags | (extended ? kHotKeyExtended : 0));
                return true;
            }
        }
    }
    return false;
}

}  // namespace

std::string HotKeyText(uint16_t virtualKey, uint16_t modifiers, HotKeyForm form) {
    if (virtualKey == 0 && modifiers == 0) return "None";
    std::string text;
    for (const Modifier& modifier : ModifiersOf(form)) {
        if (modifiers & modifier.flag) {
            text += modifier.name;
            text += '+';
        }
    }
    if (form == HotKeyForm::kShellLink) return text + ShellLinkKeyName(virtualKey, modifiers);
    return text + DriverKeyName(virtualKey, (modifiers & kHotKeyExtended) != 0);
}

bool ParseHotKeyText(const std::string& text, HotKeyForm form, uint16_t* virtualKey,
                     uint16_t* modifiers) {
    return form == HotKeyForm::kShellLink ? ParseShellLink(text, virtualKey, modifiers)
                                          : ParseSettings(text, virtualKey, modifiers);
}

}  // namespace kelpo
