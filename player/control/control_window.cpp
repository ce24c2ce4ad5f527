// The control's window: its class, message table and handlers. Painting
// goes through a back buffer so frames never flicker.
#include "player/control/control_window.h"

#include <windowsx.h>

#include <cmath>

#include "player/control/module.h"
#include "player/control/player_control.h"

namespace kelpo::control {

namespace {

// The class name is registered once per module instance and reused by every later Create.
constexpr wchar_t kWindowClass[] = L"KelpoPlayerControlWindow";
// OnTimer ignores any timer id other than this one.
constexpr UINT_PTR kFrameTimer = 1;
// A private message: PostPendingWork posts it so that PlayerControl::RunPendingLoads runs later
// from the message loop, not inside whoever asked for it.
constexpr UINT kPendingWorkMessage = WM_APP + 1;

// GetClassInfoExW finding the class ends the registration early, so a second window or control
// reuses it. CS_DBLCLKS turns a quick second press into WM_LBUTTONDBLCLK, which the table hands to
// OnButtonDown like a plain press.
bool RegisterWindowClass(WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    if (GetClassInfoExW(Module().instance, kWindowClass, &windowClass)) return true;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = Module().instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassExW(&windowClass) != 0;
}

// Holds the control alive while a message reaches the core, whose callbacks
// may let event sinks release the control.
class ControlReference {
public:
    // The reference is taken before the core runs and returned by the destructor, also when a
    // handler returns early or an exception unwinds to Procedure.
    explicit ControlReference(PlayerControl& control) : control_(control) { control_.AddRef(); }
    ~ControlReference() { control_.Release(); }

private:
    PlayerControl& control_;
};

}  // namespace

// Procedure scans this table in order and calls the first entry whose message matches. Messages
// not listed go to DefWindowProcW.
const ControlWindow::MessageEntry ControlWindow::kMessages[] = {
    {WM_PAINT, &ControlWindow::OnPaint},
    {WM_PRINTCLIENT, &ControlWindow::OnPrintClient},
    {WM_ERASEBKGND, &ControlWindow::OnEraseBackground},
    {WM_TIMER, &ControlWindow::OnTimer},
    {WM_MOUSEMOVE, &ControlWindow::OnMouseMove},
    {WM_LBUTTONDOWN, &ControlWindow::OnButtonDown},
    {WM_LBUTTONDBLCLK, &ControlWindow::OnButtonDown},
    {WM_LBUTTONUP, &ControlWindow::OnButtonUp},
    {WM_SETCURSOR, &ControlWindow::OnSetCursor},
    {WM_CAPTURECHANGED, &ControlWindow::OnCaptureChanged},
    {WM_CHAR, &ControlWindow::OnChar},
    {WM_KEYDOWN, &ControlWindow::OnKeyDown},
    {WM_KEYUP, &ControlWindow::OnKeyUp},
    {WM_GETDLGCODE, &ControlWindow::OnGetDialogCode},
    {kPendingWorkMessage, &ControlWindow::OnPendingWork},
};

// `this` travels as the creation parameter so Procedure can store it at WM_NCCREATE. window_ is
// set only after CreateWindowExW returns, so messages sent during creation fail Procedure's
// window_ check and go to DefWindowProcW. A frame rate set before Create takes effect when
// StartTimer runs here.
bool ControlWindow::Create(HWND parent, const RECT& position) {
    if (window_) return true;
    if (!RegisterWindowClass(Procedure)) return false;
    window_ =
        CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                        position.left, position.top, position.right - position.left,
                        position.bottom - position.top, parent, nullptr, Module().instance, this);
    if (window_) StartTimer();
    return window_ != nullptr;
}

// window_ is cleared before DestroyWindow, so the messages sent while the window dies reach
// DefWindowProcW, not the handlers. A second call returns at once.
void ControlWindow::Destroy() {
    if (!window_) return;
    HWND window = window_;
    window_ = nullptr;
    KillTimer(window, kFrameTimer);
    DestroyWindow(window);
}

void ControlWindow::Move(const RECT& position) {
    if (window_)
        MoveWindow(window_, position.left, position.top, position.right - position.left,
                   position.bottom - position.top, TRUE);
}

