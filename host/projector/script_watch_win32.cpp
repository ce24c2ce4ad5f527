// The watch over the projector's script runs: error lines, the watch thread
// and the polls on the GUI thread.
#include "host/projector/script_watch_win32.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "host/data/script_error_line.h"
#include "host/projector/script_prompt_win32.h"
#include "runtime/script_api.h"

namespace kelpo {

namespace {

constexpr ULONGLONG kAskOnCloseAfter = 2000;   // ms a run has taken when a close is asked for
constexpr ULONGLONG kAskOnInputAfter = 10000;  // ms a run has taken when input waits
constexpr ULONGLONG kAskUnshownAfter = 10000;  // ms a run has taken with no window shown
constexpr ULONGLONG kWaitGrace = 10000;        // ms left alone after Wait
constexpr DWORD kWatchPeriod = 250;

struct Watch {
    std::mutex lock;
    // Host runs in progress on the GUI thread, innermost last.
    std::vector<ScriptContext*> running;
    ULONGLONG startedAt = 0;  // of the outermost
    unsigned serial = 0;      // counts outermost runs
    bool closeAsked = false;  // seen by a poll
    bool inputWaiting = false;
    // False while the thread shows no window (an endless Initialize runs
    // before the main window appears): nobody can ask to close, so the
    // prompt comes by itself after a longer time.
    bool windowShown = true;
    ULONGLONG quietUntil = 0;
    std::string title;
    HANDLE quit = nullptr;
    HANDLE thread = nullptr;
    RunWatcher watcher{};
};

Watch* gWatch = nullptr;

ScriptErrorPlace PlaceOf(ScriptContext* context) {
    ScriptErrorPlace place;
    const RunPlace run = CurrentRunPlace(context);
    if (run.source) place.line = run.line;
    if (run.runName) {
        place.script = run.runName;
    } else if (run.source) {
        place.script = BareScriptName(run.source);
    }
    if (run.function) place.function = run.function;
    return place;
}

void Began(void* user, ScriptContext* context) {
    auto* watch = static_cast<Watch*>(user);
    std::lock_guard<std::mutex> hold(watch->lock);
    if (watch->running.empty()) {
        watch->startedAt = GetTickCount64();
        ++watch->serial;
        watch->closeAsked = false;
        watch->inputWaiting = false;
        watch->windowShown = true;
        watch->quietUntil = 0;
    }
    watch->running.push_back(context);
}

void Ended(void* user, ScriptContext* context, bool completed) {
    auto* watch = static_cast<Watch*>(user);
    {
        std::lock_guard<std::mutex> hold(watch->lock);
        auto found = std::find(watch->running.rbegin(), watch->running.rend(), context);
        if (found != watch->running.rend()) watch->running.erase(std::next(found).base());
    }
    if (completed) return;
    std::string line = ScriptErrorLine(PlaceOf(context), ContextErrorText(context));
    TraceLine(line.c_str());
    OutputDebugStringA((line + "\n").c_str());
}

// On the GUI thread, inside the run: looks at what waits in its queue
// without taking anything out and without handling sent messages (which
// could start scripts of their own).
bool CloseRequestWaiting() {
    MSG msg;
    const UINT posted = PM_NOREMOVE | PM_QS_POSTMESSAGE;
    const UINT input = PM_NOREMOVE | PM_QS_INPUT;
    if (PeekMessageA(&msg, nullptr, WM_CLOSE, WM_CLOSE, posted)) return true;
    if (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, posted)) return true;
    if (PeekMessageA(&msg, nullptr, WM_SYSCOMMAND, WM_SYSCOMMAND, posted) &&
        (msg.wParam & 0xFFF0) == SC_CLOSE)
        return true;
    if (PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, input) && msg.wParam == VK_ESCAPE)
        return true;
    if (PeekMessageA(&msg, nullptr, WM_SYSKEYDOWN, WM_SYSKEYDOWN, input) && msg.wParam == VK_F4)
        return true;
    if (PeekMessageA(&msg, nullptr, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, input) &&
        msg.wParam == HTCLOSE)
        return true;
    return false;
}

BOOL CALLBACK FindShownWindow(HWND window, LPARAM found) {
    if (!IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
}

// Whether the GUI thread has a top-level window on screen.
bool ThreadShowsWindow() {
    bool found = false;
    EnumThreadWindows(GetCurrentThreadId(), FindShownWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

void Poll(void* user, ScriptContext*) {
    auto* watch = static_cast<Watch*>(user);
    bool close = CloseRequestWaiting();
    bool input = HIWORD(GetQueueStatus(QS_KEY | QS_MOUSEBUTTON)) != 0;
    bool shown = ThreadShowsWindow();
    std::lock_guard<std::mutex> hold(watch->lock);
    watch->closeAsked = watch->closeAsked || close;
    watch->inputWaiting = watch->inputWaiting || input;
    watch->windowShown = shown;
}

struct PromptRun {
    Watch* watch;
    unsigned serial;
};

bool StillRunning(void* user) {
    auto* run = static_cast<PromptRun*>(user);
    std::lock_guard<std::mutex> hold(run->watch->lock);
    return run->watch->serial == run->serial && !run->watch->running.empty();
}

DWORD WINAPI WatchThread(void* user) {
    auto* watch = static_cast<Watch*>(user);
    while (WaitForSingleObject(watch->quit, kWatchPeriod) == WAIT_TIMEOUT) {
        std::unique_lock<std::mutex> hold(watch->lock);
        if (watch->running.empty()) continue;
        ULONGLONG now = GetTickCount64();
        ULONGLONG taken = now - watch->startedAt;
        if (taken < kAskOnCloseAfter) continue;
        RequestPoll(watch->running.back());
        bool ask = now >= watch->quietUntil &&
                   (watch->closeAsked || (watch->inputWaiting && taken >= kAskOnInputAfter) ||
                    (!watch->windowShown && taken >= kAskUnshownAfter));
        if (!ask) continue;
        PromptRun run{watch, watch->serial};
        hold.unlock();
        ScriptPromptAnswer answer = AskAboutRunawayScript(
            watch->title, static_cast<unsigned>(taken / 1000), StillRunning, &run);
        hold.lock();
        if (watch->serial != run.serial || watch->running.empty()) continue;
        if (answer == ScriptPromptAnswer::Stop) {
            for (ScriptContext* context : watch->running) RequestStop(context);
        } else {
            watch->quietUntil = GetTickCount64() + kWaitGrace;
            watch->closeAsked = false;
            watch->inputWaiting = false;
        }
    }
    return 0;
}

}  // namespace

void StartScriptWatch(const std::string& title) {
    if (gWatch) return;
    auto* watch = new Watch;
    watch->title = title;
    watch->watcher = RunWatcher{watch, Began, Ended, Poll};
    watch->quit = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetRunWatcher(&watch->watcher);
    if (watch->quit) watch->thread = CreateThread(nullptr, 0, WatchThread, watch, 0, nullptr);
    gWatch = watch;
}

void StopScriptWatch() {
    Watch* watch = gWatch;
    if (!watch) return;
    SetRunWatcher(nullptr);
    gWatch = nullptr;
    if (watch->thread) {
        SetEvent(watch->quit);
        // A prompt still up closes within a quarter second: the run it asks
        // about has ended, as no script runs at exit.
        bool ended = WaitForSingleObject(watch->thread, 5000) == WAIT_OBJECT_0;
        CloseHandle(watch->thread);
        if (!ended) return;  // the thread still holds the record: leave it
    }
    if (watch->quit) CloseHandle(watch->quit);
    delete watch;
}

}  // namespace kelpo
