#include "host/widgets/interaction_locks_win32.h"

#include <windows.h>

namespace kelpo {
namespace {

uint32_t gLockMask = 0;

// Windows 9x: the high bit of the version word.
bool IsWindows9x() { return (GetVersion() & 0x80000000u) != 0; }

// The display counter goes down until the cursor is hidden, or up until it
// shows; bounded, so a counter held elsewhere cannot keep the loop going.
void ShowCursorUntil(bool visible) {
    for (int i = 0; i < 64; ++i) {
        int count = ShowCursor(visible ? TRUE : FALSE);
        if (visible ? count >= 0 : count < 0) return;
    }
}

}  // namespace

uint32_t ApplyInteractionLocks(uint32_t lockFlags) {
    uint32_t mask = 0;
    if (lockFlags & kLockCursor) {
        ShowCursorUntil(false);
        mask |= kLockCursor;
    }
    if (!IsWindows9x()) return mask;
    if (lockFlags & kLockAltTab) {
        BOOL old = FALSE;
        SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, &old, 0);
        if (HWND taskbar = FindWindowA("Shell_traywnd", nullptr)) EnableWindow(taskbar, FALSE);
        mask |= kLockAltTab;
    }
    if (lockFlags & kLockScreenSaver) {
        BOOL active = FALSE;
        SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
        if (active) {
            SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0);
            mask |= kLockScreenSaver;
        }
    }
    return mask;
}

void UndoInteractionLocks(uint32_t mask) {
    if (mask & kLockCursor) ShowCursorUntil(true);
    if (mask & kLockAltTab) {
        BOOL old = FALSE;
        SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, &old, 0);
        if (HWND taskbar = FindWindowA("Shell_traywnd", nullptr)) EnableWindow(taskbar, TRUE);
    }
    if (mask & kLockScreenSaver) SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0);
}

void ReapplyInteractionLocks(uint32_t lockFlags) {
    UndoInteractionLocks(gLockMask);
    gLockMask = ApplyInteractionLocks(lockFlags);
}

void UndoAllInteractionLocks() {
    UndoInteractionLocks(gLockMask);
    gLockMask = 0;
}

}  // namespace kelpo
