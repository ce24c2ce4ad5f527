/*
 * Handles the tray icon's mouse messages for the main window. A left double-click toggles the
 * window. A right-button release builds a fresh popup menu, shows it at the cursor with
 * TrackPopupMenu returning the chosen command, then destroys it and routes the command: Close
 * becomes WM_CLOSE, player commands go to the player window, the toggle item goes to
 * ToggleMainWindow, and anything else goes to the frame as a system command.
 */
#include "host/projector/tray_menu.h"

#include <string>

#include "host/projector/shockwave_flash.h"
#include "host/projector/system_menu.h"

namespace kelpo {
namespace {

// The same context-menu bits as the system menu; there is no locked bit here, so the tray menu
// always has its toggle and Close items.
constexpr uint32_t kMenuConfigure = 1;
constexpr uint32_t kMenuPlayer = 16;
constexpr uint32_t kMenuAbout = 256;
constexpr uint32_t kMenuHelp = 4096;
constexpr UINT kCloseCommand = 8;
constexpr UINT kAboutCommand = 32780;

HMENU BuildTrayMenu(HWND frame, uint32_t contextMenu) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return nullptr;
    char caption[256] = "";
    GetWindowTextA(frame, caption, sizeof caption);
    // The verb follows the window state. For example, a visible, unminimized window captioned
    // "Movie" gets "Hide Movie".
    const char* verb = !IsWindowVisible(frame) ? "Show " : IsIconic(frame) ? "Restore " : "Hide ";
    AppendMenuA(menu, MF_STRING, kTrayToggleCommand, (std::string(verb) + caption).c_str());
    // The first item, the toggle, is shown bold as the default.
    SetMenuDefaultItem(menu, 0, TRUE);
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    HMENU resource = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kSystemMenuResource));
    bool player = false;
    if ((contextMenu & kMenuPlayer) && resource) {
        if (HMENU submenu = GetSubMenu(resource, 0)) {
            char text[256] = "";
            GetMenuStringA(resource, 0, text, sizeof text, MF_BYPOSITION);
            AppendMenuA(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(CopyPopup(submenu)),
                        text);
            player = true;
        }
    }
    if (contextMenu & kMenuConfigure) AppendMenuA(menu, MF_STRING, kConfigCommand, "Config...");
    if (contextMenu & kMenuHelp) AppendMenuA(menu, MF_STRING, kHelpCommand, "Help");
    if (contextMenu & kMenuAbout) {
        if (player) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_STRING, kAboutCommand, "About...");
    }
    // The separator before Close appears only when the player submenu was added.
    if (player) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, kCloseCommand, "&Close");
    if (resource) DestroyMenu(resource);
    return menu;
}

}  // namespace

void ToggleMainWindow(HWND frame) {
    if (!IsWindowVisible(frame)) {
        ShowWindow(frame, SW_SHOW);
        // Showing and then restoring brings back, at normal size, a window that was hidden while
        // minimized.
        ShowWindow(frame, SW_RESTORE);
        SetForegroundWindow(frame);
    } else if (IsIconic(frame)) {
        ShowWindow(frame, SW_RESTORE);
    } else {
        // Minimizing before hiding means a later SW_RESTORE brings the window back from the
        // minimized state.
        ShowWindow(frame, SW_MINIMIZE);
        ShowWindow(frame, SW_HIDE);
    }
}

void HandleTrayMouse(HWND frame, HWND player, UINT mouseMessage, uint32_t contextMenu) {
    if (mouseMessage == WM_LBUTTONDBLCLK) {
        ToggleMainWindow(frame);
        return;
    }
    if (mouseMessage != WM_RBUTTONUP) return;
    HMENU menu = BuildTrayMenu(frame, contextMenu);
    if (!menu) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    // The frame is brought to the foreground first and sent WM_NULL afterwards, so the tray popup
    // closes when the user clicks elsewhere.
    SetForegroundWindow(frame);
    UINT command =
        static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                         cursor.x, cursor.y, 0, frame, nullptr));
    PostMessageA(frame, WM_NULL, 0, 0);
    DestroyMenu(menu);
    // With TPM_RETURNCMD, a dismissed menu returns 0.
    if (command == 0) return;
    if (command == kCloseCommand) {
        SendMessageA(frame, WM_CLOSE, 0, 0);
    } else if (player_menu::IsPlayerCommand(command) && player) {
        SendMessageA(player, WM_COMMAND, command, 0);
    } else if (command == kTrayToggleCommand) {
        ToggleMainWindow(frame);
    } else {
        SendMessageA(frame, WM_SYSCOMMAND, command, 0);
    }
}

}  // namespace kelpo
