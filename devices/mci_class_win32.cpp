// The MCI class (Windows only): a media-control object. A script sets the
// device type, file name, positions and flags, then assigns a command name
// to `command`; status properties query the open device each time they
// are read. Notifications of commands sent with `notify` reach `onNotify`
// from the playback window while messages are dispatched.
//
// Each instance owns an MciDevice (mci_device_win32.h); collecting the
// instance closes its device and destroys its window, and no notification
// of it reaches a script afterwards.
#include <windows.h>
#include <mmsystem.h>

#include <string>

#include "runtime/script_api.h"
#include "devices/mci_class.h"
#include "devices/mci_commands.h"
#include "devices/mci_device_win32.h"
#include "devices/mci_time_formats.h"
#include "syslib/engine_entry.h"
#include "syslib/host_window_win32.h"

namespace kelpo {
namespace {

// The class's own data: the number of the next generated alias.
struct MciClassData {
    // Every instance shares this counter, because WriteProperty passes its address to
    // RunMciCommand. Open reads it and increments it only when it opens a device that has no
    // alias. For example, two instances opening without aliases get suffixes 0 and then 1.
    int aliasCounter;
};

// Links a script instance to its device. NewMciInstance allocates it and stores it in the
// instance's MciData. The device's owner points back to it, which is how NotifyScript reaches
// onNotify. FinalizeMci deletes it after freeing the device.
struct MciScript {
    MciDevice* device;
    ScriptContext* context;
    Value self;      // the instance, `this` of onNotify (not marked: it is the instance)
    // Only a Function written to onNotify replaces this value. MarkMci marks it, so the handler
    // lives as long as the instance does.
    Value onNotify;  // a Function or Undefined
};

// The per-instance record the engine allocates (instanceSize). When the engine passes null data,
// as it does for the class object, ScriptOf yields null.
struct MciData {
    MciScript* script;
};

// Each value is the index of its row in kMethods, and MciMethod compares the member number against
// these values. A new method must be added at the same position in both the enum and the table.
enum Method {
    kSendCmdString,
    kGetDevices,
    kMakeHMS,
    kMakeMSF,
    kMakeTMSF,
    kHmsHour,
    kHmsMinute,
    kHmsSecond,
    kMsfMinute,
    kMsfSecond,
    kMsfFrame,
    kTmsfTrack,
    kTmsfMinute,
    kTmsfSecond,
    kTmsfFrame,
};
const MemberRow kMethods[] = {
    {"sendCmdString",
     "sendCmdString(command) -> String: the return text of an MCI command string, or the "
     "error text of its failure; also on the class"},
    {"getDevices", "getDevices() -> Array: the names of all MCI devices; also on the class"},
    {"makeHMS", "makeHMS(h, m, s) -> Integer: an hours/minutes/seconds position"},
    {"makeMSF", "makeMSF(m, s, f) -> Integer: a minutes/seconds/frames position"},
    {"makeTMSF", "makeTMSF(t, m, s, f) -> Integer: a track/minutes/seconds/frames position"},
    {"hmsHour", "hmsHour(v) -> Integer: the hours of an HMS position (byte 0)"},
    {"hmsMinute", "hmsMinute(v) -> Integer: the minutes of an HMS position (byte 1)"},
    {"hmsSecond", "hmsSecond(v) -> Integer: the seconds of an HMS position (byte 2)"},
    {"msfMinute", "msfMinute(v) -> Integer: the minutes of an MSF position (byte 0)"},
    {"msfSecond", "msfSecond(v) -> Integer: the seconds of an MSF position (byte 1)"},
    {"msfFrame", "msfFrame(v) -> Integer: the frames of an MSF position (byte 2)"},
    {"tmsfTrack", "tmsfTrack(v) -> Integer: the track of a TMSF position (byte 0)"},
    {"tmsfMinute", "tmsfMinute(v) -> Integer: the minutes of a TMSF position (byte 1)"},
    {"tmsfSecond", "tmsfSecond(v) -> Integer: the seconds of a TMSF position (byte 2)"},
    {"tmsfFrame", "tmsfFrame(v) -> Integer: the frames of a TMSF position (byte 3)"},
};

// Each value is the index of its row in kProperties, and the read and write dispatch compares
// member numbers against these values. The enum and the table must stay in the same order.
enum Property {
    kCommand,
    kDeviceID,
    kDeviceType,
    kFileName,
    kAlias,
    kSharable,
    kNotify,
    kWait,
    kRecordMode,
    kFrom,
    kTo,
    kFrames,
    kChannel,
    kTrack,
    kLeft,
    kTop,
    kWidth,
    kHeight,
    kCanEject,
    kCanPlay,
    kCanRecord,
    kCanStep,
    kLength,
    kPosition,
    kMode,
    kTracks,
    kStart,
    kTrackLength,
    kTrackPosition,
    kTimeFormat,
    kError,
    kErrorMsg,
    kPlayerWindow,
    kOnNotify,
};
const MemberRow kProperties[] = {
    {"command",
     "String, write-only: runs a command: open, close, play, pause, stop, resume, step, back, "
     "prev, next, seek, record, save, eject, update or where (without case); others do nothing"},
    {"deviceID", "Integer, read-only: the open device's ID, 0 when none"},
    {"deviceType", "String: the device type open uses (waveaudio, sequencer, avivideo ...)"},
    {"fileName", "String: the file open uses as element, and save writes"},
    {"alias", "String: the alias open uses; _Kelpo_MCI_0, _1 ... when none was set"},
    {"sharable", "Boolean: open the device shareable"},
    {"notify", "Boolean: commands report their end to onNotify"},
    {"wait", "Boolean: commands return when the device has finished"},
    {"recordMode", "Boolean: record overwrites (true) or inserts (false)"},
    {"from", "Integer: where play and record start, -1 for the current position"},
    {"to", "Integer: where play and record end and seek goes, -1 for the end"},
    {"frames", "Integer: the frames step and back move"},
    {"channel", "Integer: 0 both audio channels, 1 left only, 2 right only; set at once"},
    {"track", "Integer: the track trackLength and trackPosition read"},
    {"left", "Integer: the left edge of the video window"},
    {"top", "Integer: the top edge of the video window"},
    {"width", "Integer: the video window's width; 0 takes the source's at open"},
    {"height", "Integer: the video window's height; 0 takes the source's at open"},
    {"canEject", "Boolean, read-only: the device can eject"},
    {"canPlay", "Boolean, read-only: the device can play"},
    {"canRecord", "Boolean, read-only: the device can record"},
    {"canStep", "Boolean, read-only: the device has video"},
    {"length", "Integer, read-only: the length in the time format; undefined on error"},
    {"position", "Integer, read-only: the current position; undefined on error"},
    {"mode", "Integer, read-only: the device mode (525 stopped, 526 playing, ...)"},
    {"tracks", "Integer, read-only: the number of tracks"},
    {"start", "Integer, read-only: the start position"},
    {"trackLength", "Integer, read-only: the length of track `track`"},
    {"trackPosition", "Integer, read-only: the start position of track `track`"},
    {"timeFormat", "Integer: the device's time format (0 milliseconds, 1 HMS, 2 MSF, 10 TMSF ...)"},
    {"error", "Boolean, read-only: the last command or status request failed"},
    {"errorMsg", "String, read-only: the text of the last error"},
    {"playerWindow", "Window, read-only: the playback window, or null"},
    {"onNotify",
     "Function: called with the notification code (1 successful, 2 superseded, 4 aborted, 8 "
     "failure) when a command sent with notify ends"},
};

// Null data means a call on the class object rather than an instance. Callers use the null result
// to decide what the class object supports.
MciScript* ScriptOf(void* data) {
    return data != nullptr ? static_cast<MciData*>(data)->script : nullptr;
}

// A notification from the playback window: onNotify with the instance as
// `this` and the code.
void NotifyScript(MciDevice* device, int code) {
    // The owner is the MciScript that NewMciInstance gave to NewMciDevice. When no Function
    // handler is set, the notification is dropped.
    auto* script = static_cast<MciScript*>(device->owner);
    if (script == nullptr || script->onNotify.tag != ValueTag::Function) return;
    ScriptContext* context = script->context;
    // The handler and the instance are copied before the call, and the copies are rooted below.
    // They stay alive for the call even if the handler reassigns onNotify.
    Value handler = script->onNotify;
    Value self = script->self;
    // As in the methods, arguments are read from index 1 on, so the notification code goes in
    // args[1].
    Value args[2] = {MakeInteger(1), MakeInteger(code)};
    EngineEntryScope entry;
    // Any raise from the handler ends here. It does not unwind into the window procedure that
    // delivered the notification.
    CatchRaise(context, [&] {
        CallbackRoots roots(context);
        roots.Push(handler);
        roots.Push(self);
        CallValue(context, &self, &handler, 2, args);
    });
}

Value NewMciInstance(ScriptContext* context, NativeClass* klass) {
    // The script record is allocated before the instance so that NewInstanceOf can store it. If
    // creating the instance raises, the record is deleted and Null is returned.
    auto* script = new MciScript{};
    script->context = context;
    script->onNotify = MakeUndefined();
    Value out = MakeNull();
    if (!CatchRaise(context,
                    [&] { NewInstanceOf<MciData>(context, klass, &out)->script = script; })) {
        delete script;
        return MakeNull();
    }
    // self is set before the device exists, so any notification from the device's window already
    // finds the instance. The device's window may be null, and then no notification arrives.
    script->self = out;
    script->device = NewMciDevice(NotifyScript, script);
    return out;
}

// Reads the names in two steps. First, MCI_SYSINFO_QUANTITY writes the device count as a DWORD
// into the return buffer. Then each name is fetched by its 1-based number. If the count query
// fails, count becomes 0 and an empty Array is returned.
Value DeviceNames(ScriptContext* context) {
    DWORD count = 0;
    MCI_SYSINFO_PARMSA info{};
    // All devices of every type: the device ID and the type both say so.
    info.wDeviceType = MCI_ALL_DEVICE_ID;
    info.lpstrReturn = reinterpret_cast<LPSTR>(&count);
    info.dwRetSize = sizeof count;
    if (mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_SYSINFO, MCI_SYSINFO_QUANTITY,
                        reinterpret_cast<DWORD_PTR>(&info)) != 0)
        count = 0;
    Value names = NewArray(context, 0);
    CallbackRoots roots(context);
    // The array is rooted while the loop allocates name strings into it.
    roots.Push(names);
    // stored counts only the names actually read, so a failed number leaves no hole. For example,
    // a count of 3 where name 2 fails gives an array of length 2.
    uint64_t stored = 0;
    for (DWORD i = 1; i <= count; ++i) {
        char name[128] = "";
        info.lpstrReturn = name;
        info.dwRetSize = sizeof name;
        info.dwNumber = i;
        if (mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_SYSINFO, MCI_SYSINFO_NAME,
                            reinterpret_cast<DWORD_PTR>(&info)) != 0)
            continue;
        // Ensures the name is terminated even if the driver filled all 128 bytes.
        name[sizeof name - 1] = '\0';
        ArraySet(context, names, AnsiString(context, name), stored++);
    }
    names.array->length = stored;  // ArraySet leaves the length to its caller
    return names;
}

