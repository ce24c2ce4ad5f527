// The Window class (Windows only): any top-level or child window by its
// handle. Scripts read and change its geometry, caption and state, move
// and animate it, find and create windows, and receive its messages as
// events (window_events_win32.cpp). Every member does nothing and answers
// Undefined once the handle no longer names a window.
#include <windows.h>

#include <string>
#include <vector>

#include "runtime/script_api.h"
#include "syslib/classes.h"
#include "syslib/host_window_win32.h"
#include "syslib/script_window_win32.h"
#include "syslib/window_flight.h"

namespace kelpo {
namespace {

// The order of this enum must match the kMethods rows below: WindowMethod receives a member number
// that is used as an index into that table.
enum Method {
    kFind,
    kGetWindowsByName,
    kGetChildren,
    kCreate,
    kShow,
    kHide,
    kClose,
    kBringToTop,
    kMove,
    kCenter,
    kModifyStyle,
    kModifyStyleEx,
    kAnimate,
    kUpdate,
    kFly2,
    kFly,
};
// Each row describes the method with the same position in the Method enum; the text is
// documentation only, and each method's behaviour comes from WindowMethod.
const MemberRow kMethods[] = {
    {"find",
     "find([className [, title]]) -> Window: the first window of that class and title; Null "
     "when there is none"},
    {"getWindowsByName",
     "getWindowsByName(title) -> Array: the top-level windows of that title, as Windows"},
    {"getChildren", "getChildren() -> Array: every child window, at any depth, as Windows"},
    {"create", "create(className) -> Window: a new visible child of that class, 200 by 20 at 0,0"},
    {"show", "show() -> nothing: shows the window"},
    {"hide", "hide() -> nothing: hides the window"},
    {"close", "close() -> nothing: asks the window to close"},
    {"bringToTop", "bringToTop() -> nothing: makes it the foreground window"},
    {"move",
     "move([left [, top [, right [, bottom]]]]) -> nothing: moves to that rectangle in parent "
     "coordinates; missing edges stay"},
    {"center", "center() -> nothing: centres the window on its owner, or on the screen"},
    {"modifyStyle",
     "modifyStyle(remove, add) -> nothing: changes the style bits and refreshes the frame"},
    {"modifyStyleEx",
     "modifyStyleEx(remove, add) -> nothing: changes the extended style bits and refreshes the "
     "frame"},
    {"animate",
     "animate(milliseconds, flags) -> Boolean: AnimateWindow with the $AW_ flags; false when "
     "unavailable"},
    {"update", "update() -> Boolean: redraws the window and its children at once"},
    {"fly2",
     "fly2(x1, y1, x2, y2, delay) -> nothing: moves the window pixel by pixel along a line"},
    {"fly",
     "fly([edge [, mode [, flag [, delay]]]]) -> nothing: slides the window to or from an edge "
     "of the work area (edge 0 left, 1 top, 2 right, 3 bottom; mode 0 in, 1 out, 2 to the "
     "edge; a true flag shows it before sliding in and hides it after sliding out)"},
};

// The order here matches kProperties. Every member from kFirstHandler onward is an event handler
// slot, and WindowProperty turns it into an index with member - kFirstHandler.
enum Property {
    kCaption,
    kLeft,
    kTop,
    kWidth,
    kHeight,
    kParent,
    kHandle,
    kClassName,
    kVisible,
    kEnable,
    kWindowState,
    // The handler rows must follow in the same order as the WindowHandler values. For example, the
    // member right after kWindowState maps to handlers[0].
    kFirstHandler,  // the handlers follow, in WindowHandler order
};
// Rows before onQueryClose are geometry and state properties, and the rest are handlers. The
// static_assert below ties their count to kFirstHandler + kWindowHandlerCount.
const MemberRow kProperties[] = {
    {"caption", "String: the window text"},
    {"left",
     "Integer: the left edge, relative to the parent's client area (the screen for a top-level "
     "window)"},
    {"top",
     "Integer: the top edge, relative to the parent's client area (the screen for a top-level "
     "window)"},
    {"width", "Integer: the width; setting it shows the window"},
    {"height", "Integer: the height; setting it shows the window"},
    {"parent", "Window: the parent; setting a Window makes it the parent, anything else none"},
    {"handle", "Integer, read-only: the window handle"},
    {"className", "String, read-only: the window class name"},
    {"visible", "Boolean, read-only: true when the window is visible"},
    {"enable", "Boolean: true when the window takes input; setting enables or disables it"},
    {"windowState",
     "String: \"minimized\", \"maximized\" or \"normal\"; set with those or an Integer show "
     "command"},
    {"onQueryClose", "function(): before closing; returning false keeps the window open"},
    {"onClose", "function(): the window closes"},
    {"onEnter", "function(): the mouse came over the window"},
    {"onLeave", "function(): the mouse left the window"},
    {"onHover", "function(x, y): the mouse moves over the window"},
    {"onSize", "function(type, width, height): the window was sized"},
    {"onContextMenu", "function(x, y): the right button was pressed"},
    {"onMove", "function(x, y): the window was moved"},
    {"onExitSizeMove", "function(): the user stopped moving or sizing it"},
    {"onEnterSizeMove", "function(): the user began moving or sizing it"},
    {"onMoving", "function(rect): the window is being moved (left, top, right, bottom)"},
    {"onSizing", "function(rect): the window is being sized (left, top, right, bottom)"},
    {"onDeactivate", "function(): another application became active"},
    {"onActivate", "function(): this application became active"},
    {"onMessage", "function(message, wParam, lParam): any other message"},
};
// Adding a handler to WindowHandler without a row here (or the reverse) fails to compile instead
// of shifting every handler by one.
static_assert(sizeof kProperties / sizeof kProperties[0] == kFirstHandler + kWindowHandlerCount,
              "one property per handler");

// The engine allocates one WindowData per instance (instanceSize). It holds only a pointer, so the
// ScriptWindow can outlive the instance while a handler still runs; see ReleaseScriptWindow.
struct WindowData {
    ScriptWindow* window;
};

// The engine's Window class, for windows the library hands out; forgotten
// when the class goes.
struct WindowClassState {
    // This is set by RegisterWindowClass and cleared by ForgetWindowClass. While it is null,
    // WindowValueOf and WindowOfValue answer Null or nullptr.
    NativeClass* klass;
};
// The spec gives only the state's size, so each context gets one zeroed WindowClassState that
// FindLibraryState and LibraryStateOf look up.
const LibraryStateSpec kWindowClassState = {sizeof(WindowClassState), nullptr, nullptr};

// Returns nullptr both before registration and after the class has been released.
NativeClass* WindowClassOf(ScriptContext* context) {
    auto* state = static_cast<WindowClassState*>(FindLibraryState(context, kWindowClassState));
    return state != nullptr ? state->klass : nullptr;
}

// This runs as the class's release callback, so later calls to WindowValueOf stop handing out
// objects of a class that no longer exists.
void ForgetWindowClass(ScriptContext* context, void*) {
    auto* state = static_cast<WindowClassState*>(FindLibraryState(context, kWindowClassState));
    if (state != nullptr) state->klass = nullptr;
}

// A script Integer holds the handle's bits. The cast through intptr_t keeps them unchanged on
// 64-bit builds.
HWND HandleOf(const Value& value) {
    return reinterpret_cast<HWND>(static_cast<intptr_t>(value.integer));
}

// A new Window object over `hwnd` (Null for a null handle).
Value NewWindowObject(ScriptContext* context, NativeClass* klass, HWND hwnd) {
    // A null handle gives Null without creating an instance.
    if (!hwnd) return MakeNull();
    Value out = MakeNull();
    // This fills `out` with the new instance, and the instance is stored in window->self so that
    // events can pass it as `this`.
    auto* data = NewInstanceOf<WindowData>(context, klass, &out);
    // Every Window object gets its own ScriptWindow, even when another object already wraps the
    // same handle. Each one subclasses the window separately, with its own handlers.
    auto* window = new ScriptWindow;
    window->hwnd = hwnd;
    window->context = context;
    window->self = out;
    // All handlers start as Null. HasHandler only fires Function values, so a fresh window has no
    // events.
    for (Value& handler : window->handlers) handler = MakeNull();
    data->window = window;
    // Events are attached after hwnd, context and self are set, because the subclass procedure
    // uses all three.
    AttachWindowEvents(window);
    return out;
}

// args[1] is the first script argument; a missing or non-Integer argument counts as a null handle.
void ConstructWindow(ScriptContext* context, NativeClass* klass, Value* args, Value* out) {
    HWND hwnd = IsIntegerArg(args, 1) ? HandleOf(args[1]) : nullptr;
    Value made = NewWindowObject(context, klass, hwnd);
    // NewWindowObject gives Null for a null handle. Here the constructor still has to return an
    // object, so it builds one whose hwnd stays null.
    if (made.tag == ValueTag::Null) {
        // An empty Window: every member does nothing.
        auto* data = NewInstanceOf<WindowData>(context, klass, out);
        // With hwnd left null, WindowAlive is false, so every property reads Undefined and every
        // method returns without acting.
        data->window = new ScriptWindow;
        data->window->context = context;
        data->window->self = *out;
        return;
    }
    *out = made;
}

// The engine may call this with no instance data (for example, the class object), hence the check.
void FinalizeWindow(ScriptContext* context, NativeClass*, void* data) {
    // ReleaseScriptWindow deletes the record now, or later when handlers still running on it
    // return.
    if (data) ReleaseScriptWindow(static_cast<WindowData*>(data)->window);
}

// The handlers live outside the engine's heap inside ScriptWindow, so they must be marked here or
// the collector would free functions still in use.
void MarkWindow(ScriptContext* context, NativeClass*, void* data) {
    ScriptWindow* window = data ? static_cast<WindowData*>(data)->window : nullptr;
    if (!window) return;
    for (const Value& handler : window->handlers) GcMarkValue(context, handler);
}

// ---- Geometry ---------------------------------------------------------------

// The window's rectangle in its parent's client coordinates (the screen's
// for a top-level window).
RECT RectInParent(HWND hwnd) {
    // It is zeroed so that a failed GetWindowRect yields an empty rectangle rather than garbage.
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    // Only WS_CHILD windows are given parent coordinates. An owned top-level window keeps screen
    // coordinates even when GetParent would return its owner.
    if (HWND parent = (GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr)
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Accepts Integer and Float and rejects everything else, so setting left to a String changes
// nothing.
bool NumberValue(const Value& value, int& out) {
    if (value.tag != ValueTag::Integer && value.tag != ValueTag::Float) return false;
    const double number =
        value.tag == ValueTag::Integer ? static_cast<double>(value.integer) : value.number;
    // NaN is the only value not equal to itself, so NaN is refused here.
    if (!(number == number)) return false;
    // The value is limited to ±1e9 before the int64 cast, so infinities and huge floats never
    // reach an out-of-range conversion. Fractions truncate toward zero: 3.7 becomes 3 and -3.7
    // becomes -3.
    out = ClampCoordinate(static_cast<int64_t>(number < -1e9 ? -1e9 : number > 1e9 ? 1e9 : number));
    return true;
}

void PlaceWindow(HWND hwnd, const RECT& rect) {
    // SWP_SHOWWINDOW makes every edge or size change also show a hidden window. SWP_NOZORDER and
    // SWP_NOACTIVATE leave stacking order and focus alone.
    SetWindowPos(hwnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// Setting left or top moves the window and keeps its size, while width and height keep the
// top-left corner. For example, rect 10,20–110,70 with left = 50 becomes 50,20–150,70.
void SetEdge(HWND hwnd, int member, int value) {
    RECT rect = RectInParent(hwnd);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    switch (member) {
        case kLeft: rect.left = value, rect.right = value + width; break;
        case kTop: rect.top = value, rect.bottom = value + height; break;
        case kWidth: rect.right = rect.left + value; break;
        case kHeight: rect.bottom = rect.top + value; break;
    }
    PlaceWindow(hwnd, rect);
}

Value WindowText(ScriptContext* context, HWND hwnd) {
    // GetWindowTextLengthA may report more than GetWindowTextA then copies, so the string is
    // trimmed to `got` afterwards.
    int length = GetWindowTextLengthA(hwnd);
    // The extra byte holds the terminating null that GetWindowTextA always writes. With a length
    // of 0, the buffer is still 1 byte.
    std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    int got = GetWindowTextA(hwnd, &text[0], length + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return AnsiString(context, text);
}

// Minimized is tested first, so a window that is both iconic and zoomed reads "minimized".
Value WindowStateText(ScriptContext* context, HWND hwnd) {
    const char* state = IsIconic(hwnd) ? "minimized" : IsZoomed(hwnd) ? "maximized" : "normal";
    return NewStringFromCString(context, state);
}

// "normal" 1, "maximized" 3, "minimized" 6, or an Integer show command
// (0, which would hide the window, and unknown commands are ignored).
void SetWindowState(ScriptContext* context, HWND hwnd, const Value& value) {
    int command = 0;
    // Integer commands outside 1..SW_MAX leave command at 0 and are ignored. For example, 0 (hide)
    // and -1 do nothing.
    if (value.tag == ValueTag::Integer) {
        if (value.integer > 0 && value.integer <= SW_MAX) command = static_cast<int>(value.integer);
    } else if (value.tag == ValueTag::String) {
        std::string text;
        // At most 16 characters are read, which is enough for the three names. The result is not
        // checked, and any text that is not one of the three names maps to 0.
        BoundedAnsi(context, value, 16, text);
        command = text == "normal"      ? SW_SHOWNORMAL
                  : text == "maximized" ? SW_SHOWMAXIMIZED
                  : text == "minimized" ? SW_SHOWMINIMIZED
                                        : 0;
    }
    // A value that is neither Integer nor String also leaves command at 0 here.
    if (command) ShowWindow(hwnd, command);
}

// Accepts only native objects of the registered Window class that have instance data. Any other
// value, including another class's native object, gives nullptr.
ScriptWindow* WindowOfValue(ScriptContext* context, const Value& value) {
    NativeClass* klass = WindowClassOf(context);
    if (!klass || value.tag != ValueTag::Native || value.native->klass != klass ||
        !value.native->data)
        return nullptr;
    return static_cast<WindowData*>(value.native->data)->window;
}

int WindowProperty(ScriptContext* context, NativeClass* klass, void* data, int member, int isSet,
                   Value* io) {
    // The class object has no instance data, so it answers 0 instead of handling the member.
    if (!data) return 0;  // the class object has no window
    ScriptWindow* window = static_cast<WindowData*>(data)->window;
    // Handlers are read and written before the liveness check, so they can be set even on a Window
    // whose handle is gone.
    if (member >= kFirstHandler) {
        Value& slot = window->handlers[member - kFirstHandler];
        // Reading returns Null unless a Function is stored. Writing anything other than a Function
        // leaves the slot unchanged, so assigning Null does not clear an existing handler.
        if (!isSet)
            *io = slot.tag == ValueTag::Function ? slot : MakeNull();
        else if (io->tag == ValueTag::Function)
            slot = *io;
        return 1;
    }
    // The default answer is Undefined, so a dead window, a read-only member that is set, and an
    // unknown member all read as Undefined.
    if (!isSet) *io = MakeUndefined();
    if (!WindowAlive(window)) return 1;
    HWND hwnd = window->hwnd;
    if (isSet) {
        int number = 0;
        switch (member) {
            case kCaption: {
                // The caption text is limited to 32767 characters before it is passed to
                // SetWindowTextA.
                std::string text = AnsiOfValue(context, *io, 32767);
                SetWindowTextA(hwnd, text.c_str());
                break;
            }
            case kLeft:
            case kTop:
            case kWidth:
            case kHeight:
                if (NumberValue(*io, number)) SetEdge(hwnd, member, number);
                break;
            case kParent: {
                ScriptWindow* parent = WindowOfValue(context, *io);
                // A value that is not a live Window passes a null parent to SetParent, which
                // detaches the window from its parent.
                SetParent(hwnd, WindowAlive(parent) ? parent->hwnd : nullptr);
                break;
            }
            case kEnable: EnableWindow(hwnd, ToBoolean(context, *io) ? TRUE : FALSE); break;
            case kWindowState: SetWindowState(context, hwnd, *io); break;
            // handle, className and visible fall through here, so setting them is silently
            // ignored.
            default: break;  // read-only
        }
        return 1;
    }
    // The rectangle is read once for every getter, including the ones that do not use it.
    const RECT rect = RectInParent(hwnd);
    switch (member) {
        case kCaption: *io = WindowText(context, hwnd); break;
        case kLeft: *io = MakeInteger(rect.left); break;
        case kTop: *io = MakeInteger(rect.top); break;
        case kWidth: *io = MakeInteger(rect.right - rect.left); break;
        case kHeight: *io = MakeInteger(rect.bottom - rect.top); break;
        case kParent: {
            // GA_PARENT returns the desktop window for a top-level window, so the test below
            // reports Null instead of wrapping the desktop.
            HWND parent = GetAncestor(hwnd, GA_PARENT);
            *io = parent && parent != GetDesktopWindow() ? NewWindowObject(context, klass, parent)
                                                         : MakeNull();
            break;
        }
        case kHandle:
            *io = MakeInteger(static_cast<int64_t>(reinterpret_cast<intptr_t>(hwnd)));
            break;
        case kClassName: {
            // The buffer is 256 bytes, the documented maximum length of a window class name. On
            // failure the name stays empty.
            char name[256] = "";
            GetClassNameA(hwnd, name, sizeof name);
            *io = AnsiString(context, name);
            break;
        }
        case kVisible: *io = MakeBoolean(IsWindowVisible(hwnd) != FALSE); break;
        case kEnable: *io = MakeBoolean(IsWindowEnabled(hwnd) != FALSE); break;
        case kWindowState: *io = WindowStateText(context, hwnd); break;
        default: break;
    }
    return 1;
}

// ---- Finding windows ---------------------------------------------------------

struct Collected {
    // These are filled by the enumeration callbacks in enumeration order; WindowArray turns each
    // entry into a Window.
    std::vector<HWND> windows;
    // Only CollectByTitle reads this; CollectAll leaves it null.
    const std::string* title;
};

// Returning TRUE keeps EnumWindows going, so every matching top-level window is collected, not
// just the first.
BOOL CALLBACK CollectByTitle(HWND hwnd, LPARAM user) {
    auto* collected = reinterpret_cast<Collected*>(user);
    // A title longer than 1023 characters is truncated here. Since getWindowsByName caps its
    // search text at 1023, such windows can still match on their first 1023 characters.
    char title[1024] = "";
    GetWindowTextA(hwnd, title, sizeof title);
    // The comparison is exact and case-sensitive, with no partial matches.
    if (*collected->title == title) collected->windows.push_back(hwnd);
    return TRUE;
}

BOOL CALLBACK CollectAll(HWND hwnd, LPARAM user) {
    reinterpret_cast<Collected*>(user)->windows.push_back(hwnd);
    return TRUE;
}

Value WindowArray(ScriptContext* context, NativeClass* klass, const std::vector<HWND>& windows) {
    // The array is created with its full length first, then filled by index.
    Value array = NewArray(context, windows.size());
    for (size_t i = 0; i < windows.size(); ++i)
        ArraySet(context, array, NewWindowObject(context, klass, windows[i]), i);
    return array;
}

// An argument that is neither a String nor absent (Null, Undefined) finds
// nothing.
bool NameOrNone(const Value* args, int k) {
    // Absent, Null and Undefined all mean "any", and a String is used for matching. Any other type
    // (for example a Number) makes Find return Null instead of ignoring the argument.
    return !HasArg(args, k) || args[k].tag == ValueTag::String || args[k].tag == ValueTag::Null ||
           args[k].tag == ValueTag::Undefined;
}

Value Find(ScriptContext* context, NativeClass* klass, Value* args) {
    if (!NameOrNone(args, 1) || !NameOrNone(args, 2)) return MakeNull();
    std::string className, title;
    // The class name is limited to 255 characters and the title to 32767.
    const bool byClass = IsStringArg(args, 1) && BoundedAnsi(context, args[1], 255, className);
    const bool byTitle = IsStringArg(args, 2) && BoundedAnsi(context, args[2], 32767, title);
    // A String that BoundedAnsi rejects must not turn into "any". Without this check,
    // find(tooLongName) would return some unrelated window.
    if ((IsStringArg(args, 1) && !byClass) || (IsStringArg(args, 2) && !byTitle)) return MakeNull();
    HWND found =
        FindWindowA(byClass ? className.c_str() : nullptr, byTitle ? title.c_str() : nullptr);
    return NewWindowObject(context, klass, found);
}

// ---- Moving -------------------------------------------------------------------

void MoveToEdges(HWND hwnd, Value* args) {
    // Arguments are edges, not sizes. move(0, 0) keeps the current right and bottom edges, so the
    // window grows by its old left and top offsets.
    RECT rect = RectInParent(hwnd);
    LONG* edges[4] = {&rect.left, &rect.top, &rect.right, &rect.bottom};
    for (int k = 0; k < 4; ++k) {
        // A non-Integer argument (including a Float) leaves that edge where it is.
        if (IsIntegerArg(args, k + 1)) *edges[k] = ClampCoordinate(args[k + 1].integer);
    }
    PlaceWindow(hwnd, rect);
}

// A child is centred in its parent's client area, a top-level window on
// its owner, or on the work area when it has no visible owner.
void Center(HWND hwnd) {
    // The same WS_CHILD test as RectInParent decides whether the window is centred in the parent's
    // client area or in screen terms.
    const bool child = (GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD) != 0;
    RECT rect = RectInParent(hwnd), around{};
    HWND owner = child ? GetParent(hwnd) : GetWindow(hwnd, GW_OWNER);
    if (child) {
        // A client rectangle always starts at 0,0. That matches the child's parent-relative
        // coordinates used by SetWindowPos.
        GetClientRect(owner, &around);
    } else if (owner && IsWindowVisible(owner) && !IsIconic(owner)) {
        GetWindowRect(owner, &around);
    } else {
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &around, 0);
    }
    // Integer division rounds the offset. For example, a 300-wide window in an area from 0 to 1001
    // goes to 0 + 701/2 = 350.
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // A window larger than the area gets a negative offset and overhangs both sides equally.
    SetWindowPos(hwnd, nullptr, around.left + (around.right - around.left - width) / 2,
                 around.top + (around.bottom - around.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ModifyStyle(HWND hwnd, int index, Value* args) {
    // Both masks must be Integers; otherwise nothing changes.
    if (!IsIntegerArg(args, 1) || !IsIntegerArg(args, 2)) return;
    LONG_PTR style = GetWindowLongPtrA(hwnd, index);
    // The remove bits are cleared before the add bits are set, so a bit in both masks ends up set.
    // For example, style 0b1100 with remove 0b0100 and add 0b0001 becomes 0b1001.
    style = (style & ~static_cast<LONG_PTR>(static_cast<uint32_t>(args[1].integer))) |
            static_cast<LONG_PTR>(static_cast<uint32_t>(args[2].integer));
    SetWindowLongPtrA(hwnd, index, style);
    // SWP_FRAMECHANGED makes Windows recompute the non-client area. Without it, frame and caption
    // changes would not show until the window was next sized.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Value Animate(HWND hwnd, Value* args) {
    using AnimateFunction = BOOL(WINAPI*)(HWND, DWORD, DWORD);
    // The lookup runs once, on the first call. A null result makes every later call return false
    // without looking again.
    static auto animate = reinterpret_cast<AnimateFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "AnimateWindow")));
    // Both the time and the flags must be Integers; otherwise the call returns false.
    if (!animate || !IsIntegerArg(args, 1) || !IsIntegerArg(args, 2)) return MakeBoolean(false);
    // A script's time is kept to what a person would wait for.
    const int64_t time = args[1].integer < 0       ? 0
                         : args[1].integer > 10000 ? 10000
                                                   : args[1].integer;
    // The flags are cut to their low 32 bits, matching the DWORD that AnimateWindow takes.
    return MakeBoolean(animate(hwnd, static_cast<DWORD>(time),
                               static_cast<DWORD>(static_cast<uint32_t>(args[2].integer))) !=
                       FALSE);
}

// Each step waits `delay` milliseconds; a flight holds the thread until it
// ends, as the window moves in sight.
void Fly(HWND hwnd, const FlightPath& path, int64_t delay) {
    // The delay per step is clamped to 0..1000 ms, so one step never sleeps longer than a second.
    // With 0, the window moves without pausing.
    const DWORD wait = static_cast<DWORD>(delay < 0 ? 0 : delay > 1000 ? 1000 : delay);
    // It starts at step 1 because the callers already placed the window at At(0). The loop ends
    // early if a handler or another thread destroys the window.
    for (int64_t step = 1; step <= path.Steps() && IsWindow(hwnd); ++step) {
        FlightPoint at = path.At(step);
        SetWindowPos(hwnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // UpdateWindow paints right away. The thread is busy in this loop, so the window would
        // otherwise only repaint after the flight.
        UpdateWindow(hwnd);
        if (wait) Sleep(wait);
    }
}

void Fly2(HWND hwnd, Value* args) {
    int64_t coordinates[4];
    for (int k = 0; k < 4; ++k) {
        // All four coordinates must be Integers; a missing one cancels the flight without moving
        // the window.
        if (!IsIntegerArg(args, k + 1)) return;
        coordinates[k] = ClampCoordinate(args[k + 1].integer);
    }
    FlightPath path(static_cast<int>(coordinates[0]), static_cast<int>(coordinates[1]),
                    static_cast<int>(coordinates[2]), static_cast<int>(coordinates[3]));
    // With no steps, the window is not moved at all, not even to the start point.
    if (path.Steps() == 0) return;
    SetWindowPos(hwnd, nullptr, path.At(0).x, path.At(0).y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Fly(hwnd, path, IntegerArg(args, 5, 0));
}

// A child slides within its parent's client area, a top-level window within
// the work area.
void SlideToEdge(ScriptContext* context, HWND hwnd, Value* args) {
    RECT window = RectInParent(hwnd), work{};
    if (GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD)
        GetClientRect(GetParent(hwnd), &work);
    else
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // The defaults are mode 2 and, below, edge 3 and a 10 ms delay per step. So fly() with no
    // arguments slides the window to the bottom edge.
    const int64_t mode = IntegerArg(args, 2, 2);
    const bool flag = HasArg(args, 3) && ToBoolean(context, args[3]);
    Slide slide = SlideFor(FlightRect{window.left, window.top, window.right, window.bottom},
                           FlightRect{work.left, work.top, work.right, work.bottom},
                           IntegerArg(args, 1, 3), mode);
    // The window first jumps to the slide's start point, so Fly's loop moves it on from there.
    SetWindowPos(hwnd, nullptr, slide.from.x, slide.from.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Showing before sliding in uses SW_SHOWNA, so the window appears without taking focus. Hiding
    // after sliding out only happens once the last step has been drawn.
    if (flag && mode == 0) ShowWindow(hwnd, SW_SHOWNA);
    Fly(hwnd, FlightPath(slide.from.x, slide.from.y, slide.to.x, slide.to.y),
        IntegerArg(args, 4, 10));
    if (flag && mode == 1) ShowWindow(hwnd, SW_HIDE);
}

void AskToClose(HWND hwnd) {
    // A window of another thread is asked by a posted message, so that a
    // program that does not answer cannot hold this one.
    if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId())
        SendMessageA(hwnd, WM_CLOSE, 0, 0);
    else
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
}

// Returning 1 in every branch means the member was handled, even when nothing was done or `out`
// was left unset.
int WindowMethod(ScriptContext* context, NativeClass* klass, void* data, int member, Value* out,
                 Value* args) {
    // Finding works on the class object too.
    if (member == kFind) {
        *out = Find(context, klass, args);
        return 1;
    }
    if (member == kGetWindowsByName) {
        std::string title;
        // A missing, non-String or over-long title leaves `out` unset, so the call returns no
        // array.
        if (!IsStringArg(args, 1) || !BoundedAnsi(context, args[1], 1023, title)) return 1;
        Collected collected{{}, &title};
        EnumWindows(CollectByTitle, reinterpret_cast<LPARAM>(&collected));
        *out = WindowArray(context, klass, collected.windows);
        return 1;
    }
    // From here on, the class object and a dead window both return without acting.
    if (!data) return 1;
    ScriptWindow* window = static_cast<WindowData*>(data)->window;
    if (!WindowAlive(window)) return 1;
    HWND hwnd = window->hwnd;
    switch (member) {
        case kGetChildren: {
            Collected collected{{}, nullptr};
            // EnumChildWindows walks all descendants, not only direct children. The order is the
            // one Windows reports.
            EnumChildWindows(hwnd, CollectAll, reinterpret_cast<LPARAM>(&collected));
            *out = WindowArray(context, klass, collected.windows);
            break;
        }
        case kCreate: {
            std::string className;
            if (!IsStringArg(args, 1) || !BoundedAnsi(context, args[1], 255, className)) break;
            // The child is created with this module's instance and an empty caption. A class name
            // that is not registered makes CreateWindowExA fail, which gives Null.
            HWND child = CreateWindowExA(0, className.c_str(), "", WS_CHILD | WS_VISIBLE, 0, 0, 200,
                                         20, hwnd, nullptr, GetModuleHandleA(nullptr), nullptr);
            *out = child ? NewWindowObject(context, klass, child) : MakeNull();
            break;
        }
        case kShow: ShowWindow(hwnd, SW_SHOW); break;
        case kHide: ShowWindow(hwnd, SW_HIDE); break;
        case kClose: AskToClose(hwnd); break;
        // SetForegroundWindow may be refused by Windows when this process is not allowed to take
        // the foreground, and its result is not reported.
        case kBringToTop: SetForegroundWindow(hwnd); break;
        case kMove: MoveToEdges(hwnd, args); break;
        case kCenter: Center(hwnd); break;
        case kModifyStyle: ModifyStyle(hwnd, GWL_STYLE, args); break;
        case kModifyStyleEx: ModifyStyle(hwnd, GWL_EXSTYLE, args); break;
        case kAnimate: *out = Animate(hwnd, args); break;
        // RDW_UPDATENOW repaints before returning, and RDW_ALLCHILDREN reaches every descendant.
        case kUpdate:
            *out = MakeBoolean(RedrawWindow(hwnd, nullptr, nullptr,
                                            RDW_INVALIDATE | RDW_ERASE | RDW_FRAME |
                                                RDW_ALLCHILDREN | RDW_UPDATENOW) != FALSE);
            break;
        case kFly2: Fly2(hwnd, args); break;
        case kFly: SlideToEdge(context, hwnd, args); break;
        default: break;
    }
    return 1;
}

// The class has both finalize and mark because each instance owns a ScriptWindow holding handlers
// outside the engine's heap.
const ClassSpec kWindowClass = {
    .name = "Window",
    .text = u"[object Window]",
    .about =
        "Any window by its handle: geometry, caption, state, finding and creating "
        "windows, and its messages as script events; new Window(handle), or from "
        "getMainWnd, FlashPlayer.window and Shell.run. On a handle that is no longer a "
        "window every operation does nothing.",
    .methods = kMethods,
    .method = WindowMethod,
    .properties = kProperties,
    .property = WindowProperty,
    .construct = ConstructWindow,
    .finalize = FinalizeWindow,
    .mark = MarkWindow,
    .instanceSize = sizeof(WindowData),
};

}  // namespace

// Must run before WindowValueOf can hand out objects. Until then WindowClassOf is null and callers
// get Null.
void RegisterWindowClass(ScriptContext* context) {
    // The state is the class's data, so the class's release forgets it.
    auto* state = LibraryStateOf<WindowClassState>(context, kWindowClassState);
    // Passing the state and ForgetWindowClass clears state->klass when the class is released, so
    // no stale class pointer is left behind.
    state->klass = DefineClass(context, kWindowClass, state, ForgetWindowClass);
    const struct {
        const char* name;
        int64_t value;
    } kConstants[] = {
        {"$AW_SLIDE", 0x40000},  {"$AW_ACTIVATE", 0x20000}, {"$AW_BLEND", 0x80000},
        {"$AW_HIDE", 0x10000},   {"$AW_CENTER", 16},        {"$AW_HOR_POSITIVE", 1},
        {"$AW_HOR_NEGATIVE", 2}, {"$AW_VER_POSITIVE", 4},   {"$AW_VER_NEGATIVE", 8},
    };
    // The flags become script globals with the same values that Animate passes to AnimateWindow.
    for (const auto& constant : kConstants)
        SetGlobal(context, constant.name, MakeInteger(constant.value));
    // These rows are only descriptions for the globals above; the values come from kConstants.
    static const MemberRow kConstantRows[] = {
        {"$AW_SLIDE", "Integer: animate flag, slide (0x40000)"},
        {"$AW_ACTIVATE", "Integer: animate flag, activate the window (0x20000)"},
        {"$AW_BLEND", "Integer: animate flag, fade (0x80000)"},
        {"$AW_HIDE", "Integer: animate flag, hide the window (0x10000)"},
        {"$AW_CENTER", "Integer: animate flag, collapse inward or expand outward (16)"},
        {"$AW_HOR_POSITIVE", "Integer: animate flag, left to right (1)"},
        {"$AW_HOR_NEGATIVE", "Integer: animate flag, right to left (2)"},
        {"$AW_VER_POSITIVE", "Integer: animate flag, top to bottom (4)"},
        {"$AW_VER_NEGATIVE", "Integer: animate flag, bottom to top (8)"},
    };
    DescribeGlobals(kConstantRows);
}

// Like NewWindowObject, but it finds the class itself. It gives Null for a null handle or before
// the class is registered.
Value WindowValueOf(ScriptContext* context, HWND hwnd) {
    if (!hwnd) return MakeNull();
    if (NativeClass* klass = WindowClassOf(context)) return NewWindowObject(context, klass, hwnd);
    return MakeNull();
}

// This is true only for a live Window of the registered class over exactly this handle. A Window
// whose window was destroyed no longer matches, even if its hwnd is the same.
bool IsWindowValueFor(ScriptContext* context, const Value& value, HWND hwnd) {
    ScriptWindow* window = WindowOfValue(context, value);
    return window != nullptr && window->hwnd == hwnd && WindowAlive(window);
}

}  // namespace kelpo
