// Script menu commands: the process-wide map from command IDs (47000 to
// 56999) to item names, and the shortcut texts that captions carry after a
// tab. A name's first candidate ID comes from a hash of its bytes; taken
// candidates step by 191 up to 53998, then the search goes upward from
// 54000. The same name added twice gets two IDs.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace kelpo {

constexpr uint32_t kFirstMenuCommand = 47000;
constexpr uint32_t kLastMenuCommand = 56999;

uint32_t MenuNameHash(const std::string& name);

struct MenuCommandMap {
    std::map<uint32_t, std::string> names;
};

MenuCommandMap& TheMenuCommands();

// The new command's ID, or 0 when the range is exhausted.
uint32_t AllocateMenuCommand(MenuCommandMap& map, const std::string& name);
// The item name of a command; null for an ID that was never given out.
const std::string* MenuCommandName(const MenuCommandMap& map, uint32_t id);

// An accelerator: the virtual key and its modifiers (Win32 FCONTROL 8,
// FALT 16, FSHIFT 4; FVIRTKEY 1 always set).
struct MenuShortcut {
    uint16_t key = 0;
    uint8_t flags = 0;
};
// The shortcut of a caption's text after its tab ("Ctrl+O", "Shift+F5",
// "Alt+Del"); false when the caption has none or names no known key.
bool ParseMenuShortcut(const std::string& caption, MenuShortcut& shortcut);

}  // namespace kelpo
