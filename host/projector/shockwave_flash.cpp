// The player wrapper: providing and creating the control, loading movies,
// the player menu, and the input filter.
#include "host/projector/shockwave_flash.h"

#include "host/widgets/drop_target_win32.h"

#include <windowsx.h>

#include <vector>

#include "host/data/failure_report.h"
#include "host/data/host_events.h"
#include "host/data/host_exceptions.h"
#include "host/projector/player_dispatch.h"
#include "host/data/project_data.h"
#include "host/data/resources_win32.h"
#include "host/data/support_files_win32.h"
#include "host/data/window_messages.h"
#include "platform/files.h"

namespace kelpo {

namespace {

// The class ID used both to create the installed control and to find, through the registry key
// below, the file it is registered from.
const CLSID kShockwaveFlashClass = {
    0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const char kShockwaveFlashKey[] = "CLSID\\{D27CDB6E-AE6D-11CF-96B8-444553540000}\\InprocServer32";

// The zoom steps taken through the player menu, shared by every wrapper.
int zoomCounter = 0;

// The installed control's file version is at least 7.0.32.0.
bool InstalledPlayerIsRecent() {
    // RegQueryValueA takes the buffer size in bytes, terminator included; an unregistered control
    // or a failed read counts as not recent, so ProvidePlayer goes on to the private copy.
    char path[MAX_PATH] = "";
    LONG size = sizeof path;
    if (RegQueryValueA(HKEY_CLASSES_ROOT, kShockwaveFlashKey, path, &size) != ERROR_SUCCESS)
        return false;
    uint32_t version = 0, build = 0;
    if (!ReadFileVersion(path, version, build)) return false;
    // A higher version word passes whatever the build word holds; only an equal version word needs
    // the build word to reach the threshold as well.
    return version > 0x00070000 || (version == 0x00070000 && build >= 0x00200000);
}

std::string SystemFolder() {
    char folder[MAX_PATH] = "";
    UINT length = GetSystemDirectoryA(folder, sizeof folder);
    // GetSystemDirectoryA returns the length without the terminator, 0 on failure, or the needed
    // size when the buffer is too small; in the last two cases the folder part is empty and only
    // the separator is returned.
    return std::string(folder, length < sizeof folder ? length : 0) + "\\";
}

// Writes the private player copy and its support DLLs; the player's path or "".
std::string SupplyPrivatePlayer() {
    // "flash.ocx" is appended to this folder directly, so the folder must already end in a
    // separator for the file to land inside it.
    const std::string& folder = TheProject().instanceFolder;
    std::vector<uint8_t> player;
    try {
        // A missing or unreadable resource throws; the handler turns that into "", which makes
        // CreatePlayer create the control by its class ID instead.
        player = LoadPackedResource("QANTOR", "FP");
    } catch (const CTopBaseException&) {
        return std::string();
    }
    // The calls short-circuit: the first one that fails skips the rest and returns "", so no
    // private player is written.
    if (!ProvideSupportFile(1, "MSVCRT.DLL", folder) ||
        !UpdateSystemDll(2, "OLEAUT32.DLL", 2, 20) ||
        !ProvideSupportFile(3, "URLMON.DLL", SystemFolder()) ||
        !ProvideSupportFile(4, "WININET.DLL", SystemFolder()))
        return std::string();
    // The support DLLs beside the player must be found when it loads.
    char path[32768] = "";
    DWORD length = GetEnvironmentVariableA("PATH", path, sizeof path);
    std::string newPath = std::string(path, length < sizeof path ? length : 0) + ";" + folder;
    // The instance folder goes after the existing PATH entries, so a same-named DLL found earlier
    // on the PATH still wins.
    SetEnvironmentVariableA("PATH", newPath.c_str());
    std::string file = folder + "flash.ocx";
    // An existing flash.ocx is reused as it is, without comparing its contents; only a missing
    // file is written, and a failed write returns "".
    if (!FileExists(file) && !WriteWholeFile(file, player.data(), player.size()))
        return std::string();
    return file;
}

// The high bit of GetKeyState is set while the key is down, as the thread's key state stood when
// the message being handled was queued.
bool KeyHeld(int key) { return (GetKeyState(key) & 0x8000) != 0; }

}  // namespace

// ShowContextMenu sends the IDs listed here to the player wrapper and passes every other ID to the
// main window as a system command.
bool player_menu::IsPlayerCommand(UINT id) {
    switch (id) {
        case kRewind:
        case kZoomOut:
        case kShowAll:
        case kLow:
        case kMedium:
        case kHigh:
        case kPlay:
        case kForward:
        case kBack:
        case kZoomIn:
        case kLoop:
        case kAbout:
        case k100Percent: return true;
        default: return false;
    }
}

// The range entry covers every ID from kRewind to kZoomIn, including IDs that are no player
// command; ExecutePlayerCommand's default case ignores those.
const framework::MessageEntry CShockwaveFlash::kEntries[] = {
    framework::OnMessage(WM_INITMENUPOPUP, &CShockwaveFlash::OnInitMenuPopup),
    framework::OnMessage(WM_SETCURSOR, &CShockwaveFlash::OnSetCursor),
    framework::OnMessage(kTransparentModeMessage, &CShockwaveFlash::OnTransparentMode),
    framework::OnMessage(WM_PAINT, &CShockwaveFlash::OnPaint),
    framework::OnCommandRange(player_menu::kRewind, player_menu::kZoomIn,
                              &CShockwaveFlash::OnPlayerCommand),
    framework::OnCommand(player_menu::kLoop, &CShockwaveFlash::OnPlayerCommand),
    framework::OnCommand(player_menu::k100Percent, &CShockwaveFlash::OnPlayerCommand),
};
const framework::MessageMap CShockwaveFlash::kMap = framework::MakeMessageMap(nullptr, kEntries);

const framework::MessageMap* CShockwaveFlash::GetMessageMap() const { return &kMap; }

// Preference order: a path from the getFlashPlayer host event, then the installed control if it
// can be created and is recent enough (""), and otherwise the private copy.
std::string CShockwaveFlash::ProvidePlayer() {
    std::string path;
    // A handler that returns false falls through to the checks below.
    if (TheHostEvents().getFlashPlayer && TheHostEvents().getFlashPlayer(path)) return path;
    IDispatch* installed = nullptr;
    if (SUCCEEDED(CoCreateInstance(kShockwaveFlashClass, nullptr, CLSCTX_ALL, IID_IDispatch,
                                   reinterpret_cast<void**>(&installed)))) {
        // The created instance is only a probe of whether the control is installed and is released
        // at once.
        installed->Release();
        if (InstalledPlayerIsRecent()) return std::string();
    }
    // SupplyPrivatePlayer also returns "" on failure, so the caller then tries the installed
    // control after all.
    return SupplyPrivatePlayer();
}

HRESULT CShockwaveFlash::CreatePlayer(HWND parent, const std::string& path, const RECT& rect) {
    HRESULT hr = path.empty()
                     ? host_.CreateFromClsid(parent, kShockwaveFlashClass, rect, kPlayerControlId)
                     : host_.CreateFromFile(parent, path.c_str(), kShockwaveFlashClass, rect,
                                            kPlayerControlId);
    if (FAILED(hr)) return hr;
    if (HWND window = host_.ControlWindow()) {
        // The control window is made a visible child and subclassed, so its messages pass through
        // this wrapper's message map and the DefaultProc input filter.
        SetWindowLongPtrA(window, GWL_STYLE,
                          GetWindowLongPtrA(window, GWL_STYLE) | WS_CHILD | WS_VISIBLE);
        Subclass(window);
    }
    // Transparent and layered windows draw the control through its view.
    uint32_t shape = TheProject().settings.appearance.windowShape;
    windowless_ = shape == kShapeTransparentBackground || shape == 3;
    return S_OK;
}

HRESULT CShockwaveFlash::ConnectFSCommand(framework::EventHandler handler, void* user) {
    static const IID kShockwaveFlashEvents = {
        0xD27CDB6D, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
    return host_.ConnectEvents(kShockwaveFlashEvents, handler, user);
}

bool CShockwaveFlash::PlayMovie(const std::string& path, bool autoPlay) {
    IDispatch* player = Player();
    if (!player) return false;
    // A failure to set Playing is not checked; only a refused Movie returns false, and in that
    // case movie_ and movieLoaded are left untouched.
    PutPlayerBool(player, player_id::kPlaying, autoPlay);
    if (FAILED(PutPlayerText(player, player_id::kMovie, path))) return false;
    ReadMovieInfoFromFile(path, movie_);  // unreadable information leaves 0 by 0
    if (TheHostEvents().movieLoaded) TheHostEvents().movieLoaded(path);
    return true;
}

void CShockwaveFlash::StopPlayer() {
    // The TransparentWindow is given *this when it is created, so it is destroyed before the
    // subclass and the control go away; the final call deletes the owned clip region.
    transparent_.reset();
    if (Handle()) Unsubclass();
    host_.Close();
    SetClipRegion(nullptr);
}

void CShockwaveFlash::SetClipRegion(HRGN region) {
    // The wrapper owns at most one region: the old one is deleted before the new one is taken.
    if (clip_) DeleteObject(clip_);
    clip_ = region;
}

void CShockwaveFlash::UpdatePlayerMenu(HMENU menu) {
    IDispatch* player = Player();
    if (!player || !menu) return;
    auto check = [&](UINT id, bool on) {
        CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    };
    // Zoom Out is greyed while the shared counter stands at 0, so a zoom made through one wrapper
    // changes the menu of every other wrapper.
    EnableMenuItem(menu, player_menu::kZoomOut,
                   MF_BYCOMMAND | (zoomCounter == 0 ? MF_GRAYED : MF_ENABLED));
    // The -1 default for a failed read leaves both scale items unchecked.
    long scale = GetPlayerLong(player, player_id::kScaleMode, -1);
    check(player_menu::k100Percent, scale == 3);
    check(player_menu::kShowAll, scale == 0);
    std::string quality = GetPlayerText(player, player_id::kQuality2);
    check(player_menu::kLow, quality == "Low");
    check(player_menu::kMedium, quality == "Medium");
    check(player_menu::kHigh, quality == "High");
    // Play is checked only while the movie plays and a movie path is set.
    check(player_menu::kPlay, GetPlayerBool(player, player_id::kPlaying) &&
                                  !GetPlayerText(player, player_id::kMovie).empty());
    check(player_menu::kLoop, GetPlayerBool(player, player_id::kLoop));
}

void CShockwaveFlash::ExecutePlayerCommand(UINT id) {
    IDispatch* player = Player();
    if (!player) return;
    // The running counter is passed, not a single step: two Zoom Ins call Zoom with 1 and then 2,
    // and a Zoom Out after them calls it with 1.
    auto zoom = [&](int steps) {
        VARIANT argument;
        VariantInit(&argument);
        argument.vt = VT_I4;
        argument.lVal = steps;
        CallPlayerMethod(player, player_id::kZoom, &argument, 1, nullptr);
    };
    auto quality = [&](const char* value) {
        // The quality is written only when it differs from the current value.
        if (GetPlayerText(player, player_id::kQuality2) != value)
            PutPlayerText(player, player_id::kQuality2, value);
    };
    switch (id) {
        case player_menu::kZoomIn: zoom(++zoomCounter); break;
        case player_menu::kZoomOut: zoom(--zoomCounter); break;
        case player_menu::k100Percent: PutPlayerLong(player, player_id::kScaleMode, 3); break;
        case player_menu::kShowAll: PutPlayerLong(player, player_id::kScaleMode, 0); break;
        case player_menu::kLow: quality("Low"); break;
        case player_menu::kMedium: quality("Medium"); break;
        case player_menu::kHigh: quality("High"); break;
        case player_menu::kPlay:
            // Play acts as a toggle: it calls Stop while the movie plays and Play otherwise.
            CallPlayerMethod(
                player,
                GetPlayerBool(player, player_id::kPlaying) ? player_id::kStop : player_id::kPlay,
                nullptr, 0, nullptr);
            break;
        case player_menu::kLoop:
            PutPlayerBool(player, player_id::kLoop, !GetPlayerBool(player, player_id::kLoop));
            break;
        case player_menu::kRewind:
            CallPlayerMethod(player, player_id::kRewind, nullptr, 0, nullptr);
            break;
        case player_menu::kForward:
            CallPlayerMethod(player, player_id::kForward, nullptr, 0, nullptr);
            break;
        case player_menu::kBack:
            CallPlayerMethod(player, player_id::kBack, nullptr, 0, nullptr);
            break;
        default: break;
    }
}

void CShockwaveFlash::OnPlayerCommand(UINT id) {
    if (id == player_menu::kAbout) {
        // This goes to the base window's DefaultProc directly and skips this class's input filter.
        Window::DefaultProc(WM_COMMAND, id, 0);  // the control's own handling
        return;
    }
    ExecutePlayerCommand(id);
}

LRESULT CShockwaveFlash::OnInitMenuPopup(WPARAM wParam, LPARAM lParam) {
    // lParam is ignored, so ShowContextMenu can send this message itself to prepare the system
    // menu.
    UpdatePlayerMenu(reinterpret_cast<HMENU>(wParam));
    return 0;
}

// wParam 0 destroys the transparent window; any other value creates one over the root window only
// if none exists and this window has a handle, so repeated requests to turn it on do nothing.
LRESULT CShockwaveFlash::OnTransparentMode(WPARAM wParam, LPARAM) {
    if (!wParam) {
        transparent_.reset();
    } else if (!transparent_ && Handle()) {
        transparent_ = std::make_unique<TransparentWindow>(GetAncestor(Handle(), GA_ROOT), *this);
    }
    return 0;
}

LRESULT CShockwaveFlash::OnPaint(WPARAM wParam, LPARAM lParam) {
    if (!transparent_) return Window::DefaultProc(WM_PAINT, wParam, lParam);
    // The window is validated before painting so that WM_PAINT is not sent again while the
    // transparent rendering runs.
    ValidateRect(Handle(), nullptr);
    // This guards against a paint started from inside Paint.
    if (transparent_->Painting()) return 0;  // asked for by the movie during a paint
    transparent_->Paint();
    // What the two renderings invalidated is painted already.
    ValidateRect(Handle(), nullptr);
    return 0;
}

LRESULT CShockwaveFlash::OnSetCursor(WPARAM wParam, LPARAM lParam) {
    // The custom cursor is used only over the client area, so the default cursors still show on
    // borders and the caption.
    if (cursor_ && LOWORD(lParam) == HTCLIENT) {
        ::SetCursor(cursor_);
        return TRUE;
    }
    return Window::DefaultProc(WM_SETCURSOR, wParam, lParam);
}

// Input reaches the control only through the interaction filter.

LRESULT CShockwaveFlash::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Returning 0 without calling the control swallows the message.
    if (!FilterInput(message, wParam, lParam)) return 0;
    return Window::DefaultProc(message, wParam, lParam);
}

bool CShockwaveFlash::FilterInput(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEMOVE: return FilterLeftButton(message, wParam, lParam);
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK: return FilterRightButton(message, lParam);
        case WM_KEYUP:
        // Key releases are checked for exit keys first and then filtered like any other key, so
        // the exit keys still work while keys are withheld from the control.
        case WM_SYSKEYUP: CheckExitKeys(message, wParam); [[fallthrough]];
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_CHAR:
        // Flag 16 in keyPress withholds every keyboard message from the control.
        case WM_SYSCHAR: return !(TheProject().settings.interaction.keyPress & 16);
        default: return true;
    }
}

bool CShockwaveFlash::FilterLeftButton(UINT message, WPARAM wParam, LPARAM lParam) {
    uint32_t mode = TheProject().settings.interaction.lBtnClk;
    HWND main = GetAncestor(Handle(), GA_ROOT);
    // In mode 2 only moves and left-button releases reach the control; presses and double-clicks
    // are swallowed.
    if (mode == 2) return message == WM_MOUSEMOVE || message == WM_LBUTTONUP;
    if (mode != 1) {
        // Send mode. A press that passed and then moves with the button held
        // is where dragging files out of the movie starts (the DragDrop
        // settings object hooks in here).
        if (message == WM_LBUTTONDOWN) pressPassed_ = true;
        if (message == WM_LBUTTONUP) pressPassed_ = false;
        if (message == WM_MOUSEMOVE && pressPassed_ && (wParam & MK_LBUTTON)) {
            pressPassed_ = false;
            // pressPassed_ is cleared either way, so each press starts at most one drag attempt;
            // if StartMovieDrag takes the move, the control never sees it.
            if (StartMovieDrag()) return false;
        }
        return true;
    }
    POINT cursor;
    // Screen coordinates are used because the window moves under the cursor, which would shift
    // client coordinates from lParam.
    GetCursorPos(&cursor);
    switch (message) {
        case WM_LBUTTONDOWN:
            // With a clip region set, only a press inside it, in client coordinates, arms window
            // dragging; the press itself still reaches the control.
            if (!clip_ || PtInRegion(clip_, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) {
                dragArmed_ = true;
                savedCapture_ = GetCapture();
                dragStart_ = cursor;
                GetWindowRect(main, &windowAtPress_);
                ReleaseCapture();
            }
            return true;
        case WM_MOUSEMOVE:
            // The first move after an armed press takes the capture, starts dragging and is
            // swallowed.
            if (dragArmed_ && !dragging_) {
                SetCapture(Handle());
                dragging_ = true;
                return false;
            }
            if (!dragging_) return true;
            if (wParam & MK_LBUTTON) {
                // New position = window position at the press + cursor offset since the press:
                // with the window at (100,50), the press at (300,200) and the cursor at (320,190),
                // the window moves to (120,40).
                SetWindowPos(main, nullptr, windowAtPress_.left + cursor.x - dragStart_.x,
                             windowAtPress_.top + cursor.y - dragStart_.y, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                return false;
            }
            // A move without the button held ends the drag and gives the capture back to whoever
            // held it at the press.
            dragging_ = false;
            dragArmed_ = false;
            ReleaseCapture();
            if (savedCapture_) SetCapture(savedCapture_);
            return true;
        case WM_LBUTTONUP:
            if (dragging_) ReleaseCapture();
            dragArmed_ = dragging_ = false;
            return true;
        default:  // double-clicks
            return false;
    }
}

bool CShockwaveFlash::FilterRightButton(UINT message, LPARAM lParam) {
    uint32_t mode = TheProject().settings.interaction.rBtnClk;
    // Mode 0 passes every right-button message and mode 2 swallows them all; any other mode shows
    // the menu on the press and passes only double-clicks.
    if (mode == 0) return true;
    if (mode == 2) return false;
    if (message == WM_RBUTTONDOWN) ShowContextMenu(lParam);
    return message == WM_RBUTTONDBLCLK;
}

void CShockwaveFlash::ShowContextMenu(LPARAM lParam) {
    HWND main = GetAncestor(Handle(), GA_ROOT);
    HMENU menu = GetSystemMenu(main, FALSE);
    if (!menu) return;
    // The wrapper is sent WM_INITMENUPOPUP itself so that UpdatePlayerMenu sets the player items'
    // states in the main window's system menu.
    SendMessageA(Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0xFFFF);
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(Handle(), &at);
    // TPM_RETURNCMD returns the chosen ID instead of posting it; 0 means the menu was dismissed.
    UINT id = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, main, nullptr);
    if (id == 0) return;
    if (player_menu::IsPlayerCommand(id))
        SendMessageA(Handle(), WM_COMMAND, id, 0);
    else
        SendMessageA(main, WM_SYSCOMMAND, id, 0);
}

void CShockwaveFlash::CheckExitKeys(UINT message, WPARAM wParam) {
    const InteractionSettings& interaction = TheProject().settings.interaction;
    HWND main = GetAncestor(Handle(), GA_ROOT);
    if ((interaction.exitKeys & 1) && wParam == VK_ESCAPE) {
        // The close is posted rather than sent, so it is handled after the current key message has
        // returned.
        PostMessageA(main, WM_CLOSE, 0, 0);
        return;
    }
    if ((interaction.exitKeys & 16) && wParam == interaction.hotKeyCode) {
        uint16_t modifiers = interaction.hotKeyModifiers;
        // Every modifier flagged must be held; other modifiers held in addition do not stop the
        // close.
        if ((modifiers & 4) && !KeyHeld(VK_MENU)) return;
        if ((modifiers & 2) && !KeyHeld(VK_CONTROL)) return;
        if ((modifiers & 1) && !KeyHeld(VK_SHIFT)) return;
        PostMessageA(main, WM_CLOSE, 0, 0);
    }
}

}  // namespace kelpo
