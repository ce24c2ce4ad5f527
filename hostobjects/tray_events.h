// Tray notifications for the scripts: the main frame hands the mouse
// message of a notification to the handler the SysTray object holds for it.
#pragma once

#include <windows.h>

namespace kelpo {

// Calls onMouseMove, onLClicked, onRClicked, onLDblClicked or onRDblClicked
// for WM_MOUSEMOVE, WM_LBUTTONUP, WM_RBUTTONUP, WM_LBUTTONDBLCLK or
// WM_RBUTTONDBLCLK; false when no handler ran.
bool RunTrayHandler(UINT mouseMessage);

}  // namespace kelpo