// Arguments are numbered from 1, so count 3 checks args[1] through args[3].
bool AllIntegers(const Value* args, int count) {
    for (int k = 1; k <= count; ++k) {
        if (!IsIntegerArg(args, k)) return false;
    }
    return true;
}

// The packing helpers; false for the other members.
bool Packing(int member, const Value* args, Value* out) {
    switch (member) {
        case kMakeHMS:
        case kMakeMSF:
            if (AllIntegers(args, 3))
                *out =
                    MakeInteger(PackThreeFields(args[1].integer, args[2].integer, args[3].integer));
            return true;
        case kMakeTMSF:
            if (AllIntegers(args, 4))
                *out = MakeInteger(PackFourFields(args[1].integer, args[2].integer, args[3].integer,
                                                  args[4].integer));
            return true;
    }
    int field = -1;
    switch (member) {
        case kHmsHour:
        case kMsfMinute:
        case kTmsfTrack: field = 0; break;
        case kHmsMinute:
        case kMsfSecond:
        case kTmsfMinute: field = 1; break;
        case kHmsSecond:
        case kMsfFrame:
        case kTmsfSecond: field = 2; break;
        case kTmsfFrame: field = 3; break;
        default: return false;
    }
    if (IsIntegerArg(args, 1)) *out = MakeInteger(PackedField(args[1].integer, field));
    return true;
}

