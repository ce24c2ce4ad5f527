// Window objects, their window procedures and subclassing.
//
// The object is found from the HWND through a window property, so windows
// created by others (subclassed controls) and our own are handled alike.
#include "host/framework/window.h"

#include "platform/assertions.h"

namespace kelpo::framework {

namespace {

// The name of the property that holds the Window pointer on each HWND. Attach sets it, Detach
// removes it, and FromHandle reads it.
const char kObjectProperty[] = "KelpoWindowObject";

// An already registered name is reused as it is; the style, icon and procedure passed with it are
// then ignored.
bool RegisterFrameworkClass(const char* name, UINT style, HICON icon, WNDPROC proc) {
    WNDCLASSEXA existing = {};
    existing.cbSize = sizeof existing;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (GetClassInfoExA(instance, name, &existing)) return true;
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = style;
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.lpszClassName = name;
    return RegisterClassExA(&windowClass) != 0;
}

}  // namespace

// While the destructor runs, GetMessageMap resolves to Window's null map, so messages sent during
// DestroyWindow reach only the default procedure. The check uses map_, saved at Attach, to catch a
// derived map that answers WM_DESTROY on a window this object created.
Window::~Window() {
    // A derived class that answers WM_DESTROY would miss it now.
    KELPO_ASSERT(hwnd_ == nullptr || originalProc_ != nullptr ||
                 FindMessageEntry(map_, WM_DESTROY, 0) == nullptr);
    Destroy();
}

Window* Window::FromHandle(HWND hwnd) {
    return hwnd ? static_cast<Window*>(GetPropA(hwnd, kObjectProperty)) : nullptr;
}

void Window::Attach(HWND hwnd) {
    hwnd_ = hwnd;
    // Saved here, where the virtual call still reaches the derived class; only the destructor's
    // check reads it.
    map_ = GetMessageMap();
    SetPropA(hwnd, kObjectProperty, this);
}

void Window::Detach() {
    if (hwnd_) RemovePropA(hwnd_, kObjectProperty);
    hwnd_ = nullptr;
}

bool Window::Create(const char* className, const char* title, DWORD style, DWORD exStyle, int x,
                    int y, int width, int height, HWND parent, HMENU menuOrId, UINT classStyle,
                    HICON icon) {
    if (!RegisterFrameworkClass(className, classStyle, icon, WindowProc)) return false;
    // this travels as the creation parameter, and WindowProc attaches it on WM_NCCREATE. Messages
    // that arrive before that find no object and get DefWindowProcA.
    HWND hwnd = CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent,
                                menuOrId, GetModuleHandleA(nullptr), this);
    return hwnd != nullptr;
}

bool Window::Subclass(HWND hwnd) {
    // Refuses a null handle or an object already attached. If SetWindowLongPtrA fails, the
    // property stays set while originalProc_ is null.
    if (!hwnd || hwnd_) return false;
    Attach(hwnd);
    originalProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    return originalProc_ != nullptr;
}

void Window::Unsubclass() {
    if (!hwnd_ || !originalProc_) return;
    SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(originalProc_));
    originalProc_ = nullptr;
    Detach();
}

void Window::Destroy() {
    if (!hwnd_) return;
    // A subclassed window is only handed back to its own procedure. Windows this object created
    // are destroyed, and WM_NCDESTROY then detaches them.
    if (originalProc_)
        Unsubclass();
    else
        DestroyWindow(hwnd_);
}

const MessageMap* Window::GetMessageMap() const { return nullptr; }

LRESULT Window::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (originalProc_) return CallWindowProcA(originalProc_, hwnd_, message, wParam, lParam);
    return DefWindowProcA(hwnd_, message, wParam, lParam);
}

LRESULT Window::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    // Walks the map chain like FindMessageEntry, but after a handler that passes it goes on to
    // later entries and base maps.
    for (const MessageMap* map = GetMessageMap(); map; map = map->base) {
        for (size_t i = 0; i < map->count; ++i) {
            const MessageEntry& entry = map->entries[i];
            if (!EntryTakes(entry, message, wParam)) continue;
            // A command handler receives LOWORD(wParam) as its ID, and the message is always
            // answered with 0.
            if (entry.onCommand) {
                (this->*entry.onCommand)(LOWORD(wParam));
                return 0;
            }
            if (entry.onMessage) return (this->*entry.onMessage)(wParam, lParam);
            LRESULT result = 0;
            if ((this->*entry.onMessageOrPass)(wParam, lParam, &result)) return result;
            // Passed on: the next entry for it, or the default procedure.
        }
    }
    return DefaultProc(message, wParam, lParam);
}

LRESULT CALLBACK Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = FromHandle(hwnd);
    if (!window && message == WM_NCCREATE) {
        window = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        if (window) window->Attach(hwnd);
    }
    if (!window) return DefWindowProcA(hwnd, message, wParam, lParam);
    LRESULT result = window->Dispatch(message, wParam, lParam);
    // Detaching after the last message leaves the property removed and hwnd_ null. OnFinalDestroy
    // runs only once the object refers to no window.
    if (message == WM_NCDESTROY) {
        window->Detach();
        window->OnFinalDestroy();
    }
    return result;
}

LRESULT CALLBACK Window::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = FromHandle(hwnd);
    if (!window) return DefWindowProcA(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The window is going: hand it back to its own procedure first.
        WNDPROC original = window->originalProc_;
        window->Unsubclass();
        window->OnFinalDestroy();
        return CallWindowProcA(original, hwnd, message, wParam, lParam);
    }
    return window->Dispatch(message, wParam, lParam);
}

}  // namespace kelpo::framework
