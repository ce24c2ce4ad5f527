/*
 * Creates the DirectDraw and DirectInput COM objects that the DirectX and Joystick classes use,
 * each only after a one-time COM initialization. It also supplies the window those objects
 * cooperate with, and turns GUIDs into braced text and back. Creation is CoCreateInstance followed
 * by an explicit Initialize. Any failure releases what was made and returns null, so a returned
 * pointer belongs to the caller, who must Release it. CooperativeWindow prefers the host's main
 * window; otherwise it makes a hidden 1x1 popup once and reuses it while that window exists.
 */
#include "devices/directx_com_win32.h"

#include <cstdio>

#include "syslib/host_window_win32.h"

namespace kelpo {
namespace {

// COM stays initialized on the GUI thread for the rest of the process once
// a device class needs it (the projector has already done so itself).
bool ComReady() {
    // The static is initialized once, on the first call. The apartment-threaded mode is tried
    // first and the multithreaded one second. S_FALSE, which means the thread was already
    // initialized in that mode, counts as success.
    static const bool ready = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) ||
                              SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    return ready;
}

}  // namespace

IDirectDraw* CreateDirectDraw() {
    if (!ComReady()) return nullptr;
    IDirectDraw* draw = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DirectDraw, nullptr,
                                CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDirectDraw,
                                reinterpret_cast<void**>(&draw))) ||
        !draw)
        return nullptr;
    if (FAILED(draw->Initialize(nullptr))) {
        draw->Release();
        return nullptr;
    }
    return draw;
}

IDirectInputA* CreateDirectInput() {
    if (!ComReady()) return nullptr;
    IDirectInputA* input = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DirectInput, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectInputA,
                                reinterpret_cast<void**>(&input))) ||
        !input)
        return nullptr;
    // 0x0500 matches the DIRECTINPUT_VERSION the header defines before including dinput.h.
    if (FAILED(input->Initialize(GetModuleHandleA(nullptr), 0x0500))) {
        input->Release();
        return nullptr;
    }
    return input;
}

HWND CooperativeWindow() {
    HWND main = SyslibMainWindow();
    if (main && IsWindow(main)) return main;
    // Kept across calls, so the popup is created again only after the previous one has been
    // destroyed.
    static HWND own = nullptr;
    if (own && IsWindow(own)) return own;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KelpoDeviceWindow";
    RegisterClassA(&windowClass);  // fails harmlessly when already registered
    own = CreateWindowExA(0, "KelpoDeviceWindow", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                          GetModuleHandleA(nullptr), nullptr);
    return own;
}

std::string GuidText(const GUID& guid) {
    char text[40];
    // The braced form is always 38 characters, so with its terminator it fits the 40-byte buffer.
    std::snprintf(text, sizeof text, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                  guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    return text;
}

bool ParseGuid(const std::string& text, GUID& guid) {
    // Exactly the braced form: CLSIDFromString would also look up ProgIDs.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
    wchar_t wide[39];
    // Each byte is widened on its own. The 38 characters plus the terminator fill the buffer
    // exactly.
    for (size_t i = 0; i < text.size(); ++i) wide[i] = static_cast<unsigned char>(text[i]);
    wide[38] = 0;
    return SUCCEEDED(CLSIDFromString(wide, &guid));
}

}  // namespace kelpo
