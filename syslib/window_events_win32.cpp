// A wrapped window's messages as script events. Each message first runs its
// handler (with the Window object as `this`) and then the window's own
// procedure. A handler may destroy the window, drop its Window object or
// close the program: the procedure looks at the record and the handle again
// after every handler.
#include <windows.h>
#include <windowsx.h>
// windows.h first: the common controls build on it.
#include <commctrl.h>

#include "runtime/script_api.h"
#include "syslib/engine_entry.h"
#include "syslib/host_window_win32.h"
#include "syslib/script_window_win32.h"

namespace kelpo {
namespace {

// The timer id is only compared with wParam in WM_TIMER, so other timers on the window are passed
// through untouched. The interval is in milliseconds.
constexpr UINT_PTR kHoverTimer = 100;
constexpr UINT kHoverInterval = 100;
constexpr UINT kHoverOff = 0x8291;
constexpr UINT kHoverOn = 0x8292;

// Declared here because the subclass procedure is defined after the helpers that Dispatch uses.
LRESULT CALLBACK ScriptWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR id, DWORD_PTR reference);

// Only a Function counts. Null and Undefined slots (the latter after ReleaseScriptWindow) never
// fire.
bool HasHandler(const ScriptWindow* window, WindowHandler which) {
    return window->handlers[which].tag == ValueTag::Function;
}

// Runs a handler; `result` receives what it returned. False when there is
// no handler or it raised.
bool Fire(ScriptWindow* window, WindowHandler which, Value* args, int count,
          Value* result = nullptr) {
    if (!HasHandler(window, which)) return false;
    ScriptContext* context = window->context;
    // Copies: the handler may replace itself or let the object go.
    Value handler = window->handlers[which];
    Value self = window->self;
    // args[0] carries the argument count (count - 1), and the real arguments start at args[1].
    // Callers must size args to at least `count`.
    args[0] = MakeInteger(count - 1);
    EngineEntryScope entry;
    // While calls is non-zero, ReleaseScriptWindow and Gone leave the record alone, so the record
    // survives even if the handler drops the last reference to the Window.
    ++window->calls;
    bool ok = CatchRaise(context, [&] {
        // The handler, `this` and the arguments are rooted for the duration of the call, because
        // the record that holds the handler may be cleared meanwhile.
        CallbackRoots roots(context);
        roots.Push(handler);
        roots.Push(self);
        for (int i = 1; i < count; ++i) roots.Push(args[i]);
        if (!CallValue(context, &self, &handler, count, args)) return;
        if (result) *result = ContextResult(context);
    });
    --window->calls;
    return ok;
}

// After handlers: the record may have been released meanwhile.
bool Gone(ScriptWindow* window) {
    // The record is deleted only once it is released and no handler is running on it. Its second
    // return still tells the caller to stop touching the window, while outer handlers are active.
    if (window->released && window->calls == 0) {
        delete window;
        return true;
    }
    return window->released;
}

Value RectObject(ScriptContext* context, const RECT* rect) {
    Value out = MakeNull();
    // If building the object raises, `out` stays Null (or holds the unfinished object), and the
    // handler still runs.
    CatchRaise(context, [&] {
        ScriptObject* object = NewObject(context);
        out = MakeObject(object);
        const struct {
            const char* name;
            LONG value;
        } edges[] = {{"left", rect->left},
                     {"top", rect->top},
                     {"right", rect->right},
                     {"bottom", rect->bottom}};
        for (const auto& edge : edges)
            PutProperty(context, object, InternAtom(context, edge.name), MakeInteger(edge.value));
    });
    return out;
}

void StopHover(ScriptWindow* window) {
    // This does nothing unless the hover timer is running, so it is safe to call from
    // WM_NCDESTROY, detaching and kHoverOff alike.
    if (!window->cursorInside) return;
    window->cursorInside = false;
    KillTimer(window->hwnd, kHoverTimer);
}

bool CursorOver(HWND hwnd) {
    POINT cursor;
    GetCursorPos(&cursor);
    HWND under = WindowFromPoint(cursor);
    // A cursor over a child window still counts as inside, so moving onto a child does not fire
    // onLeave.
    return under == hwnd || IsChild(hwnd, under);
}

// The events of one message; true when the message is consumed (not
// passed on to the window's own procedure).
bool Dispatch(ScriptWindow* window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Slot 0 is filled by Fire with the argument count, and unused slots stay default-constructed.
    Value args[4] = {};
    switch (message) {
        case WM_MOVE:
            args[1] = MakeInteger(GET_X_LPARAM(lParam));
            args[2] = MakeInteger(GET_Y_LPARAM(lParam));
            Fire(window, kOnMove, args, 3);
            // Every case that returns here skips the onMessage handler. Only messages that reach
            // the bottom of the switch reach it.
            return false;
        case WM_SIZE:
            args[1] = MakeInteger(static_cast<int64_t>(wParam));
            args[2] = MakeInteger(LOWORD(lParam));
            args[3] = MakeInteger(HIWORD(lParam));
            Fire(window, kOnSize, args, 4);
            return false;
        case WM_ACTIVATEAPP:
            Fire(window, wParam ? kOnActivate : kOnDeactivate, args, 1);
            return false;
        case WM_MOVING:
        case WM_SIZING: {
            WindowHandler which = message == WM_MOVING ? kOnMoving : kOnSizing;
            // Without a handler or a rectangle, no object is built and the message goes on
            // unchanged.
            if (!HasHandler(window, which) || !lParam) return false;
            args[1] = RectObject(window->context, reinterpret_cast<RECT*>(lParam));
            Fire(window, which, args, 2);
            return false;
        }
        case WM_ENTERSIZEMOVE: Fire(window, kOnEnterSizeMove, args, 1); return false;
        case WM_EXITSIZEMOVE: Fire(window, kOnExitSizeMove, args, 1); return false;
        case WM_MOUSEMOVE:
            // Hover events need hoverTracking, which only kHoverOn turns on; kHoverOff turns it
            // off.
            if (!window->hoverTracking) return false;
            // The timer is started only when at least one of the three hover handlers exists, so
            // windows without them never get one.
            if (!window->cursorInside &&
                (HasHandler(window, kOnEnter) || HasHandler(window, kOnLeave) ||
                 HasHandler(window, kOnHover))) {
                // A timer watches for the cursor leaving: no message says so.
                window->cursorInside = true;
                SetTimer(window->hwnd, kHoverTimer, kHoverInterval, nullptr);
                Fire(window, kOnEnter, args, 1);
            }
            args[1] = MakeInteger(GET_X_LPARAM(lParam));
            args[2] = MakeInteger(GET_Y_LPARAM(lParam));
            // The cursor counts as inside only once hover tracking has started, so a window
            // without hover handlers fires no onHover.
            if (window->cursorInside) Fire(window, kOnHover, args, 3);
            return false;
        case WM_TIMER:
            // Other timers, or this one after hover stopped, go to onMessage and the window's own
            // procedure.
            if (wParam != kHoverTimer || !window->cursorInside) break;
            if (!CursorOver(window->hwnd)) {
                StopHover(window);
                Fire(window, kOnLeave, args, 1);
            }
            // This timer belongs to this code, so it is consumed and the window's own procedure
            // never sees it.
            return true;
        case kHoverOff:
            StopHover(window);
            window->hoverTracking = false;
            return false;
        case kHoverOn: window->hoverTracking = true; return false;
        case WM_RBUTTONDOWN:
            args[1] = MakeInteger(GET_X_LPARAM(lParam));
            args[2] = MakeInteger(GET_Y_LPARAM(lParam));
            Fire(window, kOnContextMenu, args, 3);
            return false;
        case WM_CLOSE: {
            Value answer = MakeUndefined();
            // Only an explicit Boolean false keeps the window open. Undefined, 0, a raise or a
            // missing handler all continue to onClose.
            if (Fire(window, kOnQueryClose, args, 1, &answer) && answer.tag == ValueTag::Boolean &&
                !answer.boolean)
                return true;  // the handler keeps the window open
            Fire(window, kOnClose, args, 1);
            if (window->hwnd == SyslibMainWindow() && !window->released) {
                // The main window closes through the host, which waits for
                // running scripts; it no longer comes through here.
                DetachWindowEvents(window);
                // Returning true keeps DefSubclassProc from destroying the main window here.
                PostMessageA(window->hwnd, kHostCloseMessage, 0, 0);
                return true;
            }
            return false;
        }
        default: break;
    }
    if (HasHandler(window, kOnMessage)) {
        args[1] = MakeInteger(static_cast<int64_t>(message));
        args[2] = MakeInteger(static_cast<int64_t>(wParam));
        args[3] = MakeInteger(static_cast<int64_t>(lParam));
        Fire(window, kOnMessage, args, 4);
    }
    return false;
}

LRESULT CALLBACK ScriptWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR id, DWORD_PTR reference) {
    auto* window = reinterpret_cast<ScriptWindow*>(reference);
    // WM_NCDESTROY is the last message a window gets. The subclass is removed here, and the record
    // is marked destroyed, so WindowAlive turns false even before the handle is reused.
    if (message == WM_NCDESTROY) {
        StopHover(window);
        window->destroyed = true;
        window->subclassed = false;
        RemoveWindowSubclass(hwnd, ScriptWindowProc, id);
        return DefSubclassProc(hwnd, message, wParam, lParam);
    }
    // A released or destroyed record only passes messages on, so no script runs for it.
    if (window->released || window->destroyed)
        return DefSubclassProc(hwnd, message, wParam, lParam);
    const bool consumed = Dispatch(window, message, wParam, lParam);
    // Once the record has been freed or the window destroyed during a handler, the message is not
    // passed on, because `window` and `hwnd` can no longer be used.
    if (Gone(window) || !IsWindow(hwnd)) return 0;
    return consumed ? 0 : DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

bool WindowAlive(const ScriptWindow* window) {
    return window != nullptr && window->hwnd != nullptr && !window->destroyed &&
           IsWindow(window->hwnd);
}

void AttachWindowEvents(ScriptWindow* window) {
    if (window->subclassed || !WindowAlive(window)) return;
    DWORD process = 0;
    GetWindowThreadProcessId(window->hwnd, &process);
    // Windows of other processes stay unwrapped: the object works, but none of its events fire.
    if (process != GetCurrentProcessId()) return;
    // The record's address serves as the subclass id, so several Window objects over the same
    // handle each install their own subclass.
    window->subclassed =
        SetWindowSubclass(window->hwnd, ScriptWindowProc, reinterpret_cast<UINT_PTR>(window),
                          reinterpret_cast<DWORD_PTR>(window)) != FALSE;
}

void DetachWindowEvents(ScriptWindow* window) {
    // The flag is cleared before the removal, so a second call, or the one from
    // ReleaseScriptWindow, does nothing.
    if (!window->subclassed) return;
    window->subclassed = false;
    StopHover(window);
    if (IsWindow(window->hwnd))
        RemoveWindowSubclass(window->hwnd, ScriptWindowProc, reinterpret_cast<UINT_PTR>(window));
}

void ReleaseScriptWindow(ScriptWindow* window) {
    if (!window) return;
    // A destroyed window already had its subclass removed in WM_NCDESTROY.
    if (!window->destroyed) DetachWindowEvents(window);
    window->released = true;
    // Handlers are cleared at once so a running handler cannot trigger further events. The delete
    // waits for calls to reach 0, and then Gone performs it.
    for (Value& handler : window->handlers) handler = MakeUndefined();
    if (window->calls == 0) delete window;
}

}  // namespace kelpo
