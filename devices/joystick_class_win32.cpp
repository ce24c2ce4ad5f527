// The Joystick class (Windows only): one game controller acquired through
// DirectInput, its axes, point-of-view hats and buttons as of the last
// read(), and events for the four directions and each button held down.
// Nothing polls in the background: events fire inside read() only.
#include "devices/joystick_class_win32.h"

#include <cstring>
#include <string>

#include "runtime/script_api.h"
#include "devices/joystick_events.h"

namespace kelpo {
namespace {

// The order here matches kOnLeft through kOnPress, because JoystickProperty indexes handlers with
// member - kOnLeft.
enum Handler { kLeft, kUp, kRight, kDown, kPress, kHandlerCount };

// Instance data sized by instanceSize. The device is owned here until FinalizeJoystick. state is
// the last successful read, and handlers are kept alive by MarkJoystick.
struct JoystickData {
    IDirectInputDevice2A* device;
    JoystickState state;
    Value handlers[kHandlerCount];
};

// A device that keeps answering "input lost" is not waited for forever.
constexpr int kAcquireAttempts = 50;

// These indices follow the row order of kMethods.
enum Method { kRead, kButtonState };
const MemberRow kMethods[] = {
    {"read",
     "read() -> nothing: polls the device, keeps its state and calls onLeft or onRight, onUp or "
     "onDown, and onPress for each button held down"},
    {"buttonState",
     "buttonState(i) -> Boolean: whether button i (0 to 31) was down at the last read"},
};
// The values follow the row order of kProperties. Everything from kOnLeft onward is a handler, and
// the range test in JoystickProperty relies on those staying last.
enum Property {
    kX,
    kY,
    kZ,
    kRx,
    kRy,
    kRz,
    kUaxis,
    kVaxis,
    kPov0,
    kPov1,
    kPov2,
    kPov3,
    kButtons,
    kRange,
    kDeadzone,
    kOnLeft,
    kOnUp,
    kOnRight,
    kOnDown,
    kOnPress
};
const MemberRow kProperties[] = {
    {"x", "Integer, read-only: the X axis at the last read"},
    {"y", "Integer, read-only: the Y axis at the last read"},
    {"z", "Integer, read-only: the Z axis at the last read"},
    {"rx", "Integer, read-only: the X rotation at the last read"},
    {"ry", "Integer, read-only: the Y rotation at the last read"},
    {"rz", "Integer, read-only: the Z rotation at the last read"},
    {"uaxis", "Integer, read-only: the first slider at the last read"},
    {"vaxis", "Integer, read-only: the second slider at the last read"},
    {"pov0",
     "Integer, read-only: the first point-of-view hat in hundredths of a degree; -1 centred"},
    {"pov1", "Integer, read-only: the second point-of-view hat"},
    {"pov2", "Integer, read-only: the third point-of-view hat"},
    {"pov3", "Integer, read-only: the fourth point-of-view hat"},
    {"buttons", "Array, read-only: the names of the device's buttons 0, 1, 2, ..."},
    {"range", "Object, read-only: {xMin, xMax}, the X axis range; null when it cannot be read"},
    {"deadzone", "Integer, read-only: the X axis dead zone; undefined when it cannot be read"},
    {"onLeft", "Function: called by read while the stick is left of the dead zone"},
    {"onUp", "Function: called by read while the stick is above the dead zone"},
    {"onRight", "Function: called by read while the stick is right of the dead zone"},
    {"onDown", "Function: called by read while the stick is below the dead zone"},
    {"onPress", "Function: called by read with the number of each button held down"},
};

// Sets one DWORD property for the whole device; with DIPH_DEVICE, dwObj stays 0.
void SetDword(IDirectInputDevice2A* device, REFGUID property, DWORD value) {
    DIPROPDWORD word{};
    word.diph.dwSize = sizeof word;
    word.diph.dwHeaderSize = sizeof word.diph;
    word.diph.dwHow = DIPH_DEVICE;
    word.dwData = value;
    device->SetProperty(property, &word.diph);
}

// Asks for the X axis range by its offset in the joystick data format. On failure, min and max are
// left as they were.
bool ReadXRange(IDirectInputDevice2A* device, LONG& min, LONG& max) {
    DIPROPRANGE range{};
    range.diph.dwSize = sizeof range;
    range.diph.dwHeaderSize = sizeof range.diph;
    range.diph.dwObj = DIJOFS_X;
    range.diph.dwHow = DIPH_BYOFFSET;
    if (FAILED(device->GetProperty(DIPROP_RANGE, &range.diph))) return false;
    min = range.lMin, max = range.lMax;
    return true;
}

// Reads the X axis dead zone the same way as ReadXRange. On failure, deadZone is left as it was.
bool ReadXDeadZone(IDirectInputDevice2A* device, DWORD& deadZone) {
    DIPROPDWORD word{};
    word.diph.dwSize = sizeof word;
    word.diph.dwHeaderSize = sizeof word.diph;
    word.diph.dwObj = DIJOFS_X;
    word.diph.dwHow = DIPH_BYOFFSET;
    if (FAILED(device->GetProperty(DIPROP_DEADZONE, &word.diph))) return false;
    deadZone = word.dwData;
    return true;
}

// The properties every joystick gets: what fails is left as the device had it.
void SetUpProperties(IDirectInputDevice2A* device) {
    SetDword(device, DIPROP_BUFFERSIZE, 16);
    // Absolute mode makes the axes report positions rather than changes since the last read.
    SetDword(device, DIPROP_AXISMODE, DIPROPAXISMODE_ABS);
    DIPROPRANGE range{};
    range.diph.dwSize = sizeof range;
    range.diph.dwHeaderSize = sizeof range.diph;
    range.diph.dwHow = DIPH_DEVICE;
    range.lMin = -10000;
    range.lMax = 10000;
    // A device that refuses the range is given its own again (as its X
    // axis has it), so that every axis agrees.
    LONG min = 0, max = 0;
    // The device's own range is written back only when the new range is refused and the X range
    // can still be read. If both fail, the axes are left alone.
    if (FAILED(device->SetProperty(DIPROP_RANGE, &range.diph)) && ReadXRange(device, min, max)) {
        range.lMin = min;
        range.lMax = max;
        device->SetProperty(DIPROP_RANGE, &range.diph);
    }
    SetDword(device, DIPROP_DEADZONE, 2000);
    SetDword(device, DIPROP_SATURATION, 9500);
    DIDEVCAPS caps{};
    caps.dwSize = sizeof caps;
    // Autocentering is turned off only on devices whose capabilities report force feedback.
    if (SUCCEEDED(device->GetCapabilities(&caps)) && (caps.dwFlags & DIDC_FORCEFEEDBACK))
        SetDword(device, DIPROP_AUTOCENTER, DIPROPAUTOCENTER_OFF);
}

// Retries only while Acquire reports lost input, up to kAcquireAttempts times. Any other result,
// success or another error, stops the loop at once.
void Acquire(IDirectInputDevice2A* device) {
    for (int attempt = 0; attempt < kAcquireAttempts; ++attempt) {
        if (device->Acquire() != DIERR_INPUTLOST) return;
    }
}

// Steps of acquiring that decide: the data format and the cooperative
// level. Acquire itself may fail now; a later read acquires again.
bool SetUp(IDirectInputDevice2A* device) {
    // The data format is set first, because the properties and acquiring that follow depend on it.
    if (FAILED(device->SetDataFormat(&c_dfDIJoystick))) return false;
    SetUpProperties(device);
    // With the exclusive, background level, the device can be held even while the cooperating
    // window is not in front.
    if (FAILED(
            device->SetCooperativeLevel(CooperativeWindow(), DISCL_EXCLUSIVE | DISCL_BACKGROUND)))
        return false;
    Acquire(device);
    return true;
}

// Takes ownership of device: it is released here when setup fails, and otherwise held by the new
// instance.
Value MakeJoystick(ScriptContext* context, NativeClass* klass, IDirectInputDevice2A* device) {
    if (!SetUp(device)) {
        device->Release();
        return MakeNull();
    }
    Value out = MakeNull();
    auto* data = NewInstanceOf<JoystickData>(context, klass, &out);
    data->device = device;
    // The hats start centred. 0xFFFFFFFF reads as -1 through the pov properties before any read.
    data->state.pov[0] = data->state.pov[1] = data->state.pov[2] = data->state.pov[3] = 0xFFFFFFFF;
    return out;
}

// new Joystick(guid): the attached device of that instance GUID.
void ConstructJoystick(ScriptContext* context, NativeClass* klass, Value* args, Value* out) {
    *out = MakeNull();
    GUID guid;
    std::string text;
    // The text is capped at 64 characters; ParseGuid then accepts only the 38-character braced
    // form.
    if (!IsStringArg(args, 1) || !BoundedAnsi(context, args[1], 64, text) || !ParseGuid(text, guid))
        return;
    IDirectInputA* input = CreateDirectInput();
    if (!input) return;
    IDirectInputDeviceA* plain = nullptr;
    IDirectInputDevice2A* device = nullptr;
    // CreateDevice gives the base interface, and the Device2 interface is queried from it. The
    // base reference is released either way, so only the queried reference remains.
    if (SUCCEEDED(input->CreateDevice(guid, &plain, nullptr)) && plain) {
        plain->QueryInterface(IID_IDirectInputDevice2A, reinterpret_cast<void**>(&device));
        plain->Release();
    }
    input->Release();
    // MakeJoystick takes over the device, so no release is needed here.
    if (device) *out = MakeJoystick(context, klass, device);
}

// Calling Joystick(guid) without new constructs the same way.
void CallJoystick(ScriptContext* context, NativeClass* klass, void*, Value* out, Value* args) {
    ConstructJoystick(context, klass, args, out);
}

// Anything other than a function is skipped silently. The handler is rooted for the whole call,
// and this is null.
void CallHandler(ScriptContext* context, const Value& handler, Value* args, int count) {
    if (handler.tag != ValueTag::Function) return;
    const Value self = MakeNull();
    CallbackRoots roots(context);
    roots.Push(handler);
    CallValue(context, &self, &handler, count, args);
}

void Read(ScriptContext* context, JoystickData* joystick) {
    IDirectInputDevice2A* device = joystick->device;
    // Poll comes before GetDeviceState so that a polled device has fresh data.
    device->Poll();
    JoystickState state{};
    const HRESULT read = device->GetDeviceState(sizeof state, &state);
    // After lost input, the device is acquired again. The previous state stays, and no events fire
    // on this read.
    if (read == DIERR_INPUTLOST) {
        Acquire(device);
        return;
    }
    if (FAILED(read)) return;
    joystick->state = state;
    JoystickAxis axis;
    LONG min = 0, max = 0;
    DWORD deadZone = 0;
    // The range and dead zone are read again on every call, so EventsOf always judges with the
    // device's current values. A value that cannot be read is marked absent.
    if (ReadXRange(device, min, max)) axis.hasRange = true, axis.min = min, axis.max = max;
    if (ReadXDeadZone(device, deadZone)) {
        axis.hasDeadZone = true;
        // A dead zone above the int32_t maximum is clamped to 0x7FFFFFFF.
        axis.deadZone = deadZone > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(deadZone);
    }
    const JoystickEvents events = EventsOf(state, axis);
    // Copies: a handler may replace the others while it runs.
    Value handlers[kHandlerCount];
    std::memcpy(handlers, joystick->handlers, sizeof handlers);
    CallbackRoots roots(context);
    for (const Value& handler : handlers) roots.Push(handler);
    // Each direction handler gets the single argument 0. Left or right fires before up or down,
    // and the buttons come last.
    Value none[1] = {MakeInteger(0)};
    if (events.x == StickX::kLeft) CallHandler(context, handlers[kLeft], none, 1);
    if (events.x == StickX::kRight) CallHandler(context, handlers[kRight], none, 1);
    if (events.y == StickY::kUp) CallHandler(context, handlers[kUp], none, 1);
    if (events.y == StickY::kDown) CallHandler(context, handlers[kDown], none, 1);
    // Each set bit of pressed calls onPress(1, i). For example, pressed 0b101 gives onPress(1, 0)
    // and then onPress(1, 2).
    for (int i = 0; i < 32; ++i) {
        if (!(events.pressed & (1u << i))) continue;
        Value button[2] = {MakeInteger(1), MakeInteger(i)};
        CallHandler(context, handlers[kPress], button, 2);
    }
}

int JoystickMethod(ScriptContext* context, NativeClass*, void* data, int member, Value* out,
                   Value* args) {
    auto* joystick = static_cast<JoystickData*>(data);
    // With no instance data, as on the class object itself, the method answers 0.
    if (!joystick) return 0;
    switch (member) {
        case kRead: Read(context, joystick); break;
        case kButtonState:
            *out =
                MakeBoolean(IsIntegerArg(args, 1) && ButtonDown(joystick->state, args[1].integer));
            break;
    }
    return 1;
}

// Names are collected from button 0 upward and stop at the first button whose object information
// cannot be read, so the array holds consecutive buttons only, at most 32. The last byte of each
// name is set to zero.
Value ButtonNames(ScriptContext* context, IDirectInputDevice2A* device) {
    Value names = NewArray(context, 0);
    for (int i = 0; i < 32; ++i) {
        DIDEVICEOBJECTINSTANCEA object{};
        object.dwSize = sizeof object;
        if (FAILED(device->GetObjectInfo(&object, DIJOFS_BUTTON(i), DIPH_BYOFFSET))) break;
        object.tszName[sizeof object.tszName - 1] = 0;
        ArraySet(context, names, AnsiString(context, object.tszName), i);
        names.array->length = i + 1;
    }
    return names;
}

// A new object is built on each read from the device's current X range.
Value RangeObject(ScriptContext* context, IDirectInputDevice2A* device) {
    LONG min = 0, max = 0;
    if (!ReadXRange(device, min, max)) return MakeNull();
    ScriptObject* object = NewObject(context);
    PutProperty(context, object, InternAtom(context, "xMin"), MakeInteger(min));
    PutProperty(context, object, InternAtom(context, "xMax"), MakeInteger(max));
    return MakeObject(object);
}

int JoystickProperty(ScriptContext* context, NativeClass*, void* data, int member, int isSet,
                     Value* io) {
    auto* joystick = static_cast<JoystickData*>(data);
    if (!joystick) return 0;
    // Reading a handler gives the function or undefined. Assigning anything but a function is
    // ignored, so a handler cannot be cleared by assigning null.
    if (member >= kOnLeft) {
        Value& handler = joystick->handlers[member - kOnLeft];
        if (!isSet)
            *io = handler.tag == ValueTag::Function ? handler : MakeUndefined();
        else if (io->tag == ValueTag::Function)
            handler = *io;
        return 1;
    }
    if (isSet) return 1;  // read-only: accepted and ignored
    const JoystickState& state = joystick->state;
    switch (member) {
        case kX: *io = MakeInteger(state.x); break;
        case kY: *io = MakeInteger(state.y); break;
        case kZ: *io = MakeInteger(state.z); break;
        case kRx: *io = MakeInteger(state.rx); break;
        case kRy: *io = MakeInteger(state.ry); break;
        case kRz: *io = MakeInteger(state.rz); break;
        case kUaxis: *io = MakeInteger(state.sliders[0]); break;
        case kVaxis: *io = MakeInteger(state.sliders[1]); break;
        case kPov0:
        case kPov1:
        case kPov2:
        // The cast turns the centred value 0xFFFFFFFF into -1.
        case kPov3: *io = MakeInteger(static_cast<int32_t>(state.pov[member - kPov0])); break;
        case kButtons: *io = ButtonNames(context, joystick->device); break;
        case kRange: *io = RangeObject(context, joystick->device); break;
        // The dead zone is read from the device now, not taken from the last read().
        case kDeadzone: {
            DWORD deadZone = 0;
            *io =
                ReadXDeadZone(joystick->device, deadZone) ? MakeInteger(deadZone) : MakeUndefined();
            break;
        }
    }
    return 1;
}

void FinalizeJoystick(ScriptContext* context, NativeClass*, void* data) {
    auto* joystick = static_cast<JoystickData*>(data);
    // Unacquire comes before Release. Setting the device to null makes a second finalize do
    // nothing.
    if (!joystick || !joystick->device) return;
    joystick->device->Unacquire();
    joystick->device->Release();
    joystick->device = nullptr;
}

void MarkJoystick(ScriptContext* context, NativeClass*, void* data) {
    auto* joystick = static_cast<JoystickData*>(data);
    if (!joystick) return;
    // Marks the stored handlers, so functions referenced only from this instance survive
    // collection.
    for (const Value& handler : joystick->handlers) GcMarkValue(context, handler);
}

const ClassSpec kJoystickClass = {
    .name = "Joystick",
    .text = u"[object Joystick]",
    .about =
        "One game controller acquired through DirectInput: new Joystick(guid) with a GUID "
        "from DirectX.joysticks; null when it cannot be acquired",
    .methods = kMethods,
    .method = JoystickMethod,
    .properties = kProperties,
    .property = JoystickProperty,
    .call = CallJoystick,
    .construct = ConstructJoystick,
    .finalize = FinalizeJoystick,
    .mark = MarkJoystick,
    .instanceSize = sizeof(JoystickData),
};

}  // namespace

void RegisterJoystickClass(ScriptContext* context) { DefineClass(context, kJoystickClass); }

// Wraps a device that has already been created, taking ownership whatever the outcome. It is
// released when the global Joystick is not a native without data, and otherwise passed to
// MakeJoystick.
Value JoystickOfDevice(ScriptContext* context, IDirectInputDevice2A* device) {
    const Value global = GetGlobal(context, "Joystick");
    if (global.tag != ValueTag::Native || global.native->data != nullptr) {
        device->Release();
        return MakeNull();
    }
    return MakeJoystick(context, global.native->klass, device);
}

}  // namespace kelpo
