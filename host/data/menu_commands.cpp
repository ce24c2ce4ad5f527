/*
 * Gives out command IDs for script menu items and reads the accelerator text in their captions.
 * AllocateMenuCommand records each new ID with its name in a MenuCommandMap, and MenuCommandName
 * looks that name up again by ID. An ID already present in the map is never given out again.
 * ParseMenuShortcut splits the text after a caption's tab at each plus, turns the leading pieces
 * into accelerator flags and hands the last piece to KeyOf for its virtual key.
 */
#include "host/data/menu_commands.h"

#include <cctype>
#include <vector>

namespace kelpo {
namespace {

// The step equals the modulus, so each name's chain stays within one residue class: names whose
// hashes differ modulo 191 never compete for the same hashed ID.
constexpr uint32_t kHashStep = 191;
constexpr uint32_t kLastHashedCommand = 53998;
constexpr uint32_t kFirstSearchedCommand = 54000;

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Win32 virtual keys by name.
struct NamedKey {
    const char* name;
    uint16_t key;
};
const NamedKey kNamedKeys[] = {
    {"backspace", 0x08}, {"bksp", 0x08},     {"tab", 0x09},   {"enter", 0x0D}, {"return", 0x0D},
    {"esc", 0x1B},       {"escape", 0x1B},   {"space", 0x20}, {"pgup", 0x21},  {"pageup", 0x21},
    {"pgdn", 0x22},      {"pagedown", 0x22}, {"end", 0x23},   {"home", 0x24},  {"left", 0x25},
    {"up", 0x26},        {"right", 0x27},    {"down", 0x28},  {"ins", 0x2D},   {"insert", 0x2D},
    {"del", 0x2E},       {"delete", 0x2E},
};

// A single letter or digit maps to its upper-case code: "o" gives 0x4F. A two- or three-character
// name starting with f must be F1 to F24, so "F5" gives 0x70 + 4 = 0x74, while "F0" and "fx" fail
// without reaching the table. Any other name is looked up in lower case.
bool KeyOf(const std::string& name, uint16_t& key) {
    if (name.size() == 1) {
        unsigned char c =
            static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[0])));
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            key = c;
            return true;
        }
        return false;
    }
    const std::string lower = Lower(name);
    if (lower.size() >= 2 && lower[0] == 'f' && lower.size() <= 3) {
        int number = 0;
        for (size_t i = 1; i < lower.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(lower[i]))) return false;
            number = number * 10 + (lower[i] - '0');
        }
        if (number < 1 || number > 24) return false;
        key = static_cast<uint16_t>(0x70 + number - 1);
        return true;
    }
    for (const NamedKey& named : kNamedKeys) {
        if (lower == named.name) {
            key = named.key;
            return true;
        }
    }
    return false;
}

}  // namespace

// Each byte is taken unsigned, so names with non-ASCII bytes hash the same whatever the signedness
// of char; the empty name hashes to 0.
uint32_t MenuNameHash(const std::string& name) {
    uint32_t h = 0;
    for (unsigned char c : name) h = (h >> 7) ^ (h >> 16) ^ c ^ (h << 5);
    return h;
}

MenuCommandMap& TheMenuCommands() {
    static MenuCommandMap map;
    return map;
}

uint32_t AllocateMenuCommand(MenuCommandMap& map, const std::string& name) {
    // For example, with a hash of 5 modulo 191 the candidates are 47005, 47196, 47387 and so on,
    // while each is taken and still at most 53998.
    uint32_t id = kFirstMenuCommand + MenuNameHash(name) % kHashStep;
    while (id <= kLastHashedCommand && map.names.count(id)) id += kHashStep;
    // After the chain, the lowest free ID from 54000 is taken; 0 is returned, with the map
    // unchanged, only when 54000 to 56999 are all in use.
    if (id > kLastHashedCommand) {
        id = kFirstSearchedCommand;
        while (id <= kLastMenuCommand && map.names.count(id)) ++id;
        if (id > kLastMenuCommand) return 0;
    }
    map.names[id] = name;
    return id;
}

// The pointer refers into the map; std::map does not move its elements when others are inserted.
const std::string* MenuCommandName(const MenuCommandMap& map, uint32_t id) {
    auto found = map.names.find(id);
    return found != map.names.end() ? &found->second : nullptr;
}

bool ParseMenuShortcut(const std::string& caption, MenuShortcut& shortcut) {
    size_t tab = caption.find('\t');
    if (tab == std::string::npos) return false;
    // "Ctrl+Shift+F5" splits into "Ctrl", "Shift" and "F5", giving flags 1|8|4 = 13 and key 0x74.
    std::string text = caption.substr(tab + 1);
    std::vector<std::string> parts;
    size_t start = 0;
    // A trailing "++" names the plus key, which has no portable virtual key:
    // such shortcuts are refused like any other unknown key.
    for (size_t plus; (plus = text.find('+', start)) != std::string::npos; start = plus + 1)
        parts.push_back(text.substr(start, plus - start));
    // The last piece is kept even when empty, so a text that ends in "+" or is empty gives KeyOf
    // an empty name, which it refuses.
    parts.push_back(text.substr(start));
    uint8_t flags = 1;  // FVIRTKEY
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string modifier = Lower(parts[i]);
        if (modifier == "ctrl" || modifier == "control") {
            flags |= 8;
        } else if (modifier == "alt") {
            flags |= 16;
        } else if (modifier == "shift") {
            flags |= 4;
        } else {
            // An unknown modifier refuses the whole shortcut; it is not skipped.
            return false;
        }
    }
    uint16_t key = 0;
    if (!KeyOf(parts.back(), key)) return false;
    // The shortcut is written only on success; on false it keeps what it held.
    shortcut.key = key;
    shortcut.flags = flags;
    return true;
}

}  // namespace kelpo
