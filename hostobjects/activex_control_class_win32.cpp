// createControl and the ActiveXControl class: any registered ActiveX
// control placed as a child window of the player window, given to scripts
// as its automation object and its Window. Every failure gives null.
#include <windows.h>
#include <objbase.h>

#include <string>

#include "host/framework/control_host.h"
#include "hostobjects/activex_control_class.h"
#include "hostobjects/projector_port_win32.h"
#include "runtime/script_api.h"
#include "syslib/automation_win32.h"
#include "syslib/host_window_win32.h"

namespace kelpo {
namespace {

// The control ID every created control gets.
constexpr UINT kControlId = 0xFFFF;

// Per-instance data. host owns the control site and becomes null once the control is closed, which
// lets Close run again without effect. activex and window are the script values the properties
// hand out, and MarkControl keeps them alive.
struct ActiveXControlData {
    Value activex;
    Value window;
    framework::ControlHost* host;
};

enum Method { kDestroy };
// The rows are in enum order, and the callbacks compare the member number they receive with these
// enum values.
const MemberRow kMethods[] = {
    {"destroy", "destroy() -> nothing: destroys the control and its window"},
};
enum Property { kActivex, kWindow };
const MemberRow kProperties[] = {
    {"activex", "ActiveXObject, read-only: the control's automation object"},
    {"window",
     "Window, read-only: the control's window (after destroy() no longer a window); null "
     "for a control without one"},
};

const MemberRow kGlobalRows[] = {
    {"createControl",
     "createControl(id [, left, top, right, bottom [, initData [, licenceKey]]]) -> "
     "ActiveXControl: places the control named by ProgID or {class identifier} on the "
     "player window (0, 0, 50, 50 by default); null when it cannot be made"},
};

// Declared ahead so CreateControl can check that the ActiveXControl global still holds this class
// before it makes an instance from it.
extern const ClassSpec kControlClass;

std::wstring WideText(const Value& text) {
    ScriptString* s = text.string;
    return std::wstring(reinterpret_cast<const wchar_t*>(s->chars), s->length);
}

// The bytes of a String in the ANSI code page, NUL characters included.
std::string AnsiBytes(const Value& text) {
    ScriptString* s = text.string;
    // An empty string returns early because the size query would report 0. The length is passed
    // explicitly, so embedded NULs are converted instead of ending the text.
    if (s->length == 0) return std::string();
    const auto* wide = reinterpret_cast<const wchar_t*>(s->chars);
    const int length = static_cast<int>(s->length);
    const int size = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_ACP, 0, wide, length, &out[0], size, nullptr, nullptr);
    return out;
}

// The window handle is read before Close so the window can still be destroyed afterwards. Clearing
// host makes a second call, such as finalization after destroy(), return at once.
void Close(ActiveXControlData* control) {
    if (control->host == nullptr) return;
    HWND window = control->host->ControlWindow();
    control->host->Close();
    // A control that keeps its window after it is closed loses it here.
    if (window != nullptr && IsWindow(window)) DestroyWindow(window);
    delete control->host;
    control->host = nullptr;
}

void CreateControl(ScriptContext* context, NativeClass*, void*, Value* out, Value* args) {
    *out = MakeNull();
    // With *out already null, each early return below gives the script null: a missing id, a
    // replaced ActiveXControl global, no player window, or an unknown class.
    if (!IsStringArg(args, 1)) return;
    Value global = GetGlobal(context, "ActiveXControl");
    if (global.tag != ValueTag::Native || global.native == nullptr ||
        ClassSpecOf(global.native->klass) != &kControlClass)
        return;
    HWND parent = ProjectorPlayerWindow();
    if (parent == nullptr) return;
    const std::wstring id = WideText(args[1]);
    CLSID clsid;
    // The id is tried as a ProgID first and only then as a braced class identifier string.
    if (FAILED(CLSIDFromProgID(id.c_str(), &clsid)) && FAILED(CLSIDFromString(id.c_str(), &clsid)))
        return;
    // Arguments 2 to 5 are left, top, right and bottom, and they default to a 50 by 50 box at the
    // origin.
    RECT rect = {
        static_cast<LONG>(IntegerArg(args, 2, 0)), static_cast<LONG>(IntegerArg(args, 3, 0)),
        static_cast<LONG>(IntegerArg(args, 4, 50)), static_cast<LONG>(IntegerArg(args, 5, 50))};
    std::string initData;
    const bool hasInitData = IsStringArg(args, 6);
    if (hasInitData) initData = AnsiBytes(args[6]);
    std::wstring licenceKey;
    if (IsStringArg(args, 7)) licenceKey = WideText(args[7]);

    auto* host = new framework::ControlHost;
    // A licence key or init data that was not given is passed as a null pointer rather than as an
    // empty string.
    HRESULT hr = host->CreateFromClsid(parent, clsid, rect, kControlId,
                                       IsStringArg(args, 7) ? licenceKey.c_str() : nullptr,
                                       hasInitData ? &initData : nullptr);
    // A control without an automation object also counts as failed: the host is closed and freed,
    // and nothing reaches the script.
    if (FAILED(hr) || host->Dispatch() == nullptr) {
        host->Close();
        delete host;
        return;
    }
    HWND window = host->ControlWindow();
    if (window != nullptr) {
        // The control window is forced to be a visible child and is shown with SW_SHOWNA, which
        // does not activate it.
        SetWindowLongPtrA(window, GWL_STYLE,
                          GetWindowLongPtrA(window, GWL_STYLE) | WS_CHILD | WS_VISIBLE);
        ShowWindow(window, SW_SHOWNA);
    }
    Value control;
    auto* data = NewInstanceOf<ActiveXControlData>(context, global.native->klass, &control);
    data->host = host;
    // Both values are nulled before the allocations below, so a collection during them that marks
    // this instance reads defined values.
    data->activex = MakeNull();
    data->window = MakeNull();
    data->activex = NewAutomationValue(context, host->Dispatch());
    data->window = WindowValueOf(context, window);
    *out = control;
}

int ControlMethod(ScriptContext*, NativeClass*, void* data, int member, Value*, Value*) {
    auto* control = static_cast<ActiveXControlData*>(data);
    if (control == nullptr) return 0;
    // Any other method number still answers 1. destroy leaves activex and window in place, so the
    // properties keep returning them.
    if (member == kDestroy) Close(control);
    return 1;
}

// Both properties are read-only: writes are accepted and ignored.
int ControlProperty(ScriptContext*, NativeClass*, void* data, int member, int isSet, Value* io) {
    auto* control = static_cast<ActiveXControlData*>(data);
    if (control == nullptr) return 0;
    if (!isSet) *io = member == kActivex ? control->activex : control->window;
    return 1;
}

void FinalizeControl(ScriptContext* context, NativeClass*, void* data) {
    AutomationQuietScope quiet;
    // Finalization closes controls that a script never destroyed; after destroy(), host is already
    // null and Close does nothing.
    if (data != nullptr) Close(static_cast<ActiveXControlData*>(data));
}

void MarkControl(ScriptContext* context, NativeClass*, void* data) {
    auto* control = static_cast<ActiveXControlData*>(data);
    if (control == nullptr) return;
    GcMarkValue(context, control->activex);
    GcMarkValue(context, control->window);
}

const ClassSpec kControlClass = {
    .name = "ActiveXControl",
    .text = u"[object ActiveXControl]",
    .about = "An ActiveX control on the player window, made by createControl (no constructor)",
    .methods = kMethods,
    .method = ControlMethod,
    .properties = kProperties,
    .property = ControlProperty,
    .finalize = FinalizeControl,
    .mark = MarkControl,
    .instanceSize = sizeof(ActiveXControlData),
};

}  // namespace

// createControl finds the class through the ActiveXControl global at each call, so it gives null
// until DefineClass has run.
void RegisterActiveXControlClass(ScriptContext* context) {
    DescribeGlobals(kGlobalRows);
    RegisterGlobalFunction(context, "createControl", CreateControl);
    DefineClass(context, kControlClass);
}

}  // namespace kelpo