// The rate is kept even without a window; Create starts the timer with it later.
void ControlWindow::SetFrameRate(double frameRate) {
    frameRate_ = frameRate;
    StartTimer();
}

// The interval is whole milliseconds, rounded down and at least 1: 24 fps gives floor(41.67) = 41
// ms, 2000 fps gives floor(0.5) = 0, raised to 1. SetTimer with the same id replaces the running
// timer. A rate of 0 or below kills it.
void ControlWindow::StartTimer() {
    if (!window_) return;
    if (frameRate_ <= 0) {
        KillTimer(window_, kFrameTimer);
        return;
    }
    double interval = std::floor(1000.0 / frameRate_);
    SetTimer(window_, kFrameTimer, static_cast<UINT>(interval < 1 ? 1 : interval), nullptr);
}

// FALSE skips erasing, since OnPaint covers the whole client area.
void ControlWindow::Invalidate() {
    if (window_) InvalidateRect(window_, nullptr, FALSE);
}

void ControlWindow::PostPendingWork() {
    if (window_) PostMessageW(window_, kPendingWorkMessage, 0, 0);
}

// The object pointer lives in GWLP_USERDATA from WM_NCCREATE until WM_NCDESTROY clears it. A
// handler runs only when that pointer is set and its window_ is this very window.
LRESULT CALLBACK ControlWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    }
    auto* self = reinterpret_cast<ControlWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && self->window_ == window) {
        for (const MessageEntry& entry : kMessages) {
            if (entry.message != message) continue;
            try {
                return (self->*entry.handler)(wParam, lParam);
            } catch (...) {
                return 0;  // nothing may unwind into the window manager
            }
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The bitmap is made compatible with the window's DC, not the memory DC, and is at least 1x1 for
// an empty client area. If either allocation fails, the frame is rendered straight into the
// window's DC.
LRESULT ControlWindow::OnPaint(WPARAM, LPARAM) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    RECT client;
    GetClientRect(window_, &client);
    HDC buffer = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right > 0 ? client.right : 1,
                                            client.bottom > 0 ? client.bottom : 1);
    if (buffer && bitmap) {
        HGDIOBJ old = SelectObject(buffer, bitmap);
        owner_.Render(buffer, client);
        BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
        // The original bitmap goes back into the memory DC before the bitmap is deleted, because
        // GDI does not delete a bitmap still selected into a DC.
        SelectObject(buffer, old);
    } else {
        owner_.Render(dc, client);
    }
    if (bitmap) DeleteObject(bitmap);
    if (buffer) DeleteDC(buffer);
    EndPaint(window_, &paint);
    return 0;
}

// Captures (PrintWindow, WM_PRINT) ask for the picture in their own DC.
LRESULT ControlWindow::OnPrintClient(WPARAM dc, LPARAM) {
    RECT client;
    GetClientRect(window_, &client);
    owner_.Render(reinterpret_cast<HDC>(dc), client);
    return 0;
}

// Nonzero tells Windows the background is erased, so nothing is painted between frames.
LRESULT ControlWindow::OnEraseBackground(WPARAM, LPARAM) {
    return 1;  // WM_PAINT covers every pixel
}

// Without a core there is no movie to advance.
LRESULT ControlWindow::OnTimer(WPARAM id, LPARAM) {
    if (id != kFrameTimer || !owner_.core()) return 0;
    ControlReference hold(owner_);
    player::AdvanceFrame(owner_.core());
    return 0;
}

// GET_X_LPARAM keeps the sign, so positions left of or above the window while captured stay
// negative. They go through the view matrix for the current client size. On false, callers drop
// the event.
bool ControlWindow::ToMovie(LPARAM position, double& x, double& y) const {
    RECT client;
    GetClientRect(window_, &client);
    return player::DeviceToMovie(owner_.ViewMatrix(client), GET_X_LPARAM(position),
                                 GET_Y_LPARAM(position), x, y);
}

