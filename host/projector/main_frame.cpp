// The main frame: player host, command bridge, deferred close, session end,
// inter-process calls and File Open.
#include "host/projector/main_frame.h"

#include <commctrl.h>
#include <commdlg.h>

#include "host/projector/about_box.h"
#include "host/data/copy_data_call.h"
#include "host/widgets/drop_target_win32.h"
#include "host/data/frame_styles.h"
#include "host/data/movie_check.h"
#include "host/data/host_events.h"
#include "host/data/host_exceptions.h"
#include "host/widgets/interaction_locks_win32.h"
#include "host/widgets/menu_drawing_hook_win32.h"
#include "host/projector/open_location_dialog.h"
#include "host/projector/option_pages.h"
#include "host/projector/player_dispatch.h"
#include "host/data/project_data.h"
#include "host/data/project_loading_win32.h"
#include "host/data/resources_win32.h"
#include "host/projector/system_menu.h"
#include "host/widgets/tray_icon_win32.h"
#include "host/projector/tray_menu.h"
#include "host/projector/window_appearance.h"
#include "host/data/window_placement.h"
#include "hostobjects/menu_events.h"
#include "hostobjects/tray_events.h"
#include "platform/files.h"
#include "runtime/script_api.h"

namespace kelpo {

namespace {

// The bridge's script loader fills image with the named packed resource of type "KELPO". Only
// CTopBaseException is caught here, and the user pointer is ignored.
bool LoadScriptResource(void*, const char* name, std::vector<uint8_t>& image) {
    try {
        image = LoadPackedResource("KELPO", name);
        return true;
    } catch (const CTopBaseException&) {
        return false;  // a missing or damaged resource runs nothing
    }
}

// The text of an FSCommand argument; any variant type other than VT_BSTR gives empty text.
std::string TextOf(const VARIANT& value) {
    return value.vt == VT_BSTR ? BstrToAnsi(value.bstrVal) : std::string();
}

}  // namespace

// WM_CLOSE and kCloseMessage share OnClose, and commands 47000 to 56999 all go to the script menu
// handler.
const framework::MessageEntry CMainFrame::kEntries[] = {
    framework::OnMessage(WM_CREATE, &CMainFrame::OnCreate),
    framework::OnMessage(WM_CLOSE, &CMainFrame::OnClose),
    framework::OnMessage(kCloseMessage, &CMainFrame::OnClose),
    framework::OnMessage(WM_ENDSESSION, &CMainFrame::OnEndSession),
    framework::OnMessage(WM_COPYDATA, &CMainFrame::OnCopyData),
    framework::OnMessage(WM_ERASEBKGND, &CMainFrame::OnEraseBackground),
    framework::OnMessage(WM_SYSCOMMAND, &CMainFrame::OnSysCommand),
    framework::OnMessage(kScaleModeMessage, &CMainFrame::OnScaleMode),
    framework::OnMessage(kBackgroundMessage, &CMainFrame::OnBackground),
    framework::OnMessage(WM_DESTROY, &CMainFrame::OnDestroy),
    framework::OnMessage(kReapplyShapeMessage, &CMainFrame::OnReapplyShape),
    framework::OnMessage(WM_ENTERSIZEMOVE, &CMainFrame::OnEnterSizeMove),
    framework::OnMessage(WM_EXITSIZEMOVE, &CMainFrame::OnExitSizeMove),
    framework::OnMessage(WM_INITMENUPOPUP, &CMainFrame::OnInitMenuPopup),
    framework::OnMessage(kTrayMessage, &CMainFrame::OnTrayNotify),
    framework::OnMessage(WM_MEASUREITEM, &CMainFrame::OnMeasureItem),
    framework::OnMessage(WM_DRAWITEM, &CMainFrame::OnDrawItem),
    framework::OnCommand(kFileOpenCommand, &CMainFrame::OnFileOpen),
    framework::OnCommandRange(47000, 56999, &CMainFrame::OnScriptMenuCommand),
};
// Chains to FrameWindow's map, so messages not listed here are handled there.
const framework::MessageMap CMainFrame::kMap =
    framework::MakeMessageMap(&FrameWindow::kMap, kEntries);

const framework::MessageMap* CMainFrame::GetMessageMap() const { return &kMap; }

// The capture-less lambdas convert to plain function pointers and cast user back to this frame.
// closeMainWindow sends WM_CLOSE, so a script's close request goes through OnClose's busy check.
CMainFrame::CMainFrame() {
    bridge_.host.user = this;
    bridge_.host.loadScript = LoadScriptResource;
    bridge_.host.closeMainWindow = [](void* user) {
        SendMessageA(static_cast<CMainFrame*>(user)->Handle(), WM_CLOSE, 0, 0);
    };
    bridge_.host.applyWindowSettings = [](void* user) {
        static_cast<CMainFrame*>(user)->ApplyWindowSettings();
    };
    // WinExec's result is ignored, so a failed launch is not reported.
    bridge_.host.exec = [](void*, const std::string& commandLine) {
        WinExec(commandLine.c_str(), SW_SHOWNORMAL);
    };
}

bool CMainFrame::CreateFrame(HWND owner, HICON icon) {
    return Create("KelpoProjectorFrame", "", WS_OVERLAPPEDWINDOW, WS_EX_APPWINDOW, CW_USEDEFAULT,
                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, 0, icon);
}

// Returning -1 makes window creation fail, so no frame exists without its player.
LRESULT CMainFrame::OnCreate(WPARAM, LPARAM) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    // The status bar starts hidden; the StatusBar settings object shows it.
    if (statusBar_.CreateBar(Handle(), kStatusBarId)) {
        DockBar(statusBar_.Handle());
        SetTheStatusBar(&statusBar_);
    }
    return CreatePlayerHost() ? 0 : -1;
}

