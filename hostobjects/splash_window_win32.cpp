/*
 * Implements the splash pop-up. Open creates the window centred on the work area, hosts a player
 * control in it and connects the control's events. The message map handles the timer, a
 * deferred-close message and destruction, and the FSCommand event goes to the owner's callbacks.
 * Close destroys the window at once, except while an FSCommand callback runs; then it posts
 * kCloseLaterMessage so the control is not torn down inside its own event.
 */
#include "hostobjects/splash_window_win32.h"

#include "hostobjects/control_dispatch_win32.h"
#include "hostobjects/hosted_player_win32.h"

namespace kelpo {
namespace {

// OnTimer handles only this timer ID.
constexpr UINT_PTR kSplashTimer = 100;
// Private message posted by Close from inside a player event.
constexpr UINT kCloseLaterMessage = WM_APP + 1;
constexpr int kDefaultWidth = 550, kDefaultHeight = 400;

}  // namespace

const framework::MessageEntry SplashWindow::kEntries[] = {
    framework::OnMessage(WM_TIMER, &SplashWindow::OnTimer),
    framework::OnMessage(kCloseLaterMessage, &SplashWindow::OnCloseLater),
    framework::OnMessage(WM_DESTROY, &SplashWindow::OnDestroy),
};
const framework::MessageMap SplashWindow::kMap = framework::MakeMessageMap(nullptr, kEntries);
const framework::MessageMap* SplashWindow::GetMessageMap() const { return &kMap; }

SplashWindow::~SplashWindow() {
    // The callbacks are cleared first, so tearing down the control and the window cannot reach the
    // script.
    callbacks_ = Callbacks();
    host_.Close();
    if (Handle()) DestroyWindow(Handle());
}

bool SplashWindow::Open(HWND owner, int width, int height, bool topmost,
                        const std::string& playerFile) {
    // If either size is not positive, both become the defaults: 800 by 0 opens at 550 by 400.
    if (width <= 0 || height <= 0) width = kDefaultWidth, height = kDefaultHeight;
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // Centring example: a work area from 0 to 1920 with width 550 gives x = 685. A window wider
    // than the work area starts left of it.
    const int x = work.left + (work.right - work.left - width) / 2;
    const int y = work.top + (work.bottom - work.top - height) / 2;
    if (!Create("KelpoSplashWindow", "", WS_POPUP | WS_CLIPCHILDREN,
                WS_EX_TOOLWINDOW | (topmost ? WS_EX_TOPMOST : 0), x, y, width, height, owner,
                nullptr))
        return false;
    RECT client{0, 0, width, height};
    // With no player file, the control is made from its class ID; otherwise it is made from that
    // file.
    HRESULT hr =
        playerFile.empty()
            ? host_.CreateFromClsid(Handle(), kShockwaveFlashClass, client, kHostedPlayerId)
            : host_.CreateFromFile(Handle(), playerFile.c_str(), kShockwaveFlashClass, client,
                                   kHostedPlayerId);
    if (FAILED(hr)) {
        // The window is destroyed when its control cannot be made, so a false result leaves no
        // window.
        DestroyWindow(Handle());
        return false;
    }
    host_.ConnectEvents(kShockwaveFlashEvents, OnPlayerEvent, this);
    ShowWindow(Handle(), SW_SHOWNOACTIVATE);
    UpdateWindow(Handle());
    return true;
}

bool SplashWindow::LoadMovie(const std::string& path) {
    IDispatch* control = host_.Dispatch();
    return control && DispatchPut(control, "Movie", ControlValue::OfText(WideText(path)));
}

void SplashWindow::StartTimer(UINT milliseconds) {
    if (Handle()) SetTimer(Handle(), kSplashTimer, milliseconds, nullptr);
}

void SplashWindow::Close() {
    if (!Handle()) return;
    if (inPlayerEvent_) {
        PostMessageA(Handle(), kCloseLaterMessage, 0, 0);
        return;
    }
    DestroyWindow(Handle());
}

// The timer fires once: the script hears of it, then the window goes.
LRESULT SplashWindow::OnTimer(WPARAM wParam, LPARAM) {
    if (wParam != kSplashTimer) return 0;
    KillTimer(Handle(), kSplashTimer);
    // The handle is saved because the timeout callback may close the window. Close is then
    // skipped, unless the handle is still the same.
    HWND self = Handle();
    if (callbacks_.timeout) callbacks_.timeout();
    if (Handle() == self) Close();
    return 0;
}

LRESULT SplashWindow::OnCloseLater(WPARAM, LPARAM) {
    Close();
    return 0;
}

LRESULT SplashWindow::OnDestroy(WPARAM, LPARAM) {
    KillTimer(Handle(), kSplashTimer);
    host_.Close();
    return 0;
}

void SplashWindow::OnPlayerEvent(void* user, DISPID id, DISPPARAMS* params) {
    // Only FSCommand events with at least two arguments are forwarded.
    if (id != kFSCommandEvent || !params || params->cArgs < 2) return;
    auto* splash = static_cast<SplashWindow*>(user);
    if (!splash->callbacks_.fsCommand) return;
    // Arguments arrive last first: command, then its argument.
    splash->inPlayerEvent_ = true;
    splash->callbacks_.fsCommand(VariantText(params->rgvarg[1]), VariantText(params->rgvarg[0]));
    splash->inPlayerEvent_ = false;
}

}  // namespace kelpo
