// The DirectX class (Windows only): the screen's display mode through
// DirectDraw, with the exclusive full-screen cooperative level it needs,
// and the attached joysticks through DirectInput. Each engine's class keeps
// its own DirectDraw object; when the class goes (with its engine) a mode
// it changed is put back before the object is released.
#include <string>
#include <vector>

#include "devices/directx_classes.h"
#include "devices/directx_com_win32.h"
#include "devices/joystick_class_win32.h"
#include "runtime/script_api.h"

namespace kelpo {
namespace {

// Per-class state, allocated in RegisterDirectXClasses and freed by ReleaseDisplay. draw is
// created on first need and then kept, so later calls reuse the same object and the cooperative
// level it holds.
struct DisplayState {
    IDirectDraw* draw = nullptr;
    bool levelPending = true;  // the exclusive cooperative level is still to be set
};

// These indices follow the row order of kMethods, which DirectXMethod switches on, so the two must
// stay in step.
enum Method { kSetDisplayMode, kRestore, kCanSetDisplayMode, kAcquireJoystick };
const MemberRow kMethods[] = {
    {"setDisplayMode",
     "setDisplayMode(width, height, bitsPerPixel) -> Boolean: switches the screen to that mode, "
     "taking it for this program alone; false when the mode cannot be set or an argument is "
     "not an Integer"},
    {"restore",
     "restore() -> Boolean: gives the screen back and returns to the desktop's display mode"},
    {"canSetDisplayMode", "canSetDisplayMode() -> Boolean: whether DirectDraw is available"},
    {"acquireJoystick",
     "acquireJoystick(guid) -> Joystick: the attached joystick of that instance GUID, as new "
     "Joystick(guid); null when it cannot be acquired"},
};
// Paired with kProperties in the same way: kJoysticks is its row 0.
enum Property { kJoysticks };
const MemberRow kProperties[] = {
    {"joysticks",
     "Array, read-only: the attached joysticks as Objects {name, guid}, in DirectInput's order; "
     "empty without DirectInput"},
};

DisplayState* StateOf(NativeClass* klass) { return static_cast<DisplayState*>(ClassData(klass)); }

// Every argument is checked before DirectDraw is touched, so a call with bad arguments creates
// nothing. The exclusive full-screen level is requested once and then kept until Restore, because
// the mode change is made under it.
bool SetDisplayMode(DisplayState* display, const Value* args) {
    for (int k = 1; k <= 3; ++k) {
        if (!IsIntegerArg(args, k)) return false;
    }
    // A value outside what a DWORD holds is passed as 0. For example, -1 gives 0 and 640 gives
    // 640.
    auto dimension = [&](int k) {
        const int64_t value = args[k].integer;
        return value < 0 || value > 0xFFFFFFFF ? DWORD(0) : static_cast<DWORD>(value);
    };
    // An object made here stays in display->draw even when the cooperative level below is refused.
    if (!display->draw && !(display->draw = CreateDirectDraw())) return false;
    if (display->levelPending) {
        if (FAILED(display->draw->SetCooperativeLevel(CooperativeWindow(),
                                                      DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)))
            return false;
        display->levelPending = false;
    }
    return SUCCEEDED(display->draw->SetDisplayMode(dimension(1), dimension(2), dimension(3)));
}

// Without a DirectDraw object nothing was changed, so there is nothing to give back. levelPending
// returns to true so the next setDisplayMode asks for the exclusive level again. When the normal
// level is refused, levelPending stays false.
bool Restore(DisplayState* display) {
    if (!display->draw) return true;
    if (FAILED(display->draw->SetCooperativeLevel(CooperativeWindow(), DDSCL_NORMAL))) return false;
    display->draw->RestoreDisplayMode();
    display->levelPending = true;
    return true;
}

// Probes by making a throwaway object and releasing it; the object kept for setDisplayMode is not
// created here.
bool CanSetDisplayMode(DisplayState* display) {
    if (display->draw) return true;
    IDirectDraw* draw = CreateDirectDraw();
    if (!draw) return false;
    draw->Release();
    return true;
}

// new Joystick(guid) through the engine's Joystick class.
Value AcquireJoystick(ScriptContext* context, Value* args) {
    // Builds the instance through the global Joystick, exactly as a script's new Joystick(guid)
    // would. The result is null when that global is not a native without data, or when
    // construction fails.
    if (!IsStringArg(args, 1)) return MakeNull();
    const Value joystickClass = GetGlobal(context, "Joystick");
    if (joystickClass.tag != ValueTag::Native || joystickClass.native->data != nullptr)
        return MakeNull();
    Value made = MakeNull();
    if (!ConstructNative(context, joystickClass, args, &made)) made = MakeNull();
    return made;
}

// Every member answers 1; an unknown index leaves *out untouched.
int DirectXMethod(ScriptContext* context, NativeClass* klass, void*, int member, Value* out,
                  Value* args) {
    DisplayState* display = StateOf(klass);
    switch (member) {
        case kSetDisplayMode: *out = MakeBoolean(SetDisplayMode(display, args)); break;
        case kRestore: *out = MakeBoolean(Restore(display)); break;
        case kCanSetDisplayMode: *out = MakeBoolean(CanSetDisplayMode(display)); break;
        case kAcquireJoystick: *out = AcquireJoystick(context, args); break;
    }
    return 1;
}

// Copies each enumerated instance into the vector and continues the enumeration.
BOOL CALLBACK CollectDevice(LPCDIDEVICEINSTANCEA device, LPVOID found) {
    static_cast<std::vector<DIDEVICEINSTANCEA>*>(found)->push_back(*device);
    return DIENUM_CONTINUE;
}

// Devices are enumerated afresh on each read, so every property read builds a new array of what is
// attached at that moment.
Value Joysticks(ScriptContext* context) {
    std::vector<DIDEVICEINSTANCEA> devices;
    if (IDirectInputA* input = CreateDirectInput()) {
        input->EnumDevices(DIDEVTYPE_JOYSTICK, CollectDevice, &devices, DIEDFL_ATTACHEDONLY);
        input->Release();
    }
    Value list = NewArray(context, 0);
    for (size_t i = 0; i < devices.size(); ++i) {
        // The last byte of the name buffer is set to zero, so a name that fills the buffer still
        // ends.
        devices[i].tszInstanceName[sizeof devices[i].tszInstanceName - 1] = 0;
        ScriptObject* entry = NewObject(context);
        PutProperty(context, entry, InternAtom(context, "name"),
                    AnsiString(context, devices[i].tszInstanceName));
        PutProperty(context, entry, InternAtom(context, "guid"),
                    AnsiString(context, GuidText(devices[i].guidInstance)));
        ArraySet(context, list, MakeObject(entry), i);
        list.array->length = i + 1;
    }
    return list;
}

int DirectXProperty(ScriptContext* context, NativeClass*, void*, int member, int isSet, Value* io) {
    if (!isSet && member == kJoysticks) *io = Joysticks(context);
    return 1;  // read-only: writes are accepted and ignored
}

// The class object itself: the global while it still holds this class.
void ConstructDirectX(ScriptContext* context, NativeClass* klass, Value*, Value* out) {
    // Both new DirectX() and DirectX() hand back the class object itself while the global still is
    // that object. Once the global has been replaced, a fresh native with no data is bound to this
    // class instead.
    const Value global = GetGlobal(context, "DirectX");
    if (global.tag == ValueTag::Native && global.native->klass == klass &&
        global.native->data == nullptr) {
        *out = global;
        return;
    }
    *out = BindNative(context, klass, nullptr);
}

void CallDirectX(ScriptContext* context, NativeClass* klass, void*, Value* out, Value* args) {
    ConstructDirectX(context, klass, args, out);
}

// A mode this engine set does not outlive it.
void ReleaseDisplay(ScriptContext* context, void* data) {
    auto* display = static_cast<DisplayState*>(data);
    if (display->draw) {
        // Only a level this class took, shown by levelPending being false, is undone before the
        // object is released.
        if (!display->levelPending) Restore(display);
        display->draw->Release();
    }
    delete display;
}

const ClassSpec kDirectXClass = {
    .name = "DirectX",
    .text = u"[object DirectX]",
    .about =
        "Display modes through DirectDraw and the attached joysticks through DirectInput; "
        "used through the class itself",
    .methods = kMethods,
    .method = DirectXMethod,
    .properties = kProperties,
    .property = DirectXProperty,
    .call = CallDirectX,
    .construct = ConstructDirectX,
};

}  // namespace

void RegisterDirectXClasses(ScriptContext* context) {
    // DirectX is defined before Joystick. The class owns the new DisplayState, and ReleaseDisplay
    // frees it.
    DefineClass(context, kDirectXClass, new DisplayState, ReleaseDisplay);
    RegisterJoystickClass(context);
}

}  // namespace kelpo
