// The player port of the main frame's control: properties and methods by
// name through the control's IDispatch.
#include "host/projector/main_player_port.h"

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <vector>

#include "host/projector/host_access.h"
#include "host/projector/main_frame.h"
#include "hostobjects/control_dispatch_win32.h"

namespace kelpo {
namespace {

// Looks up the control's IDispatch again on every call, so the port always reaches the frame's
// current player. It yields null when there is no main frame, or when its player wrapper holds no
// control.
IDispatch* MainControl() {
    CMainFrame* frame = TheMainFrame();
    return frame != nullptr ? frame->Player().Player() : nullptr;
}

// Get, Put and Call ignore the port's user pointer. They hand the property or method name to the
// shared dispatch helpers together with whatever MainControl returns at that moment.
bool Get(void*, const char* name, ControlValue& out) {
    return DispatchGet(MainControl(), name, out);
}

bool Put(void*, const char* name, const ControlValue& value) {
    return DispatchPut(MainControl(), name, value);
}

bool Call(void*, const char* name, const ControlValue* args, int count, ControlValue& out) {
    return DispatchCall(MainControl(), name, args, count, out);
}

// The player's own movie dimensions are written to the outputs before the check. A zero or
// negative side still fills them, but the result is false.
bool MovieSize(void*, int& width, int& height) {
    CMainFrame* frame = TheMainFrame();
    if (frame == nullptr) return false;
    const SIZE size = frame->Player().MovieSize();
    width = size.cx;
    height = size.cy;
    return width > 0 && height > 0;
}

// Measures the client area of the player's window, not of the frame around it, so borders and
// caption are not counted.
bool ClientSize(void*, int& width, int& height) {
    CMainFrame* frame = TheMainFrame();
    RECT client;
    if (frame == nullptr || !GetClientRect(frame->Player().Handle(), &client)) return false;
    width = client.right - client.left;
    height = client.bottom - client.top;
    return width > 0 && height > 0;
}

// The user pointer is null because none of these functions reads it.
const PlayerPort kMainPort = {nullptr, Get, Put, Call, MovieSize, ClientSize};

}  // namespace

// The static table is handed out only while a control exists, so a caller holding null knows there
// is no player to drive.
const PlayerPort* MainPlayerPort() { return MainControl() != nullptr ? &kMainPort : nullptr; }

}  // namespace kelpo
