// The runaway-script prompt: a message box whose Yes and No buttons are
// renamed Stop and Wait while it opens.
#include "player/control/script_prompt.h"

#include <windows.h>

#include <cwchar>

namespace kelpo::control {

namespace {

struct Prompt {
    double seconds;
    bool stop = false;
};

// Renames the buttons of the box this thread opens.
LRESULT CALLBACK OnBoxOpening(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        SetDlgItemTextW(box, IDYES, L"Stop");
        SetDlgItemTextW(box, IDNO, L"Wait");
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

DWORD WINAPI ShowPrompt(void* user) {
    auto* prompt = static_cast<Prompt*>(user);
    wchar_t text[256];
    std::swprintf(text, sizeof text / sizeof *text,
                  L"A script is not responding: it has been running for %u seconds.\r\n\r\n"
                  L"Stop the script, or wait for it to finish?",
                  static_cast<unsigned>(prompt->seconds));
    HHOOK hook = SetWindowsHookExW(WH_CBT, OnBoxOpening, nullptr, GetCurrentThreadId());
    int answer =
        MessageBoxW(nullptr, text, L"Kelpo movie player",
                    MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND);
    if (hook) UnhookWindowsHookEx(hook);
    prompt->stop = answer == IDYES;
    return 0;
}

}  // namespace

bool AskToStopScript(double seconds) {
    Prompt prompt{seconds};
    HANDLE thread = CreateThread(nullptr, 0, ShowPrompt, &prompt, 0, nullptr);
    if (!thread) return true;  // nobody can be asked: stop, as without a host
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return prompt.stop;
}

}  // namespace kelpo::control
