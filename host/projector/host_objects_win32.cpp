// Connects the projector's script objects to the running projector: the
// registration table every engine of the host uses (the main one, install
// hooks, resource runs), the player port of the main frame's control, the
// projector port of its windows, the system library's owner window, Win32
// interval timers and the engine entry counter.
#include "host/projector/host_objects.h"

#include <windows.h>
// windows.h first: the view object's interface builds on it.
#include <ole2.h>

#include "host/projector/host_access.h"
#include "host/projector/main_frame.h"
#include "host/projector/main_player_port.h"
#include "host/projector/movie_frame_capture_win32.h"
#include "host/data/project_data.h"
#include "host/projector/system_menu.h"
#include "host/projector/window_appearance.h"
#include "hostobjects/host_functions.h"
#include "hostobjects/interval_clock_win32.h"
#include "hostobjects/player_library.h"
#include "hostobjects/player_window.h"
#include "hostobjects/projector_port_win32.h"
#include "host/framework/print_preview.h"
#include "medialib/image_objects_win32.h"
#include "medialib/printer_job_win32.h"
#include "syslib/engine_entry.h"
#include "syslib/host_window_win32.h"

namespace kelpo {
namespace {

// Timer ticks and host events enter the main engine from the window, like
// the command bridge does: a close requested meanwhile waits for them.
void* EnterEngine() {
    CMainFrame* frame = TheMainFrame();
    if (!frame) return nullptr;
    ++frame->Bridge().busy;
    return &frame->Bridge();
}
void LeaveEngine(void* counted) {
    if (counted) --static_cast<CommandBridge*>(counted)->busy;
}

HWND MainWindow() {
    CMainFrame* frame = TheMainFrame();
    return frame != nullptr ? frame->Handle() : nullptr;
}

HWND PlayerWindow() {
    CMainFrame* frame = TheMainFrame();
    return frame != nullptr ? frame->Player().Handle() : nullptr;
}

void SetPlayerCursor(HCURSOR cursor) {
    if (CMainFrame* frame = TheMainFrame()) frame->Player().SetCursor(cursor);
}

bool SetPlayerClipRegion(HRGN region) {
    CMainFrame* frame = TheMainFrame();
    if (!frame) return false;
    frame->Player().SetClipRegion(region);
    return true;
}

CommandBridge* Bridge() {
    CMainFrame* frame = TheMainFrame();
    return frame != nullptr ? &frame->Bridge() : nullptr;
}

bool TakeQuitPending() {
    CMainFrame* frame = TheMainFrame();
    if (!frame || !frame->QuitPending()) return false;
    frame->ClearQuitPending();
    return true;
}

std::string PlayerFile() {
    CMainFrame* frame = TheMainFrame();
    return frame != nullptr ? frame->PlayerFile() : std::string();
}

// The option objects changed a setting: the frame applies it at once.
void ApplySettings(SettingsChange change) {
    CMainFrame* frame = TheMainFrame();
    if (!frame || !frame->Handle()) return;
    const ProjectSettings& settings = TheProject().settings;
    switch (change) {
        case SettingsChange::Frame:
            ApplyFrame(*frame, settings.appearance);
            ApplySizeAndPos(*frame, settings.sizeAndPos);
            frame->StoreAspectRatio();
            break;
        case SettingsChange::SizeAndPos:
            ApplySizeAndPos(*frame, settings.sizeAndPos);
            ApplyShape(*frame, settings.appearance);
            frame->StoreAspectRatio();
            break;
        case SettingsChange::Shape: ApplyShape(*frame, settings.appearance); break;
        case SettingsChange::SystemMenu:
            BuildSystemMenu(frame->Handle(), frame->SystemMenuBase(),
                            settings.behaviour.contextMenu);
            break;
        case SettingsChange::Topmost:
            ApplyTopmost(frame->Handle(), settings.behaviour.flags, true);
            break;
    }
}

// Image's captures: the control's view object draws the movie at the player
// window's place in the main window's client area.
bool DrawMovie(HDC dc, const RECT& area) {
    CMainFrame* frame = TheMainFrame();
    IDispatch* control = frame != nullptr ? frame->Player().Player() : nullptr;
    HWND player = frame != nullptr ? frame->Player().Handle() : nullptr;
    if (control == nullptr || player == nullptr) return false;
    RECT place;
    GetClientRect(player, &place);
    MapWindowPoints(player, frame->Handle(), reinterpret_cast<POINT*>(&place), 2);
    OffsetRect(&place, -area.left, -area.top);
    IViewObject* view = nullptr;
    if (FAILED(control->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)))) {
        return false;
    }
    RECTL bounds = {place.left, place.top, place.right, place.bottom};
    HRESULT drawn =
        view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
    view->Release();
    return SUCCEEDED(drawn);
}

// Image.loadImage: the picture file goes into a level of the movie.
bool LoadMovie(int layer, const char* path) {
    const PlayerPort* port = MainPlayerPort();
    if (port == nullptr || port->call == nullptr) return false;
    wchar_t wide[MAX_PATH + 1];
    int length = MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH + 1);
    if (length <= 0) return false;
    std::u16string name(reinterpret_cast<const char16_t*>(wide), static_cast<size_t>(length - 1));
    ControlValue args[2] = {ControlValue::OfInteger(layer), ControlValue::OfText(name)};
    ControlValue result;
    return port->call(port->user, "LoadMovie", args, 2, result);
}

}  // namespace

void InstallHostObjects() {
    SetDefaultRegistration(kProjectorLibrary);
    SetPlayerPortSource(MainPlayerPort);
    SetPlayerWindowSource(PlayerWindowObject);
    ProjectorPort port;
    port.mainWindow = MainWindow;
    port.playerWindow = PlayerWindow;
    port.setPlayerCursor = SetPlayerCursor;
    port.setPlayerClipRegion = SetPlayerClipRegion;
    port.bridge = Bridge;
    port.takeDeferredClose = TakeQuitPending;
    port.playerFile = PlayerFile;
    port.applySettings = ApplySettings;
    SetProjectorPort(port);
    SyslibHostPort syslibPort;
    syslibPort.mainWindow = MainWindow;
    SetSyslibHostPort(syslibPort);
    InstallWin32IntervalClock();
    EngineEntryCounter counter;
    counter.enter = EnterEngine;
    counter.leave = LeaveEngine;
    SetEngineEntryCounter(counter);
    MediaMoviePort moviePort;
    moviePort.drawMovie = DrawMovie;
    moviePort.loadMovie = LoadMovie;
    moviePort.drawMovieFile = DrawMovieFileFrame;
    SetMediaMoviePort(moviePort);
    PrintPreviewPort preview;
    preview.show = framework::RunPrintPreview;
    SetPrintPreviewPort(preview);
}

}  // namespace kelpo