// The packing helpers are tried first. sendCmdString and getDevices also work on the class object,
// where script is null: the string is then sent with no callback window, and no lastError is
// recorded.
int MciMethod(ScriptContext* context, NativeClass*, void* data, int member, Value* out,
              Value* args) {
    if (Packing(member, args, out)) return 1;
    MciScript* script = ScriptOf(data);
    switch (member) {
        case kSendCmdString: {
            std::string command;
            // A non-String argument, or one longer than 4095 ANSI characters, leaves out
            // unchanged.
            if (!IsStringArg(args, 1) || !BoundedAnsi(context, args[1], 4095, command)) break;
            *out = AnsiString(context,
                              SendMciString(script != nullptr ? script->device : nullptr, command));
            break;
        }
        case kGetDevices: *out = DeviceNames(context); break;
    }
    // Returns 1 for every member, whether or not it produced a value.
    return 1;
}

// A text setting: a String sets it (when its ANSI form fits a path), Null
// or Undefined clears it, anything else leaves it.
void WriteText(ScriptContext* context, const Value& value, OptionalText* text) {
    if (value.tag == ValueTag::Null || value.tag == ValueTag::Undefined) {
        *text = OptionalText{};
        return;
    }
    std::string ansi;
    // A non-String value, or one whose ANSI form exceeds kMaxPathText, is ignored, and the
    // previous text stays.
    if (value.tag != ValueTag::String || !BoundedAnsi(context, value, kMaxPathText, ansi)) return;
    text->given = true;
    text->text = ansi;
}

