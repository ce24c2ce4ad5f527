/*
 * A WH_CALLWNDPROC hook on the calling thread sees each message sent to that thread's windows
 * before their procedures do. When it sees WM_INITMENUPOPUP sent to a window that carries
 * kMenuDrawingProperty, it passes the menu to the marker set by SetMenuMarker. Without a marker,
 * every message goes straight to the next hook.
 */
#include "host/widgets/menu_drawing_hook_win32.h"

namespace kelpo {
namespace {

// The GUI thread is the only one with windows, so one hook and one count
// serve the process.
HHOOK gHook = nullptr;
// The number of successful installs; it stays 0 when SetWindowsHookExA fails.
int gInstalls = 0;
MenuMarker gMarker = nullptr;

LRESULT CALLBACK WatchMessages(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && gMarker) {
        const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (sent && sent->message == WM_INITMENUPOPUP && GetPropA(sent->hwnd, kMenuDrawingProperty))
            gMarker(reinterpret_cast<HMENU>(sent->wParam));
    }
    return CallNextHookEx(gHook, code, wParam, lParam);
}

}  // namespace

void SetMenuMarker(MenuMarker marker) { gMarker = marker; }

bool InstallMenuDrawingHook() {
    if (gInstalls == 0) {
        gHook = SetWindowsHookExA(WH_CALLWNDPROC, WatchMessages, nullptr, GetCurrentThreadId());
        if (!gHook) return false;
    }
    ++gInstalls;
    return true;
}

void RemoveMenuDrawingHook() {
    // A removal with the count already at zero is ignored.
    if (gInstalls == 0 || --gInstalls > 0) return;
    UnhookWindowsHookEx(gHook);
    gHook = nullptr;
}

bool MenuDrawingHookInstalled() { return gHook != nullptr; }

void MarkWindowForMenuDrawing(HWND window) {
    // Only a non-null value matters, because the hook tests whether GetPropA returns anything.
    SetPropA(window, kMenuDrawingProperty, reinterpret_cast<HANDLE>(1));
}

}  // namespace kelpo
