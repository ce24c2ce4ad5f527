// The runaway-script prompt, a dialog made from a template in memory.
#include "host/projector/script_prompt_win32.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace kelpo {

namespace {

// Control ID of the message text, and the ID of the timer that checks whether the script is still
// running.
constexpr int kMessageText = 100;
constexpr UINT_PTR kRunCheckTimer = 1;

// Passed to PromptProc through DWLP_USER. It lives on AskAboutRunawayScript's stack for as long as
// the modal dialog runs.
struct PromptState {
    bool (*stillRunning)(void* user);
    void* user;
    const char* title;
    std::string text;
};

// A dialog template: header, then items, each DWORD-aligned, texts in
// UTF-16 (ours are ASCII).
class TemplateWriter {
public:
    void Word(WORD w) { words_.push_back(w); }
    void Text(const char* text) {
        // Each byte is zero-extended into one UTF-16 unit, which maps correctly only for ASCII. A
        // 0 unit ends the text.
        for (const char* c = text; *c; ++c) Word(static_cast<unsigned char>(*c));
        Word(0);
    }
    void Align() {
        // Counted in WORDs: an odd count such as 7 gets one padding word, making 8, so the next
        // field starts on a DWORD boundary.
        if (words_.size() % 2) Word(0);
    }
    void Dword(DWORD d) {
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    // Writes one item: style, extended style 0, position and size in dialog units, ID, then 0xFFFF
    // followed by an atom naming a predefined class.
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD classAtom,
              const char* text) {
        Align();
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        Word(x);
        Word(y);
        Word(cx);
        Word(cy);
        Word(id);
        Word(0xFFFF);
        Word(classAtom);
        Text(text);
        Word(0);  // no creation data
    }
    // Valid only while the writer lives and no more words are added.
    const DLGTEMPLATE* Get() { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    std::vector<WORD> words_;
};

constexpr WORD kButtonClass = 0x0080;
constexpr WORD kStaticClass = 0x0082;

INT_PTR CALLBACK PromptProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Still null for messages that arrive before WM_INITDIALOG stores the state.
    auto* state = reinterpret_cast<PromptState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            state = reinterpret_cast<PromptState*>(lParam);
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            SetWindowTextA(dialog, state->title);
            SetDlgItemTextA(dialog, kMessageText, state->text.c_str());
            // Every 250 ms the timer asks whether the script is still running. Once it has
            // finished, the dialog ends with 0, which the caller reads as Gone.
            SetTimer(dialog, kRunCheckTimer, 250, nullptr);
            SetForegroundWindow(dialog);
            return TRUE;
        case WM_TIMER:
            if (wParam == kRunCheckTimer && state && !state->stillRunning(state->user))
                EndDialog(dialog, 0);
            return TRUE;
        case WM_COMMAND:
            // The button's ID becomes the dialog result directly.
            if (LOWORD(wParam) == kScriptPromptStop || LOWORD(wParam) == kScriptPromptWait) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        case WM_DESTROY:
            KillTimer(dialog, kRunCheckTimer);
            return FALSE;
    }
    return FALSE;
}

}  // namespace

ScriptPromptAnswer AskAboutRunawayScript(const std::string& title, unsigned seconds,
                                         bool (*stillRunning)(void* user), void* user) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "A script is not responding: it has been running for %u seconds.\r\n\r\n"
                  "Stop the script, or wait for it to finish?",
                  seconds);
    // The title pointer is borrowed from `title`, which outlives the modal dialog.
    PromptState state{stillRunning, user, title.c_str(), text};

    TemplateWriter t;
    t.Dword(DS_MODALFRAME | DS_CENTER | DS_SETFONT | DS_SETFOREGROUND | WS_POPUP | WS_CAPTION |
            WS_SYSMENU | WS_VISIBLE);
    t.Dword(WS_EX_TOPMOST);
    // The header after the styles: item count 3, position 0,0, size 230 by 80 dialog units.
    t.Word(3);  // items
    t.Word(0);
    t.Word(0);
    t.Word(230);
    t.Word(80);
    t.Word(0);  // no menu
    t.Word(0);  // the standard class
    t.Text("");
    // Because of DS_SETFONT, the point size and face name follow the empty title.
    t.Word(8);
    t.Text("MS Shell Dlg");
    t.Item(SS_LEFT, 10, 10, 210, 36, kMessageText, kStaticClass, "");
    t.Item(BS_PUSHBUTTON | WS_TABSTOP, 62, 56, 50, 14, kScriptPromptStop, kButtonClass, "Stop");
    t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 118, 56, 50, 14, kScriptPromptWait, kButtonClass,
           "Wait");

    // Modal with no owner; it blocks until EndDialog. If the dialog cannot be created the result
    // is -1, which falls through to Wait.
    INT_PTR answer = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), t.Get(), nullptr,
                                             PromptProc, reinterpret_cast<LPARAM>(&state));
    if (answer == kScriptPromptStop) return ScriptPromptAnswer::Stop;
    // Only the timer ends the dialog with 0, meaning the script finished by itself.
    if (answer == 0) return ScriptPromptAnswer::Gone;
    return ScriptPromptAnswer::Wait;  // Wait, Esc, the close box, or no dialog at all
}

}  // namespace kelpo