// Reads as undefined when the text was never given or was cleared with Null or Undefined.
Value ReadText(ScriptContext* context, const OptionalText& text) {
    return text.given ? AnsiString(context, text.text) : MakeUndefined();
}

// Flags take Booleans and Integers.
void WriteFlag(const Value& value, bool* flag) {
    // Other value types leave the flag unchanged. An Integer sets it true for any nonzero value.
    if (value.tag == ValueTag::Boolean) *flag = value.boolean != 0;
    if (value.tag == ValueTag::Integer) *flag = value.integer != 0;
}

// Numbers take Integers and Floats (truncated); NaN and the rest leave them.
bool NumberOf(const Value& value, int64_t* number) {
    if (value.tag == ValueTag::Integer) {
        *number = value.integer;
        return true;
    }
    if (value.tag == ValueTag::Float && value.number > -2147483648.0 &&
        value.number < 4294967296.0) {
        *number = static_cast<int64_t>(value.number);
        return true;
    }
    return false;
}

// On failure the result is undefined, and the device's lastError holds the reason. The answer is
// reduced to its low 32 bits and read as unsigned, so 0xFFFFFFFF reads as 4294967295, not -1.
Value StatusValue(MciDevice* device, DWORD item, DWORD flags) {
    DWORD_PTR value = 0;
    if (!MciStatus(device, item, flags, &value)) return MakeUndefined();
    return MakeInteger(static_cast<int64_t>(static_cast<uint32_t>(value)));
}

