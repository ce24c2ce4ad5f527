// The SplashWnd class: one class object that opens and drives the splash
// window. Constructing it opens the window when none is open and answers
// the class object (Null when the window cannot be made); the handlers run
// in the engine that opened the window, with the class object as `this`.
#include <memory>

#include "hostobjects/option_objects.h"
#include "hostobjects/projector_port_win32.h"
#include "hostobjects/splash_class.h"
#include "hostobjects/splash_window_win32.h"
#include "runtime/script_api.h"
#include "syslib/engine_entry.h"
#include "syslib/host_window_win32.h"

namespace kelpo {
namespace {

// Name of the global that OpenSplash sets in the opening engine to the splash window's value; the
// window property reads it back from the asking engine, and only while a window is open.
constexpr char kWindowGlobal[] = "$_QANTOR_SPLASH_WINDOW";

// Each enumerator names the row at its position in kMethods, so the enum and the table must keep
// the same order.
enum Method { kLoadSwf };
const MemberRow kMethods[] = {
    {"loadSWF", "loadSWF(path) -> Boolean: the splash window plays the movie"},
};
// In the same order as the kProperties rows; SplashProperty switches on these numbers.
enum Property { kTimeout, kWindow, kOnFSCommand, kOnTimeout };
const MemberRow kProperties[] = {
    {"timeout",
     "write-only: Integer milliseconds after which onTimeout is called and the splash window "
     "closes"},
    {"window", "Window, read-only: the splash window; null when none is open"},
    {"onFSCommand",
     "Function: called with the command and argument of the splash movie's FSCommands"},
    {"onTimeout", "Function: called when the timeout has passed, before the window closes"},
};

// One splash state for the whole process, shared by every engine. engine is null while no engine
// owns the window, and both handlers stay Null until their owner assigns a Function.
struct SplashState {
    framework::WindowPtr<SplashWindow> window;
    ScriptContext* engine = nullptr;  // the engine that opened the window
    Value onFSCommand = MakeNull();
    Value onTimeout = MakeNull();
};

// Function-local static, made on first use, so every caller sees the same state.
SplashState& State() {
    static SplashState state;
    return state;
}

// The window object stays in the state after its window is destroyed (for example after a
// timeout), so both the object and its handle are checked.
bool IsOpen() { return State().window && State().window->IsOpen(); }

// Calls a handler of the opening engine with the class object as `this`.
void CallHandler(const Value& stored, const std::string* command, const std::string* args) {
    SplashState& state = State();
    if (!state.engine || stored.tag != ValueTag::Function) return;
    ScriptContext* context = state.engine;
    Value handler = stored;
    EngineEntryScope entry;
    CatchRaise(context, [&] {
        CallbackRoots roots(context);
        Value self = GetGlobal(context, "SplashWnd");
        // The first value holds the count of the values after it. An FSCommand "quit" with
        // argument "" gives {2, "quit", ""} and passes 3 values; a timeout gives {0} and passes 1.
        Value callArgs[3] = {MakeInteger(0), MakeUndefined(), MakeUndefined()};
        int count = 0;
        if (command && args) {
            // Each string is added to roots as soon as it is made, before the next string is
            // allocated.
            callArgs[1] = AnsiString(context, *command);
            roots.Push(callArgs[1]);
            callArgs[2] = AnsiString(context, *args);
            roots.Push(callArgs[2]);
            count = 2;
        }
        callArgs[0] = MakeInteger(count);
        CallValue(context, &self, &handler, count + 1, callArgs);
    });
}

void OnSplashCommand(const std::string& command, const std::string& args) {
    CallHandler(State().onFSCommand, &command, &args);
}
void OnSplashTimeout() { CallHandler(State().onTimeout, nullptr, nullptr); }

// The option object is always made first. When a window is already open, that object is answered
// and the window, its owner and its handlers are left as they are.
void OpenSplash(ScriptContext* context, NativeClass* klass, Value* args, Value* out) {
    const Value self = [&] {
        Value tmp;
        ConstructOptionObject(context, klass, args, &tmp);
        return tmp;
    }();
    if (IsOpen()) {
        *out = self;
        return;
    }
    SplashState& state = State();
    SplashWindow::Callbacks callbacks;
    callbacks.fsCommand = OnSplashCommand;
    callbacks.timeout = OnSplashTimeout;
    auto window = framework::MakeWindow<SplashWindow>(callbacks);
    // Arguments 1, 2 and 3 are width, height and topmost. Missing sizes are 0, and
    // SplashWindow::Open then uses its default size.
    const int width = static_cast<int>(IntegerArg(args, 1, 0));
    const int height = static_cast<int>(IntegerArg(args, 2, 0));
    const bool topmost = HasArg(args, 3) && ToBoolean(context, args[3]);
    // Tested on the 64-bit values before the int cast, so a width of 4294967396, which would cast
    // to 100, is refused.
    const bool tooLarge = IntegerArg(args, 1, 0) > 20000 || IntegerArg(args, 2, 0) > 20000;
    // On failure the new window object is destroyed at the end of the function, and the state
    // keeps whatever it held before.
    if (tooLarge ||
        !window->Open(ProjectorMainWindow(), width, height, topmost, ProjectorPlayerFile())) {
        *out = MakeNull();
        return;
    }
    // Only a window that opened replaces the previous object. Its handlers start Null, so handlers
    // set for an earlier window never fire for this one.
    state.window = std::move(window);
    state.engine = context;
    state.onFSCommand = state.onTimeout = MakeNull();
    SetGlobal(context, kWindowGlobal, WindowValueOf(context, state.window->Handle()));
    *out = self;
}

// Calling SplashWnd as a function behaves like constructing it.
void CallSplash(ScriptContext* context, NativeClass* klass, void*, Value* out, Value* args) {
    OpenSplash(context, klass, args, out);
}

int SplashMethod(ScriptContext* context, NativeClass*, void*, int member, Value* out, Value* args) {
    if (member == kLoadSwf) {
        std::string path;
        // The checks run in order: without an open window, state.window is never dereferenced. The
        // result is false when arg 1 is not a String, when BoundedAnsi fails or when the movie
        // does not load.
        bool loaded = IsOpen() && IsStringArg(args, 1) &&
                      BoundedAnsi(context, args[1], kMaxPathText, path) &&
                      State().window->LoadMovie(path);
        *out = MakeBoolean(loaded);
    }
    return 1;
}

int SplashProperty(ScriptContext* context, NativeClass*, void*, int member, int isSet, Value* io) {
    SplashState& state = State();
    // Only the engine that opened the window can read or set the handlers; every other engine
    // reads Undefined and its writes are ignored.
    const bool ours = context == state.engine;
    if (!isSet) {
        switch (member) {
            case kWindow: *io = IsOpen() ? GetGlobal(context, kWindowGlobal) : MakeNull(); break;
            case kOnFSCommand: *io = ours ? state.onFSCommand : MakeUndefined(); break;
            case kOnTimeout: *io = ours ? state.onTimeout : MakeUndefined(); break;
            default: *io = MakeUndefined(); break;
        }
        // An unset handler (Null) reads as Undefined, while window reads Null when no window is
        // open.
        if (io->tag == ValueTag::Null && member != kWindow) *io = MakeUndefined();
        return 1;
    }
    switch (member) {
        case kTimeout:
            // Only Integers from 0 to 0x7FFFFFFF are used, so the UINT cast never wraps; -1, a
            // Float, or any write while no window is open is dropped. Each write restarts the
            // timer.
            if (IsOpen() && io->tag == ValueTag::Integer && io->integer >= 0 &&
                io->integer <= 0x7FFFFFFF)
                state.window->StartTimer(static_cast<UINT>(io->integer));
            break;
        case kOnFSCommand:
        case kOnTimeout:
            // Values that are not Functions are ignored.
            if (ours && io->tag == ValueTag::Function)
                (member == kOnFSCommand ? state.onFSCommand : state.onTimeout) = *io;
            break;
        default: break;
    }
    return 1;
}

// The engine goes: its handlers go with it, and so does its window.
void ReleaseSplashEngine(ScriptContext* context, void* engine) {
    SplashState& state = State();
    if (state.engine != engine) return;
    state.engine = nullptr;
    state.onFSCommand = state.onTimeout = MakeNull();
    if (state.window) state.window->Close();
}

const ClassSpec kSplashClass = {
    .name = "SplashWnd",
    .text = u"[object SplashWindow]",
    .about =
        "The splash window, playing its own movie until its timeout: new SplashWnd(width, "
        "height, topmost) opens it when none is open",
    .methods = kMethods,
    .method = SplashMethod,
    .properties = kProperties,
    .property = SplashProperty,
    .call = CallSplash,
    .construct = OpenSplash,
};

}  // namespace

// context is passed again as the release data, and ReleaseSplashEngine compares it with
// state.engine.
void RegisterSplashWndClass(ScriptContext* context) {
    DefineClass(context, kSplashClass, context, ReleaseSplashEngine);
}

}  // namespace kelpo
