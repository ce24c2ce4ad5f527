/*
 * Keeps one process-wide TrayIcon record and mirrors it onto the shell's notification area through
 * Shell_NotifyIconA. The image and tooltip setters always update the record, and they send
 * NIM_MODIFY only while the icon is added. AddTrayIcon sends everything stored in one NIM_ADD, so
 * an image must be set before it. Every shell call takes the same window and ID from BaseData,
 * which is how NIM_MODIFY and NIM_DELETE find the icon that NIM_ADD created.
 */
#include "host/widgets/tray_icon_win32.h"

#include <shellapi.h>

#include <cstring>

#include "host/data/safe_names.h"

namespace kelpo {
namespace {

constexpr UINT kTrayMessage = 0x87D3;

NOTIFYICONDATAA BaseData(const TrayIcon& tray) {
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = tray.window;
    data.uID = kTrayIconId;
    return data;
}

// Copies at most size - 1 bytes and always writes a terminating NUL, so size must be at least 1.
// For example, a 127-character tip fills the 128-byte szTip up to index 126 and puts the NUL at
// 127.
void CopyText(char* target, size_t size, const std::string& text) {
    size_t count = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(target, text.data(), count);
    target[count] = '\0';
}

}  // namespace

TrayIcon& TheTrayIcon() {
    static TrayIcon tray;
    return tray;
}

bool SetTrayIconImage(HICON icon) {
    if (!icon) return false;
    TrayIcon& tray = TheTrayIcon();
    HICON old = tray.icon;
    tray.icon = icon;
    if (tray.added) {
        NOTIFYICONDATAA data = BaseData(tray);
        data.uFlags = NIF_ICON;
        data.hIcon = icon;
        Shell_NotifyIconA(NIM_MODIFY, &data);
    }
    // The old icon is destroyed only after the shell has been given the new one, and it is never
    // destroyed when the same handle is set again.
    if (old && old != icon) DestroyIcon(old);
    return true;
}

bool SetTrayTip(const std::string& tip) {
    TrayIcon& tray = TheTrayIcon();
    tray.tip = tip.substr(0, kMaxTrayTip);
    if (!tray.added) return true;
    NOTIFYICONDATAA data = BaseData(tray);
    data.uFlags = NIF_TIP;
    CopyText(data.szTip, sizeof data.szTip, tray.tip);
    return Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
}

bool AddTrayIcon(HWND window) {
    TrayIcon& tray = TheTrayIcon();
    if (tray.added || !tray.icon || !window) return false;
    tray.window = window;
    NOTIFYICONDATAA data = BaseData(tray);
    data.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
    data.uCallbackMessage = kTrayMessage;
    data.hIcon = tray.icon;
    CopyText(data.szTip, sizeof data.szTip, tray.tip);
    tray.added = Shell_NotifyIconA(NIM_ADD, &data) != FALSE;
    return tray.added;
}

bool RemoveTrayIcon() {
    TrayIcon& tray = TheTrayIcon();
    if (!tray.added) return false;
    NOTIFYICONDATAA data = BaseData(tray);
    Shell_NotifyIconA(NIM_DELETE, &data);
    tray.added = false;
    return true;
}

bool ShowTrayBalloon() {
    TrayIcon& tray = TheTrayIcon();
    if (!tray.added) return false;
    NOTIFYICONDATAA data = BaseData(tray);
    data.uFlags = NIF_INFO;
    CopyText(data.szInfo, sizeof data.szInfo, tray.balloonText.substr(0, kMaxBalloonText));
    CopyText(data.szInfoTitle, sizeof data.szInfoTitle,
             tray.balloonTitle.substr(0, kMaxBalloonTitle));
    data.uTimeout = tray.balloonTimeout;
    static const DWORD kIcons[] = {NIIF_NONE, NIIF_INFO, NIIF_WARNING, NIIF_ERROR};
    // Kinds outside 0 to 3 fall back to index 0, NIIF_NONE; for example, a balloonIcon of 5 shows
    // no icon.
    data.dwInfoFlags =
        kIcons[tray.balloonIcon >= 0 && tray.balloonIcon <= 3 ? tray.balloonIcon : 0];
    return Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
}

int BalloonIconKind(const std::string& name) {
    if (SameNameIgnoringCase(name, "info")) return 1;
    if (SameNameIgnoringCase(name, "warning")) return 2;
    if (SameNameIgnoringCase(name, "error")) return 3;
    return 0;
}

}  // namespace kelpo
