// The message loop with idle processing.
#include "host/framework/application.h"

namespace kelpo::framework {

namespace {
// The one object Current returns. Each constructor overwrites it, so a later Application replaces
// an earlier one. A destructor clears it only when it still points at that object.
Application* currentApplication = nullptr;

// Messages that do not end an idle period: they arrive constantly and carry
// no new work.
bool IsIdleMessage(const MSG& message) {
    // True for every message except the four named here. After such a message Run starts idle
    // processing again with a count of 0, so mouse moves, paints and the timer message never
    // restart it.
    return message.message != WM_MOUSEMOVE && message.message != WM_NCMOUSEMOVE &&
           message.message != WM_PAINT && message.message != 0x0118;  // the caret blink timer
}
}  // namespace

Application::Application() { currentApplication = this; }

Application::~Application() {
    if (currentApplication == this) currentApplication = nullptr;
}

Application* Application::Current() { return currentApplication; }

bool Application::PreTranslateMessage(MSG& message) {
    if (!mainWindow_) return false;
    // Nothing is translated until a main window is set. The menu table is tried only when the main
    // table did not translate the message.
    if (accelerators_ && TranslateAcceleratorA(mainWindow_, accelerators_, &message)) return true;
    return menuAccelerators_ && TranslateAcceleratorA(mainWindow_, menuAccelerators_, &message);
}

int Application::Run() {
    if (!InitInstance()) return ExitInstance();
    MSG message;
    bool idle = true;
    long idleCount = 0;
    for (;;) {
        // PM_NOREMOVE only checks whether a message waits and leaves it for GetMessageA. If OnIdle
        // returns true, true and then false for counts 0, 1 and 2, idle turns stop until a
        // qualifying message sets idle again.
        while (idle && !PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++)) idle = false;
        }
        BOOL got = GetMessageA(&message, nullptr, 0, 0);
        // GetMessageA returns 0 for WM_QUIT, whose wParam becomes the exit code. It returns -1 on
        // error, which keeps the previous exitCode_.
        if (got == 0 || got == -1) {
            if (got == 0) exitCode_ = static_cast<int>(message.wParam);
            break;
        }
        if (!PreTranslateMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (IsIdleMessage(message)) {
            idle = true;
            idleCount = 0;
        }
    }
    return ExitInstance();
}

}  // namespace kelpo::framework
