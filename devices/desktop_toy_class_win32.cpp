// The DesktopToy class (Windows only): moves the projector's main window
// over the desktop on its own, creeping after the cursor or thrown like a
// ball (devices/desktop_toy_motion.h has the rules), and names the sprite
// that transparent mode shows as the window (syslib/sprite_target.h).
//
// There is one toy per process, driven by a 10-millisecond thread timer
// on the GUI thread. Each engine registers its own class object over the
// same toy; the onStop handler and the running motion remember the engine
// they came from, and when that engine's class goes (the engine is
// destroyed) the motion stops without a call and the handler is dropped,
// so no tick ever calls into an engine that no longer exists.
//
// Without a main window (the kelpo command) there is nothing to move:
// act and followCursor start no motion and stop calls no handler.
#include <windows.h>

#include <string>

#include "runtime/script_api.h"
#include "devices/desktop_toy_class.h"
#include "devices/desktop_toy_motion.h"
#include "syslib/engine_entry.h"
#include "syslib/host_window_win32.h"
#include "syslib/sprite_target.h"

namespace kelpo {
namespace {

enum Mode { kStill, kFollowing, kFlying };

constexpr UINT kTickMilliseconds = 10;

// Movie clip paths and frame labels longer than this are not taken.
constexpr size_t kMaxSpriteText = 1024;

// The process's toy. `engine` fields name the engine a value belongs to;
// they are cleared when that engine's class goes.
struct Toy {
    int mode = kStill;
    UINT_PTR timer = 0;
    ScriptContext* motionEngine = nullptr;  // the engine that started the motion
    ToyFlight flight;
    Value handler{};  // onStop, a Function of handlerEngine
    ScriptContext* handlerEngine = nullptr;
    NativeClass* handlerClass = nullptr;
    ScriptContext* spriteEngine = nullptr;  // the engine that last named the sprite
};

Toy& TheToy() {
    static Toy toy;
    return toy;
}

enum Method { kAct, kStop };
const MemberRow kMethods[] = {
    {"act",
     "act(speed, direction, acceleration, accelerationDirection, loss [, bounce]) -> nothing: "
     "throws the main window from where it is at speed pixels per second toward direction "
     "(degrees, 0 right, 90 down) under the acceleration in pixels per second squared; with "
     "bounce it bounces off the work area's edges losing loss percent (0 to 100) of its energy each "
     "time, else it stops at the first edge. The first five must be Integers"},
    {"stop", "stop() -> nothing: stops any motion and calls onStop with the window's left and top"},
};
enum Property { kSpriteBounds, kSpriteInfoFrame, kFollowCursor, kOnStop };
const MemberRow kProperties[] = {
    {"spriteBounds",
     "String: the movie clip whose bounds (xMin, yMin, xMax, yMax) transparent mode shows as the "
     "window; \"\" for none. Other values are ignored"},
    {"spriteInfoFrame",
     "String: the frame label called on _root before each transparent paint; \"\" for none"},
    {"followCursor",
     "Boolean: true while the window creeps after the cursor; true starts that, false stops any "
     "motion"},
    {"onStop",
     "Function: called when a motion stops, with the window's left and top as Integers and the "
     "class as this"},
};

HWND MainWindow() {
    HWND main = SyslibMainWindow();
    return main && IsWindow(main) ? main : nullptr;
}

ToyRect RectOf(const RECT& rect) { return ToyRect{rect.left, rect.top, rect.right, rect.bottom}; }

ToyRect WorkArea() {
    RECT area{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) {
        area.right = GetSystemMetrics(SM_CXSCREEN);
        area.bottom = GetSystemMetrics(SM_CYSCREEN);
    }
    return RectOf(area);
}

// One clock for the start of a flight and every tick.
int64_t NowMilliseconds() { return static_cast<int64_t>(GetTickCount64()); }

void MoveMainWindow(HWND main, ToyPoint corner) {
    SetWindowPos(main, nullptr, corner.x, corner.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void HaltTimer(Toy& toy) {
    if (toy.timer) KillTimer(nullptr, toy.timer);
    toy.timer = 0;
    toy.mode = kStill;
    toy.motionEngine = nullptr;
}

// The class object `this` of the handler: the engine's global while it
// still holds this class, else a new class object of it.
Value ClassObject(ScriptContext* context, NativeClass* klass) {
    const Value global = GetGlobal(context, "DesktopToy");
    if (global.tag == ValueTag::Native && global.native->klass == klass &&
        global.native->data == nullptr)
        return global;
    return BindNative(context, klass, nullptr);
}

void CallStopHandler(HWND main) {
    Toy& toy = TheToy();
    if (toy.handler.tag != ValueTag::Function || !toy.handlerEngine || !main) return;
    RECT rect{};
    GetWindowRect(main, &rect);
    ScriptContext* context = toy.handlerEngine;
    // Copies: the handler may replace itself or start another motion.
    const Value handler = toy.handler;
    NativeClass* klass = toy.handlerClass;
    EngineEntryScope entry;
    CatchRaise(context, [&] {
        CallbackRoots roots(context);
        roots.Push(handler);
        Value self = ClassObject(context, klass);
        roots.Push(self);
        Value args[3] = {MakeInteger(2), MakeInteger(rect.left), MakeInteger(rect.top)};
        CallValue(context, &self, &handler, 3, args);
    });
}

// Stops any motion; the handler learns where the window came to rest.
void StopToy() {
    HaltTimer(TheToy());
    CallStopHandler(MainWindow());
}

void Follow(HWND main) {
    RECT rect{};
    POINT cursor{};
    GetWindowRect(main, &rect);
    GetCursorPos(&cursor);
    MoveMainWindow(main, FollowCursorStep(RectOf(rect), ToyPoint{cursor.x, cursor.y}, WorkArea()));
}

bool Fly(HWND main) {
    Toy& toy = TheToy();
    RECT rect{};
    GetWindowRect(main, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    const bool goesOn = StepFlight(toy.flight, width, height, WorkArea(), NowMilliseconds());
    MoveMainWindow(main, FlightCorner(toy.flight, width, height));
    return goesOn;
}

void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
    Toy& toy = TheToy();
    if (id != toy.timer) {
        KillTimer(nullptr, id);  // a timer of a motion that has ended
        return;
    }
    HWND main = MainWindow();
    if (!main) {
        HaltTimer(toy);  // the window has gone: nothing to move or report
        return;
    }
    if (toy.mode == kFollowing) {
        Follow(main);
    } else if (toy.mode != kFlying || !Fly(main)) {
        StopToy();
    }
}

// Starts a motion in `mode` for `context`; a running one stops first (and
// its handler runs, which may start yet another: this one replaces it).
void StartMotion(ScriptContext* context, int mode, const ToyFlight* flight) {
    Toy& toy = TheToy();
    if (toy.timer) StopToy();
    if (toy.timer) HaltTimer(toy);
    if (flight) toy.flight = *flight;
    toy.timer = SetTimer(nullptr, 0, kTickMilliseconds, Tick);
    if (!toy.timer) return;
    toy.mode = mode;
    toy.motionEngine = context;
}

void Act(ScriptContext* context, Value* args) {
    for (int k = 1; k <= 5; ++k) {
        if (!IsIntegerArg(args, k)) return;
    }
    const bool bounce = HasArg(args, 6) && ToInt32(context, args[6]) != 0;
    HWND main = MainWindow();
    if (!main) return;
    RECT rect{};
    GetWindowRect(main, &rect);
    auto number = [&](int k) { return static_cast<double>(args[k].integer); };
    const ToyFlight flight = StartFlight(RectOf(rect), number(1), number(2), number(3), number(4),
                                         number(5), bounce, NowMilliseconds());
    StartMotion(context, kFlying, &flight);
}

int ToyMethod(ScriptContext* context, NativeClass*, void*, int member, Value*, Value* args) {
    switch (member) {
        case kAct: Act(context, args); break;
        case kStop: StopToy(); break;
    }
    return 1;
}

void ReadText(ScriptContext* context, const std::string& text, Value* io) {
    *io = AnsiString(context, text);
}

void WriteText(ScriptContext* context, std::string& text, const Value& value) {
    std::string ansi;
    if (value.tag != ValueTag::String || !BoundedAnsi(context, value, kMaxSpriteText, ansi)) return;
    text = ansi;
    TheToy().spriteEngine = context;
}

int ToyProperty(ScriptContext* context, NativeClass* klass, void*, int member, int isSet,
                Value* io) {
    Toy& toy = TheToy();
    SpriteTarget& sprite = TheSpriteTarget();
    switch (member) {
        case kSpriteBounds:
            isSet ? WriteText(context, sprite.target, *io) : ReadText(context, sprite.target, io);
            break;
        case kSpriteInfoFrame:
            isSet ? WriteText(context, sprite.frameLabel, *io)
                  : ReadText(context, sprite.frameLabel, io);
            break;
        case kFollowCursor:
            if (!isSet) {
                *io = MakeBoolean(toy.mode == kFollowing);
            } else if (ToBoolean(context, *io)) {
                if (MainWindow()) StartMotion(context, kFollowing, nullptr);
            } else {
                StopToy();
            }
            break;
        case kOnStop:
            if (!isSet) {
                *io = toy.handler.tag == ValueTag::Function ? toy.handler : MakeUndefined();
            } else if (io->tag == ValueTag::Function) {
                toy.handler = *io;
                toy.handlerEngine = context;
                toy.handlerClass = klass;
            }
            break;
    }
    return 1;
}

void ConstructToy(ScriptContext* context, NativeClass* klass, Value*, Value* out) {
    *out = ClassObject(context, klass);
}

void CallToy(ScriptContext* context, NativeClass* klass, void*, Value* out, Value* args) {
    ConstructToy(context, klass, args, out);
}

// The handler belongs to the heap of the engine that set it.
void MarkToy(ScriptContext* context, NativeClass* klass, void*) {
    Toy& toy = TheToy();
    if (toy.handlerClass == klass) GcMarkValue(context, toy.handler);
}

// The engine's class goes (with the engine): what belongs to it goes too.
void ReleaseEngine(ScriptContext* context, void* engine) {
    Toy& toy = TheToy();
    if (toy.motionEngine == engine) HaltTimer(toy);
    if (toy.handlerEngine == engine) {
        toy.handler = MakeUndefined();
        toy.handlerEngine = nullptr;
        toy.handlerClass = nullptr;
    }
    if (toy.spriteEngine == engine) {
        TheSpriteTarget() = SpriteTarget{};
        toy.spriteEngine = nullptr;
    }
}

const ClassSpec kDesktopToyClass = {
    .name = "DesktopToy",
    .text = u"[object DesktopToy]",
    .about =
        "Moves the main window over the desktop: after the cursor, or thrown bouncing off the "
        "work area's edges; names the sprite transparent mode shows; used through the class itself",
    .methods = kMethods,
    .method = ToyMethod,
    .properties = kProperties,
    .property = ToyProperty,
    .call = CallToy,
    .construct = ConstructToy,
    .mark = MarkToy,
};

}  // namespace

void RegisterDesktopToyClass(ScriptContext* context) {
    DefineClass(context, kDesktopToyClass, context, ReleaseEngine);
}

}  // namespace kelpo
