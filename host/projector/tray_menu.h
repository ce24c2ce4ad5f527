// The host's own answer to the tray icon's mouse: a left double-click shows
// or hides the main window, a right click opens the tray menu.
#pragma once

#include <windows.h>

#include <cstdint>

namespace kelpo {

constexpr UINT kTrayToggleCommand = 32784;

void HandleTrayMouse(HWND frame, HWND player, UINT mouseMessage, uint32_t contextMenu);
// Shows and restores a hidden window, minimizes and hides a visible one,
// restores a minimized one.
void ToggleMainWindow(HWND frame);

}  // namespace kelpo
