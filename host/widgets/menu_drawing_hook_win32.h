// The host-drawn parts of menus. A per-thread call-window-procedure hook
// watches every menu about to open (WM_INITMENUPOPUP, system menus
// included) on a window marked with the property "XPWndProp_MenuXP" and lets
// the menu layer mark the items it draws itself; the marked window then
// receives WM_MEASUREITEM and WM_DRAWITEM for them. Menus of other windows
// are left as the system draws them.
#pragma once

#include <windows.h>

namespace kelpo {

constexpr char kMenuDrawingProperty[] = "XPWndProp_MenuXP";

// Marks the items of `menu` that the host draws; set by the menu layer.
using MenuMarker = void (*)(HMENU menu);
void SetMenuMarker(MenuMarker marker);

// The hook is counted: every successful install needs one removal, and the
// last removal takes it off the thread. False when the system refuses it.
bool InstallMenuDrawingHook();
void RemoveMenuDrawingHook();
bool MenuDrawingHookInstalled();

// Gives `window` the property that asks for host-drawn menus.
void MarkWindowForMenuDrawing(HWND window);

}  // namespace kelpo