// OnSetCursor reads overButton_ to choose the hand cursor.
LRESULT ControlWindow::OnMouseMove(WPARAM, LPARAM position) {
    double x, y;
    if (!owner_.core() || !ToMovie(position, x, y)) return 0;
    ControlReference hold(owner_);
    overButton_ = player::MouseMove(owner_.core(), x, y);
    return 0;
}

// Capture makes the release arrive even outside the window. buttonDown_ tells OnButtonUp that this
// window saw the press.
LRESULT ControlWindow::OnButtonDown(WPARAM, LPARAM position) {
    double x, y;
    if (!owner_.core() || !ToMovie(position, x, y)) return 0;
    ControlReference hold(owner_);
    SetCapture(window_);
    SetFocus(window_);  // typed keys reach the movie's text fields
    buttonDown_ = true;
    player::MouseDown(owner_.core(), x, y);
    return 0;
}

// ReleaseCapture sends WM_CAPTURECHANGED, which clears buttonDown_, so the press is read into
// wasDown first. A release without a press this window saw is not passed on.
LRESULT ControlWindow::OnButtonUp(WPARAM, LPARAM position) {
    double x, y;
    bool wasDown = buttonDown_;
    buttonDown_ = false;
    if (GetCapture() == window_) ReleaseCapture();
    if (!wasDown || !owner_.core() || !ToMovie(position, x, y)) return 0;
    ControlReference hold(owner_);
    player::MouseUp(owner_.core(), x, y);
    return 0;
}

// When capture is lost to another window, the press is forgotten and the later release reaches no
// one.
LRESULT ControlWindow::OnCaptureChanged(WPARAM, LPARAM) {
    buttonDown_ = false;
    return 0;
}

// Characters go to the focused text field; Backspace and Enter come as
// keys, so their character messages are left out.
LRESULT ControlWindow::OnChar(WPARAM code, LPARAM) {
    // A high surrogate waits in highSurrogate_; the low one that follows completes it: 0xD83D then
    // 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A low surrogate with nothing waiting
    // is dropped, and a waiting high one is lost when any other unit arrives.
    wchar_t unit = static_cast<wchar_t>(code);
    if (!owner_.core()) return 0;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        highSurrogate_ = unit;
        return 0;
    }
    uint32_t character = unit;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (!highSurrogate_) return 0;
        character = 0x10000 + ((highSurrogate_ - 0xD800u) << 10) + (unit - 0xDC00u);
    }
    highSurrogate_ = 0;
    // Control characters such as Backspace (0x08) and Enter (0x0D) arrive through OnKeyDown
    // instead.
    if (character < 0x20) return 0;
    ControlReference hold(owner_);
    player::TypeCharacter(owner_.core(), character);
    return 0;
}

// Every key goes to the core: movies ask which keys are down, and the
// focused text field takes Backspace and Enter.
LRESULT ControlWindow::OnKeyDown(WPARAM key, LPARAM) {
    // Key codes above 0xFF are not passed on.
    if (!owner_.core() || key > 0xFF) return 0;
    ControlReference hold(owner_);
    player::PressKey(owner_.core(), static_cast<int>(key));
    return 0;
}

LRESULT ControlWindow::OnKeyUp(WPARAM key, LPARAM) {
    if (!owner_.core() || key > 0xFF) return 0;
    ControlReference hold(owner_);
    player::ReleaseKey(owner_.core(), static_cast<int>(key));
    return 0;
}

// Without these codes a dialog host would keep Tab, Enter and the arrow keys for its own
// navigation.
LRESULT ControlWindow::OnGetDialogCode(WPARAM, LPARAM) { return DLGC_WANTCHARS | DLGC_WANTALLKEYS; }

LRESULT ControlWindow::OnPendingWork(WPARAM, LPARAM) {
    owner_.RunPendingLoads();
    return 0;
}

// Only the client area is handled here. Returning TRUE stops default processing from resetting the
// cursor.
LRESULT ControlWindow::OnSetCursor(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(lParam) != HTCLIENT) return DefWindowProcW(window_, WM_SETCURSOR, wParam, lParam);
    SetCursor(LoadCursor(nullptr, overButton_ ? IDC_HAND : IDC_ARROW));
    return TRUE;
}

}  // namespace kelpo::control