bool CMainFrame::CreatePlayerHost() {
    playerFile_ = CShockwaveFlash::ProvidePlayer();
    if (FAILED(player_.CreatePlayer(Handle(), playerFile_, ViewRect()))) {
        // When the player cannot be created, Kelpo_Run is called with "Initialize", and the error
        // box appears only if its boolean result is nonzero.
        ExecuteCommand(bridge_, "Kelpo_Run", "Initialize");
        if (LastBooleanResult(bridge_) != 0)
            MessageBoxA(nullptr, "Failed to load the Macromedia Flash Player!",
                        MessageTitle(TheProject()).c_str(), MB_OK | MB_ICONERROR);
        return false;
    }
    player_.ConnectFSCommand(OnPlayerEvent, this);
    // The system's own items; the project's come after them.
    systemMenuBase_ = GetMenuItemCount(GetSystemMenu(Handle(), FALSE));
    if (HWND control = player_.Handle()) SetFocus(control);
    // Its menus, the system menu included, have the icons of script items.
    MarkWindowForMenuDrawing(Handle());
    return true;
}

// A static function, so it can be passed as a callback with the frame as user. It ignores other
// dispatch ids, and any call with fewer than two arguments.
void CMainFrame::OnPlayerEvent(void* user, DISPID id, DISPPARAMS* params) {
    if (id != player_id::kFSCommand || !params || params->cArgs < 2) return;
    CMainFrame* frame = static_cast<CMainFrame*>(user);
    // Arguments arrive last first: command, then its argument.
    ExecuteCommand(frame->bridge_, TextOf(params->rgvarg[1]), TextOf(params->rgvarg[0]));
}

void CMainFrame::OnViewResized(const RECT& view) {
    // While hostResizing_ is set, view changes do not move the player.
    if (!hostResizing_) player_.Move(view);
}

// The ratio of client width to height; an 800 by 600 client gives 1.333. A client of zero height,
// such as a minimised window, keeps the old ratio.
void CMainFrame::StoreAspectRatio() {
    RECT client;
    GetClientRect(Handle(), &client);
    if (client.bottom > client.top)
        aspectRatio_ = static_cast<float>(client.right - client.left) /
                       static_cast<float>(client.bottom - client.top);
}

bool CMainFrame::LoadMovie(const std::string& path) {
    // Whether the movie starts playing at once depends on the project's auto-play flag.
    bool autoPlay = (TheProject().settings.behaviour.flags & kBehaviourAutoPlay) != 0;
    return player_.PlayMovie(path, autoPlay);
}

