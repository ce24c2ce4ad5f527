// What the main frame hands the Menu object: script menu commands (47000 to
// 56999), the state of script items before a menu opens, and the icons of
// script items, which the host draws itself.
#pragma once

#include <windows.h>

namespace kelpo {

// Calls Menu.onCommand with the item's name; false for an unknown ID.
bool RunMenuCommand(UINT id);
// Asks Menu.onUpdateItem for every script item of the menu.
void UpdateScriptMenu(HMENU menu);
// WM_MEASUREITEM and WM_DRAWITEM for script items with icons; false for
// other items.
bool MeasureMenuIcon(MEASUREITEMSTRUCT* item);
bool DrawMenuIcon(const DRAWITEMSTRUCT* item);

}  // namespace kelpo
