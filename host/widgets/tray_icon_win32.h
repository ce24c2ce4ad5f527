// The tray icon: one per process, ID 128, notifying the main frame with
// message 0x87D3. The record keeps what the SysTray script object and the
// start-up set: the icon, the tooltip, the balloon and whether the host's
// own click handling (show/hide, the tray menu) answers the mouse.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace kelpo {

constexpr UINT kTrayIconId = 128;
constexpr size_t kMaxTrayTip = 127;
constexpr size_t kMaxBalloonText = 255;
constexpr size_t kMaxBalloonTitle = 63;

struct TrayIcon {
    HWND window = nullptr;  // the window the icon notifies, while added
    bool added = false;
    HICON icon = nullptr;  // owned
    std::string tip;
    std::string balloonText;
    std::string balloonTitle;
    uint32_t balloonTimeout = 0;
    int balloonIcon = 0;  // 0 none, 1 info, 2 warning, 3 error
    bool useDefaultHandler = true;
};

TrayIcon& TheTrayIcon();

// Replaces the icon (the record owns it from now on; an added icon shows
// the new one). A null icon changes nothing and answers false.
bool SetTrayIconImage(HICON icon);
bool SetTrayTip(const std::string& tip);
// NIM_ADD for `window` when not yet added and an icon is set.
bool AddTrayIcon(HWND window);
bool RemoveTrayIcon();
bool ShowTrayBalloon();

// "info" 1, "warning" 2, "error" 3 in any letter case, anything else 0.
int BalloonIconKind(const std::string& name);

}  // namespace kelpo