namespace {

// What is wrong with a movie the player refused, as far as the file says.
std::string MovieProblem(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return "the file cannot be read";
    MovieCheck check = CheckMovie(bytes.data(), bytes.size());
    // A Whole verdict means the file itself checks out, so the player is named as the cause;
    // otherwise the problem text comes from CheckMovie.
    return check.verdict == MovieVerdict::Whole ? "the player cannot open it" : check.problem;
}

}  // namespace

bool CMainFrame::OpenMovie(const std::string& path) {
    // A movie the player cannot open still gets its window (empty, at the
    // default size), so the person sees something and can close it.
    bool loaded = LoadMovie(path);
    if (!loaded) {
        // The problem is traced, and it also reaches the movieError host event when that event is
        // set.
        std::string problem = MovieProblem(path);
        TraceLinef("Movie error: %s: %s", path.c_str(), problem.c_str());
        if (TheHostEvents().movieError) TheHostEvents().movieError(path, problem);
    }
    const ProjectSettings& settings = TheProject().settings;
    ApplyFrame(*this, settings.appearance);
    ApplySizeAndPos(*this, settings.sizeAndPos);
    // A transparent background (shapes 1 and 3) is switched on here too:
    // the player was made for it, and nothing else would turn it on.
    if (settings.appearance.windowShape != kShapeRectangle) ApplyShape(*this, settings.appearance);
    return loaded;
}

// Unlike OpenMovie, this applies the shape even for a rectangle, and it also stores the new aspect
// ratio.
void CMainFrame::ApplyWindowSettings() {
    const ProjectSettings& settings = TheProject().settings;
    ApplyFrame(*this, settings.appearance);
    ApplySizeAndPos(*this, settings.sizeAndPos);
    ApplyShape(*this, settings.appearance);
    StoreAspectRatio();
}

void CMainFrame::ShutDownPlayer() { player_.StopPlayer(); }

// The tray icon and drop target are removed before the player stops. OnClose, OnEndSession and
// OnDestroy all call this.
void CMainFrame::ReleaseWindowFurniture() {
    RemoveTrayIcon();
    DisableDropTarget();
    ShutDownPlayer();
}

LRESULT CMainFrame::OnClose(WPARAM, LPARAM) {
    if (bridge_.busy > 0) {
        // Inside a script call: end a modal dialog the script may show, and
        // come back when the call has returned.
        HWND active = GetActiveWindow();
        // The Cancel command goes only to an active window other than the frame.
        if (active && active != Handle()) PostMessageA(active, WM_COMMAND, IDCANCEL, 0);
        quitPending_ = true;
        // The re-posted WM_CLOSE comes back here and is posted again for as long as busy stays
        // positive. quitPending_ can also be taken through the projector port, which clears it.
        PostMessageA(Handle(), WM_CLOSE, 0, 0);
        return 0;
    }
    quitPending_ = false;
    // Kelpo_Quit runs while the player and window still exist. Only after it are the furniture
    // released and the window destroyed, which leads on to OnDestroy.
    ExecuteCommand(bridge_, "Kelpo_Quit", "");
    if (TheHostEvents().closeTraceFile) TheHostEvents().closeTraceFile();
    ReleaseWindowFurniture();
    DestroyWindow(Handle());
    return 0;
}

// Only a nonzero wParam means the session really ends. Unlike OnClose, the furniture is released
// here before Kelpo_Quit runs. The default procedure is called in both cases.
LRESULT CMainFrame::OnEndSession(WPARAM wParam, LPARAM lParam) {
    if (wParam) {
        ReleaseWindowFurniture();
        ExecuteCommand(bridge_, "Kelpo_Quit", "");
        if (TheHostEvents().closeTraceFile) TheHostEvents().closeTraceFile();
        sessionEnding_ = true;
    }
    return DefaultProc(WM_ENDSESSION, wParam, lParam);
}

