/*
 * Draws a single frame of a movie file into a device context without touching the visible player.
 * It creates a throwaway control inside an off-screen popup window and steers it by property and
 * method name through its dispatch interface. It then asks the control host to render it. The
 * control is built from the main frame's player file when one is set, and otherwise from the
 * registered class. Both the host and the window are torn down before returning.
 */
#include "host/projector/movie_frame_capture_win32.h"

#include <string>

#include "host/framework/control_host.h"
#include "host/projector/host_access.h"
#include "host/projector/main_frame.h"
#include "hostobjects/control_dispatch_win32.h"

namespace kelpo {
namespace {

// The class id given to both creation paths. With a player file it is passed alongside the file
// name.
const CLSID kPlayerClass = {
    0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// Converts with the ANSI code page into a fixed MAX_PATH + 1 buffer, and a failed or too-long
// conversion gives an empty string. The returned length counts the terminating NUL, hence length -
// 1.
std::u16string Wide(const char* text) {
    wchar_t wide[MAX_PATH + 1];
    int length = MultiByteToWideChar(CP_ACP, 0, text, -1, wide, MAX_PATH + 1);
    if (length <= 0) return std::u16string();
    return std::u16string(reinterpret_cast<const char16_t*>(wide), static_cast<size_t>(length - 1));
}

}  // namespace

bool DrawMovieFileFrame(const char* path, int frame, int width, int height, HDC dc) {
    char full[MAX_PATH + 1];
    DWORD length = GetFullPathNameA(path, sizeof full, full, nullptr);
    // When the buffer is too small, GetFullPathNameA returns the size it would need, including the
    // NUL. Any result above MAX_PATH therefore means the full path did not fit.
    if (length == 0 || length > MAX_PATH) return false;
    // Created without WS_VISIBLE and placed far from the origin, so the temporary control never
    // shows.
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP, 2048, 2048, width,
                                  height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr) return false;
    bool ok = false;
    {
        framework::ControlHost host;
        RECT rect = {0, 0, width, height};
        CMainFrame* main = TheMainFrame();
        std::string player = main != nullptr ? main->PlayerFile() : std::string();
        HRESULT created = player.empty()
                              ? host.CreateFromClsid(window, kPlayerClass, rect, 1)
                              : host.CreateFromFile(window, player.c_str(), kPlayerClass, rect, 1);
        IDispatch* control = SUCCEEDED(created) ? host.Dispatch() : nullptr;
        ControlValue none;
        // Playback is switched off before the movie is assigned. The Stop and GotoFrame results
        // are not checked: only the draw decides the return value.
        if (control != nullptr && DispatchPut(control, "Playing", ControlValue::OfBoolean(false)) &&
            DispatchPut(control, "Movie", ControlValue::OfText(Wide(full)))) {
            DispatchCall(control, "Stop", nullptr, 0, none);
            ControlValue target = ControlValue::OfInteger(frame);
            DispatchCall(control, "GotoFrame", &target, 1, none);
            ok = SUCCEEDED(host.Draw(dc, rect));
        }
        // Reached whether or not creation or loading succeeded.
        host.Close();
    }
    DestroyWindow(window);
    return ok;
}

}  // namespace kelpo