// A failed request and a zero answer both give false. The error property tells the two apart.
Value CapabilityValue(MciDevice* device, DWORD item) {
    DWORD_PTR value = 0;
    return MakeBoolean(MciCapability(device, item, &value) && value != 0);
}

// These fields store the written number unchanged and read back the same value. Only channel is
// checked for range, and only channel takes effect at once.
int64_t* NumberField(MciDevice* device, int member) {
    switch (member) {
        case kFrom: return &device->from;
        case kTo: return &device->to;
        case kFrames: return &device->frames;
        case kChannel: return &device->channel;
        case kTrack: return &device->track;
        case kLeft: return &device->left;
        case kTop: return &device->top;
        case kWidth: return &device->width;
        case kHeight: return &device->height;
    }
    return nullptr;
}

bool* FlagField(MciDevice* device, int member) {
    switch (member) {
        case kSharable: return &device->sharable;
        case kNotify: return &device->notify;
        case kWait: return &device->wait;
        case kRecordMode: return &device->recordMode;
    }
    return nullptr;
}

OptionalText* TextField(MciDevice* device, int member) {
    switch (member) {
        case kDeviceType: return &device->deviceType;
        case kFileName: return &device->fileName;
        case kAlias: return &device->alias;
    }
    return nullptr;
}

// Dispatch runs in this order: text fields, flags, numbers, then the rest. Read-only members reach
// the switch and match no case, so writing them does nothing.
void WriteProperty(ScriptContext* context, NativeClass* klass, MciScript* script, int member,
                   const Value& value) {
    MciDevice* device = script->device;
    if (OptionalText* text = TextField(device, member)) {
        WriteText(context, value, text);
        return;
    }
    if (bool* flag = FlagField(device, member)) {
        WriteFlag(value, flag);
        return;
    }
    int64_t number = 0;
    if (int64_t* field = NumberField(device, member)) {
        if (!NumberOf(value, &number)) return;
        // A channel outside 0 to 2 is ignored. A valid one is sent to the device immediately, and
        // ApplyMciChannel skips the send when no device is open.
        if (member == kChannel) {
            if (number < 0 || number > 2) return;
            *field = number;
            ApplyMciChannel(device);
            return;
        }
        *field = number;
        return;
    }
    switch (member) {
        case kCommand: {
            std::string name;
            // A name longer than 16 ANSI characters is ignored. An unknown name maps to kNone, and
            // RunMciCommand then does nothing.
            if (value.tag != ValueTag::String || !BoundedAnsi(context, value, 16, name)) return;
            auto* classData = static_cast<MciClassData*>(ClassData(klass));
            RunMciCommand(device, MciCommandOfName(name), &classData->aliasCounter);
            break;
        }
        case kTimeFormat:
            // Writing the time format sends it straight to the device, and a failure shows in
            // error. Reading timeFormat asks the device again rather than returning the written
            // number.
            if (NumberOf(value, &number)) SetMciTimeFormat(device, static_cast<DWORD>(number));
            break;
        case kOnNotify:
            // Only a Function replaces the handler. Null or any other value leaves the previous
            // handler in place.
            if (value.tag == ValueTag::Function) script->onNotify = value;
            break;
    }
}