LRESULT CMainFrame::OnCopyData(WPARAM, LPARAM lParam) {
    // With no main engine yet the call is answered with 0; data that does not parse is answered
    // with -1.
    if (!bridge_.mainEngine) return 0;
    const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    CopyDataCall call;
    if (!data || !ParseCopyDataCall(static_cast<const uint8_t*>(data->lpData), data->cbData, call))
        return -1;
    std::string reply;
    {
        // The call counts as busy, so a close arriving during it waits in OnClose until the call
        // returns.
        ScriptBusyScope busy(bridge_);
        reply = RunCopyDataCall(bridge_.mainEngine, call);
    }
    // The reply is written into the caller's named mapping, up to the region size VirtualQuery
    // reports. The reply length is returned even when the mapping cannot be opened.
    if (HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, call.mappingName.c_str())) {
        if (void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, kCallReplySize)) {
            MEMORY_BASIC_INFORMATION region{};
            VirtualQuery(view, &region, sizeof region);
            WriteCallReply(static_cast<uint8_t*>(view), region.RegionSize, reply);
            UnmapViewOfFile(view);
        }
        CloseHandle(mapping);
    }
    return static_cast<LRESULT>(reply.size());
}

LRESULT CMainFrame::OnEraseBackground(WPARAM, LPARAM) {
    return 1;  // the player covers the client area
}

LRESULT CMainFrame::OnSysCommand(WPARAM wParam, LPARAM lParam) {
    UINT id = static_cast<UINT>(wParam);
    // Player menu commands go to the control as WM_COMMAND, with the system menu handle in lParam.
    if (player_menu::IsPlayerCommand(id) && player_.Handle()) {
        SendMessageA(player_.Handle(), WM_COMMAND, id,
                     reinterpret_cast<LPARAM>(GetSystemMenu(Handle(), FALSE)));
        return 0;
    }
    if (id == kHelpCommand) {
        ShowHelpFile(Handle(), helpFile_);
        return 0;
    }
    // The screen-saver lock keeps the screen saver from starting.
    if ((id & 0xFFF0) == SC_SCREENSAVE &&
        (TheProject().settings.interaction.lockFlags & kLockScreenSaver))
        return 0;
    if (id == kConfigCommand) {
        ShowOptionSheet(*this);
        return 0;
    }
    if (id == kAboutCommand) {
        ShowAboutBox(*this);
        return 0;
    }
    return DefaultProc(WM_SYSCOMMAND, wParam, lParam);
}

// lParam: the settings' scale mode (1 show all, 2 no border, 256 exact
// fit, 16 no scale); other values change nothing.
LRESULT CMainFrame::OnScaleMode(WPARAM, LPARAM lParam) {
    // PlayerScaleModeFor is negative for any value it does not know, and then the player is left
    // unchanged.
    int mode = PlayerScaleModeFor(static_cast<uint32_t>(lParam));
    if (mode >= 0) PutPlayerLong(player_.Player(), player_id::kScaleMode, mode);
    return 0;
}

// lParam: the misc flags; flag 1 gives the player the settings' colour.
LRESULT CMainFrame::OnBackground(WPARAM, LPARAM lParam) {
    if (!(static_cast<uint32_t>(lParam) & kMiscCustomBackground)) return 0;
    uint32_t bytes = TheProject().settings.misc.backgroundColor;  // red, green, blue, 0
    // Swaps the red and blue bytes into 0xRRGGBB order: a stored 0x00336699 becomes 0x996633.
    long rgb =
        static_cast<long>(((bytes & 0xFF) << 16) | (bytes & 0xFF00) | ((bytes >> 16) & 0xFF));
    PutPlayerLong(player_.Player(), player_id::kBackgroundColor, rgb);
    return 0;
}

LRESULT CMainFrame::OnReapplyShape(WPARAM, LPARAM) {
    ApplyShape(*this, TheProject().settings.appearance);
    return 0;
}

LRESULT CMainFrame::OnEnterSizeMove(WPARAM wParam, LPARAM lParam) {
    // The window rectangle at the start of the drag, which KeepRatioRect compares with the final
    // one.
    GetWindowRect(Handle(), &sizeMoveStart_);
    return DefaultProc(WM_ENTERSIZEMOVE, wParam, lParam);
}

