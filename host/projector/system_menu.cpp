/*
 * Rebuilds the tail of a window's system menu from a bit word of context-menu flags, and sets the
 * grey state of the window commands. BuildSystemMenu first trims the menu back to `baseCount`
 * items, so calling it again replaces its items rather than stacking them. The player submenu
 * comes from a menu resource loaded on each call and deep-copied by CopyPopup, so the resource can
 * be destroyed at the end. The other items are plain strings with fixed command IDs.
 */
#include "host/projector/system_menu.h"

#include <string>

namespace kelpo {

namespace {

// Bits of the context-menu word. kMenuLocked suppresses every added item, even when other bits are
// set.
constexpr uint32_t kMenuConfigure = 1;
constexpr uint32_t kMenuLocked = 2;
constexpr uint32_t kMenuPlayer = 16;
constexpr uint32_t kMenuAbout = 256;
constexpr uint32_t kMenuHelp = 4096;
constexpr UINT kAboutCommandId = 32780;

// The buffer starts empty, so an item with no text or a failed call gives an empty string; longer
// text is cut to 255 characters.
std::string ItemText(HMENU menu, int index) {
    char text[256] = "";
    GetMenuStringA(menu, static_cast<UINT>(index), text, sizeof text, MF_BYPOSITION);
    return text;
}

}  // namespace

// A deep copy of a popup menu: the system menu must own its items.
HMENU CopyPopup(HMENU source, int depth) {
    HMENU copy = CreatePopupMenu();
    // Past a nesting depth of 8 the copy is returned empty, which bounds the recursion.
    if (!copy || depth > 8) return copy;
    const int count = GetMenuItemCount(source);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOA item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
        // Items whose info can't be read are skipped, so the copy may have fewer items than the
        // source.
        if (!GetMenuItemInfoA(source, static_cast<UINT>(i), TRUE, &item)) continue;
        std::string text = ItemText(source, i);
        if (item.fType & MFT_SEPARATOR) {
            AppendMenuA(copy, MF_SEPARATOR, 0, nullptr);
        } else if (item.hSubMenu) {
            // The submenu is copied recursively one level deeper and is owned by `copy` once
            // appended.
            AppendMenuA(copy, MF_POPUP | MF_STRING,
                        reinterpret_cast<UINT_PTR>(CopyPopup(item.hSubMenu, depth + 1)),
                        text.c_str());
        } else {
            // Of the item's state only the grey state is carried over.
            AppendMenuA(copy, MF_STRING | (item.fState & MFS_GRAYED ? MF_GRAYED : 0), item.wID,
                        text.c_str());
        }
    }
    return copy;
}

void BuildSystemMenu(HWND frame, int baseCount, uint32_t contextMenu) {
    HMENU menu = GetSystemMenu(frame, FALSE);
    if (!menu) return;
    // Deletes from the end down to `baseCount`. For example, 9 items with a `baseCount` of 7
    // removes position 8, then position 7.
    for (int count = GetMenuItemCount(menu); count > baseCount; --count)
        DeleteMenu(menu, static_cast<UINT>(count - 1), MF_BYPOSITION);
    const uint32_t items = contextMenu & (kMenuConfigure | kMenuPlayer | kMenuAbout | kMenuHelp);
    if ((contextMenu & kMenuLocked) || items == 0) return;
    HMENU resource = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kSystemMenuResource));
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    bool added = false;
    if ((items & kMenuPlayer) && resource) {
        if (HMENU player = GetSubMenu(resource, 0)) {
            AppendMenuA(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(CopyPopup(player)),
                        ItemText(resource, 0).c_str());
            added = true;
        }
    }
    if (items & kMenuConfigure) {
        AppendMenuA(menu, MF_STRING, kConfigCommand, "Config...");
        added = true;
    }
    if (items & kMenuHelp) {
        AppendMenuA(menu, MF_STRING, kHelpCommand, "Help");
        added = true;
    }
    if (items & kMenuAbout) {
        if (added) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_STRING, kAboutCommandId, "About...");
    }
    // The player submenu was deep-copied, so the loaded resource can go.
    if (resource) DestroyMenu(resource);
}

void GreyWindowCommands(HMENU menu, HWND frame, const AppearanceSettings& appearance) {
    auto enable = [menu](UINT command, bool on) {
        EnableMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    };
    const bool popup = (appearance.borderStyle & kBorderNone) != 0;
    // Restore is enabled only while the window is maximized.
    enable(SC_RESTORE, IsZoomed(frame) != 0);
    enable(SC_SIZE, (appearance.borderStyle & kBorderResizable) != 0);
    // Maximize needs the icon flag and a border style without kBorderNone.
    enable(SC_MAXIMIZE, (appearance.borderIcons & kIconMaximize) && !popup);
    enable(SC_MINIMIZE, (appearance.borderIcons & kIconMinimize) != 0);
}

}  // namespace kelpo