// Status and capability properties query the device on every read and overwrite lastError. Reading
// length after a failed command therefore replaces that command's error with the read's result.
Value ReadProperty(ScriptContext* context, MciScript* script, int member) {
    MciDevice* device = script->device;
    if (OptionalText* text = TextField(device, member)) return ReadText(context, *text);
    if (bool* flag = FlagField(device, member)) return MakeBoolean(*flag);
    if (int64_t* field = NumberField(device, member)) return MakeInteger(*field);
    switch (member) {
        case kDeviceID: return MakeInteger(device->id);
        case kCanEject: return CapabilityValue(device, MCI_GETDEVCAPS_CAN_EJECT);
        case kCanPlay: return CapabilityValue(device, MCI_GETDEVCAPS_CAN_PLAY);
        case kCanRecord: return CapabilityValue(device, MCI_GETDEVCAPS_CAN_RECORD);
        case kCanStep: return CapabilityValue(device, MCI_GETDEVCAPS_HAS_VIDEO);
        case kLength: return StatusValue(device, MCI_STATUS_LENGTH, 0);
        case kPosition: return StatusValue(device, MCI_STATUS_POSITION, 0);
        case kMode: return StatusValue(device, MCI_STATUS_MODE, 0);
        case kTracks: return StatusValue(device, MCI_STATUS_NUMBER_OF_TRACKS, 0);
        case kStart: return StatusValue(device, MCI_STATUS_POSITION, MCI_STATUS_START);
        case kTrackLength: return StatusValue(device, MCI_STATUS_LENGTH, MCI_TRACK);
        case kTrackPosition: return StatusValue(device, MCI_STATUS_POSITION, MCI_TRACK);
        case kTimeFormat: return StatusValue(device, MCI_STATUS_TIME_FORMAT, 0);
        // Reports the last command, status request or capability request, including reads of the
        // status properties themselves.
        case kError: return MakeBoolean(device->lastError != 0);
        case kErrorMsg: return AnsiString(context, MciErrorText(device->lastError));
        case kPlayerWindow: return WindowValueOf(context, device->window);
        case kOnNotify: return script->onNotify;
    }
    return MakeUndefined();
}

int MciProperty(ScriptContext* context, NativeClass* klass, void* data, int member, int isSet,
                Value* io) {
    MciScript* script = ScriptOf(data);
    // Returning 0 reports that this object has no such property.
    if (script == nullptr) return 0;  // the class object has the methods only
    if (isSet) {
        WriteProperty(context, klass, script, member, *io);
    } else {
        *io = ReadProperty(context, script, member);
    }
    return 1;
}

// Constructing and calling the class both create a new instance, and any arguments are ignored.
void ConstructMci(ScriptContext* context, NativeClass* klass, Value*, Value* out) {
    *out = NewMciInstance(context, klass);
}

void CallMci(ScriptContext* context, NativeClass* klass, void*, Value* out, Value*) {
    *out = NewMciInstance(context, klass);
}

// The device is freed first: it is closed, its hook is cleared, and its window is destroyed. Then
// the script record is deleted and cleared, so a second finalize returns at once.
void FinalizeMci(ScriptContext* context, NativeClass*, void* data) {
    auto* record = static_cast<MciData*>(data);
    if (record == nullptr || record->script == nullptr) return;
    FreeMciDevice(record->script->device);
    delete record->script;
    record->script = nullptr;
}

// Only onNotify needs marking. self is the instance being marked.
void MarkMci(ScriptContext* context, NativeClass*, void* data) {
    MciScript* script = ScriptOf(data);
    if (script != nullptr) GcMarkValue(context, script->onNotify);
}

void FreeClassData(ScriptContext* context, void* data) { delete static_cast<MciClassData*>(data); }

const ClassSpec kMciClass = {
    .name = "MCI",
    .text = u"[object MCI]",
    .about =
        "A media-control object over the media control interface: set deviceType, fileName, "
        "positions and flags, then assign a command name to command; status properties ask "
        "the open device; video shows in the playback window",
    .methods = kMethods,
    .method = MciMethod,
    .properties = kProperties,
    .property = MciProperty,
    .call = CallMci,
    .construct = ConstructMci,
    .finalize = FinalizeMci,
    .mark = MarkMci,
    .instanceSize = sizeof(MciData),
};

}  // namespace

void RegisterMciClass(ScriptContext* context) {
    // The alias counter starts at 0, and FreeClassData deletes it with the class.
    DefineClass(context, kMciClass, new MciClassData{0}, FreeClassData);
}

}  // namespace kelpo