LRESULT CMainFrame::OnExitSizeMove(WPARAM wParam, LPARAM lParam) {
    // The default processing runs first. The ratio is not enforced when keep-ratio is off or the
    // window is maximised.
    LRESULT result = DefaultProc(WM_EXITSIZEMOVE, wParam, lParam);
    if (!TheProject().settings.sizeAndPos.bKeepRatio || IsZoomed(Handle())) return result;
    RECT window{}, client{};
    GetWindowRect(Handle(), &window);
    GetClientRect(Handle(), &client);
    PixelRect corrected;
    const PixelRect now{window.left, window.top, window.right, window.bottom};
    const PixelRect start{sizeMoveStart_.left, sizeMoveStart_.top, sizeMoveStart_.right,
                          sizeMoveStart_.bottom};
    // KeepRatioRect gets the client size (its left and top are zero) and the stored ratio, and it
    // returns true only when it computed a different rectangle to apply.
    if (KeepRatioRect(now, start, PixelSize{client.right, client.bottom}, aspectRatio_,
                      corrected)) {
        SetWindowPos(Handle(), nullptr, corrected.left, corrected.top, corrected.Width(),
                     corrected.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return result;
}

// The system menu shown as the right-click context menu (not as the
// window's own menu) greys the commands the window cannot carry out.
LRESULT CMainFrame::OnInitMenuPopup(WPARAM wParam, LPARAM lParam) {
    HMENU menu = reinterpret_cast<HMENU>(wParam);
    // A nonzero HIWORD marks the window's own system menu; every other popup, the context use of
    // the system menu aside, is refreshed as a script menu.
    if (!HIWORD(lParam) && menu == GetSystemMenu(Handle(), FALSE))
        GreyWindowCommands(menu, Handle(), TheProject().settings.appearance);
    else
        UpdateScriptMenu(menu);
    return DefaultProc(WM_INITMENUPOPUP, wParam, lParam);
}

// Script menu items: their commands and the icons the host draws.
void CMainFrame::OnScriptMenuCommand(UINT id) { RunMenuCommand(id); }

LRESULT CMainFrame::OnMeasureItem(WPARAM wParam, LPARAM lParam) {
    // TRUE only when the item is one of the host's icon menu items; every other item goes to the
    // default procedure.
    if (MeasureMenuIcon(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))) return TRUE;
    return DefaultProc(WM_MEASUREITEM, wParam, lParam);
}

LRESULT CMainFrame::OnDrawItem(WPARAM wParam, LPARAM lParam) {
    if (DrawMenuIcon(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
    return DefaultProc(WM_DRAWITEM, wParam, lParam);
}

// A notification of the tray icon: the scripts' handlers, or the host's own
// show/hide and tray menu.
LRESULT CMainFrame::OnTrayNotify(WPARAM wParam, LPARAM lParam) {
    // Notifications for any other icon id are ignored.
    if (wParam != kTrayIconId) return 0;
    const UINT mouse = static_cast<UINT>(lParam);
    if (!TheTrayIcon().useDefaultHandler) {
        RunTrayHandler(mouse);
        return 0;
    }
    HandleTrayMouse(Handle(), player_.Handle(), mouse, TheProject().settings.behaviour.contextMenu);
    return 0;
}

LRESULT CMainFrame::OnDestroy(WPARAM, LPARAM) {
    // The global status bar pointer is cleared first. The bridge is shut down after the player has
    // stopped, and the quit message then ends the message loop.
    SetTheStatusBar(nullptr);
    ReleaseWindowFurniture();
    ShutDownBridge(bridge_);
    PostQuitMessage(0);
    return 0;
}

void CMainFrame::OnFileOpen(UINT) {
    // This command works only while no movie is loaded. A cancelled dialog, an empty location or a
    // failed load changes nothing. Unlike OpenMovie, a successful load reapplies only the size and
    // position.
    if (!noMovie_) return;
    std::string location;
    if (!AskForLocation(Handle(), location) || location.empty()) return;
    if (!LoadMovie(location)) return;
    ApplySizeAndPos(*this, TheProject().settings.sizeAndPos);
    StoreAspectRatio();
}

}  // namespace kelpo
