// The splash window: a pop-up owned by the main window that plays its own
// movie in a player control (ID 1113, created like the main frame's) until
// its timer (ID 100) fires or it is closed. At most one exists per process.
// Its FSCommands and the timer go to the callbacks its owner installs;
// nothing else handles them.
#pragma once

#include <windows.h>

#include <string>

#include "host/framework/control_host.h"
#include "host/framework/window.h"

namespace kelpo {

class SplashWindow : public framework::Window {
public:
    struct Callbacks {
        void (*fsCommand)(const std::string& command, const std::string& args) = nullptr;
        void (*timeout)() = nullptr;
    };

    explicit SplashWindow(const Callbacks& callbacks) : callbacks_(callbacks) {}
    ~SplashWindow() override;

    // Creates the window (width and height of its client area, the movie's
    // default size when 0) centred on the work area, in front of every
    // other window when `topmost`; false when the window or its player
    // cannot be made (no window is left then).
    bool Open(HWND owner, int width, int height, bool topmost, const std::string& playerFile);
    bool IsOpen() const { return Handle() != nullptr; }
    bool LoadMovie(const std::string& path);
    // Starts (or restarts) the timer.
    void StartTimer(UINT milliseconds);
    // Closes the window; from inside the player's own event, a moment later.
    void Close();

protected:
    const framework::MessageMap* GetMessageMap() const override;
    LRESULT OnTimer(WPARAM wParam, LPARAM lParam);
    LRESULT OnCloseLater(WPARAM wParam, LPARAM lParam);
    LRESULT OnDestroy(WPARAM wParam, LPARAM lParam);

private:
    static void OnPlayerEvent(void* user, DISPID id, DISPPARAMS* params);

    static const framework::MessageEntry kEntries[];
    static const framework::MessageMap kMap;

    Callbacks callbacks_;
    framework::ControlHost host_;
    bool inPlayerEvent_ = false;
};

}  // namespace kelpo
