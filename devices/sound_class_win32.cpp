// The Sound class and its companion objects "_SOund_Playback_" and
// "_SOund_Recording_" (Windows only): the first mixer's playback volumes
// and mute switches, recording volumes and source selection, and handlers
// called when those controls change.
//
// `new Sound()` (or `Sound()`) opens the mixer and gives a Sound value;
// collecting the last one closes the mixer. Without a mixer they give Null.
// Every Sound value answers like the class object itself.
//
// The handlers belong to the engine that registered the classes last: the
// mixer is one for the process, its change notices are delivered to that
// engine, and to none once it is gone.
#include <windows.h>
#include <mmsystem.h>

#include <vector>

#include "runtime/script_api.h"
#include "devices/mixer_levels.h"
#include "devices/sound_class.h"
#include "devices/sound_mixer_win32.h"
#include "syslib/engine_entry.h"

namespace kelpo {
namespace {

// What the three classes of one engine share: the handlers and the Sound
// class (`this` of the handlers). Each class holds a reference; the last
// class collected frees it.
struct SoundEngine {
    ScriptContext* context;
    NativeClass* soundClass;
    NativeClass* playbackClass;
    NativeClass* recordingClass;
    Value handlers[kSoundControlCount];  // each a Function or Undefined
    int references;
};
SoundEngine* gEventEngine = nullptr;

struct SoundData {
    bool counted;  // this value holds the mixer open
};

const char kSoundGlobal[] = "Sound";
const char kPlaybackGlobal[] = "_SOund_Playback_";
const char kRecordingGlobal[] = "_SOund_Recording_";

enum SoundProperty { kMixerName, kPlayback, kRecording };
const MemberRow kSoundProperties[] = {
    {"mixerName", "String, read-only: the mixer's product name; undefined when no mixer is open"},
    {"playback", "_SOund_Playback_, read-only: the playback volumes, mutes and their handlers"},
    {"recording", "_SOund_Recording_, read-only: the recording volumes and sources"},
};

// A property of a companion object: the control it reads, whether it is a
// handler slot, and its kind.
enum class Kind { kMute, kVolume, kSelect, kHandler };
struct ControlRow {
    const char* name;
    const char* text;
    SoundControl control;
    Kind kind;
};

const ControlRow kPlaybackRows[] = {
    {"masterMute", "Boolean: the master output is muted; undefined without that control",
     kMasterMute, Kind::kMute},
    {"masterVolume",
     "Integer or Array: the master volume in percent, [left, right] for a stereo line",
     kMasterVolume, Kind::kVolume},
    {"waveMute", "Boolean: the wave output is muted", kWaveMute, Kind::kMute},
    {"waveVolume", "Integer or Array: the wave output's volume in percent", kWaveVolume,
     Kind::kVolume},
    {"midiMute", "Boolean: the synthesizer is muted", kMidiMute, Kind::kMute},
    {"midiVolume", "Integer or Array: the synthesizer's volume in percent", kMidiVolume,
     Kind::kVolume},
    {"CDMute", "Boolean: the CD line is muted", kCdMute, Kind::kMute},
    {"CDVolume", "Integer or Array: the CD line's volume in percent", kCdVolume, Kind::kVolume},
    {"lineInMute", "Boolean: the line input is muted in the output", kLineInMute, Kind::kMute},
    {"lineInVolume", "Integer or Array: the line input's playback volume in percent", kLineInVolume,
     Kind::kVolume},
    {"microphoneMute", "Boolean: the microphone is muted in the output", kMicrophoneMute,
     Kind::kMute},
    {"microphoneVolume", "Integer or Array: the microphone's playback volume in percent",
     kMicrophoneVolume, Kind::kVolume},
    {"onMasterMute", "Function: called when masterMute changes", kMasterMute, Kind::kHandler},
    {"onMasterVolumeChange", "Function: called when masterVolume changes", kMasterVolume,
     Kind::kHandler},
    {"onWaveMute", "Function: called when waveMute changes", kWaveMute, Kind::kHandler},
    {"onWaveVolumeChange", "Function: called when waveVolume changes", kWaveVolume, Kind::kHandler},
    {"onMidiMute", "Function: called when midiMute changes", kMidiMute, Kind::kHandler},
    {"onMidiVolumeChange", "Function: called when midiVolume changes", kMidiVolume, Kind::kHandler},
    {"onCDMute", "Function: called when CDMute changes", kCdMute, Kind::kHandler},
    {"onCDVolumeChange", "Function: called when CDVolume changes", kCdVolume, Kind::kHandler},
    {"onLineInMute", "Function: called when lineInMute changes", kLineInMute, Kind::kHandler},
    {"onLineInVolumeChange", "Function: called when lineInVolume changes", kLineInVolume,
     Kind::kHandler},
    {"onMicrophoneMute", "Function: called when microphoneMute changes", kMicrophoneMute,
     Kind::kHandler},
    {"onMicrophoneVolumeChange", "Function: called when microphoneVolume changes",
     kMicrophoneVolume, Kind::kHandler},
};

const ControlRow kRecordingRows[] = {
    {"microphoneSelect", "Boolean: the microphone is a recording source", kMicrophoneSelect,
     Kind::kSelect},
    {"microphoneVolume", "Integer or Array: the microphone's recording volume in percent",
     kRecordingMicrophoneVolume, Kind::kVolume},
    {"lineInSelect",
     "Boolean: the line input is a recording source; on a multiplexer selecting it deselects "
     "the others",
     kLineInSelect, Kind::kSelect},
    {"lineInVolume", "Integer or Array: the line input's recording volume in percent",
     kRecordingLineInVolume, Kind::kVolume},
    {"onMicrophoneSelect", "Function: called when the recording selection changes",
     kMicrophoneSelect, Kind::kHandler},
    {"onMicrophoneVolumeChange", "Function: called when microphoneVolume changes",
     kRecordingMicrophoneVolume, Kind::kHandler},
    {"onLineInSelect", "Function: called when the recording selection changes", kLineInSelect,
     Kind::kHandler},
    {"onLineInVolumeChange", "Function: called when lineInVolume changes", kRecordingLineInVolume,
     Kind::kHandler},
};

SoundEngine* EngineOf(NativeClass* klass) { return static_cast<SoundEngine*>(ClassData(klass)); }

// The class object bound to a global while it still holds `klass`, else a
// new class object of it.
Value ClassObject(ScriptContext* context, NativeClass* klass, const char* global) {
    const Value bound = GetGlobal(context, global);
    if (bound.tag == ValueTag::Native && bound.native->klass == klass &&
        bound.native->data == nullptr)
        return bound;
    return BindNative(context, klass, nullptr);
}

// ---- values of the controls ---------------------------------------------------

Value ReadVolume(ScriptContext* context, const MixerControl& control) {
    std::vector<uint32_t> levels;
    if (!ReadMixerLevels(SoundMixer(), control, &levels) || levels.empty()) return MakeUndefined();
    if (levels.size() == 1)
        return MakeInteger(PercentOfRaw(levels[0], control.minimum, control.maximum));
    Value pair = NewArray(context, 0);
    CallbackRoots roots(context);
    roots.Push(pair);
    for (size_t i = 0; i < 2; ++i)
        ArraySet(context, pair,
                 MakeInteger(PercentOfRaw(levels[i], control.minimum, control.maximum)), i);
    pair.array->length = 2;  // ArraySet leaves the length to its caller
    return pair;
}

// The percent of a value; false for NaN (and for a conversion that
// raised), which leaves the control as it is.
bool PercentOfValue(ScriptContext* context, const Value& value, int64_t* percent) {
    Value number = MakeUndefined();
    if (!CatchRaise(context, [&] { number = ToNumber(context, value); })) return false;
    if (number.tag == ValueTag::Integer) {
        *percent = number.integer < -1000 ? -1000 : (number.integer > 1000 ? 1000 : number.integer);
        return true;
    }
    return number.tag == ValueTag::Float && PercentOfNumber(number.number, percent);
}

// A number sets every channel; an Array sets both from one element, left
// and right from two or more, nothing when empty.
void WriteVolume(ScriptContext* context, const MixerControl& control, const Value& value) {
    int64_t percents[2] = {0, 0};
    int given = 1;
    if (value.tag == ValueTag::Array) {
        const uint64_t length = value.array->length;
        if (length == 0) return;
        given = length >= 2 ? 2 : 1;
        for (int i = 0; i < given; ++i) {
            Value* element = ArrayGet(context, value, static_cast<uint64_t>(i));
            if (element == nullptr || !PercentOfValue(context, *element, &percents[i])) return;
        }
    } else if (!PercentOfValue(context, value, &percents[0])) {
        return;
    }
    std::vector<uint32_t> levels;
    for (int i = 0; i < given; ++i)
        levels.push_back(RawOfPercent(percents[i], control.minimum, control.maximum));
    WriteMixerLevels(SoundMixer(), control, levels);
}

Value ReadSelect(const MixerControl& control) {
    std::vector<bool> items;
    if (!ReadSelectorItems(SoundMixer(), control, &items) || control.item >= items.size())
        return MakeUndefined();
    return MakeBoolean(items[control.item]);
}

void WriteSelect(ScriptContext* context, const MixerControl& control, const Value& value) {
    std::vector<bool> items;
    if (!ReadSelectorItems(SoundMixer(), control, &items)) return;
    const bool on = ToBoolean(context, value) != 0;
    WriteSelectorItems(SoundMixer(), control,
                       SelectItem(items, control.item, on, control.multiplexer));
}

int ControlProperty(ScriptContext* context, NativeClass* klass, const ControlRow& row, int isSet,
                    Value* io) {
    if (row.kind == Kind::kHandler) {
        Value& handler = EngineOf(klass)->handlers[row.control];
        if (!isSet) {
            *io = handler;
        } else if (io->tag == ValueTag::Function) {
            handler = *io;
        }
        return 1;
    }
    const MixerControl& control = SoundMixerControl(row.control);
    if (!control.found) {
        if (!isSet) *io = MakeUndefined();
        return 1;
    }
    switch (row.kind) {
        case Kind::kMute:
            if (isSet) {
                WriteMixerSwitch(SoundMixer(), control, ToBoolean(context, *io) != 0);
            } else {
                bool on = false;
                *io =
                    ReadMixerSwitch(SoundMixer(), control, &on) ? MakeBoolean(on) : MakeUndefined();
            }
            break;
        case Kind::kVolume:
            if (isSet) {
                WriteVolume(context, control, *io);
            } else {
                *io = ReadVolume(context, control);
            }
            break;
        case Kind::kSelect:
            if (isSet) {
                WriteSelect(context, control, *io);
            } else {
                *io = ReadSelect(control);
            }
            break;
        case Kind::kHandler: break;
    }
    return 1;
}

int PlaybackProperty(ScriptContext* context, NativeClass* klass, void*, int member, int isSet,
                     Value* io) {
    return ControlProperty(context, klass, kPlaybackRows[member], isSet, io);
}

int RecordingProperty(ScriptContext* context, NativeClass* klass, void*, int member, int isSet,
                      Value* io) {
    return ControlProperty(context, klass, kRecordingRows[member], isSet, io);
}

// ---- the Sound class ----------------------------------------------------------

int SoundProperty(ScriptContext* context, NativeClass* klass, void*, int member, int isSet,
                  Value* io) {
    if (isSet) return 1;  // all read-only
    switch (member) {
        case kMixerName:
            *io = SoundMixer() != nullptr ? AnsiString(context, SoundMixerName()) : MakeUndefined();
            break;
        case kPlayback:
            *io = ClassObject(context, EngineOf(klass)->playbackClass, kPlaybackGlobal);
            break;
        case kRecording:
            *io = ClassObject(context, EngineOf(klass)->recordingClass, kRecordingGlobal);
            break;
    }
    return 1;
}

Value NewSound(ScriptContext* context, NativeClass* klass) {
    if (!AcquireSoundMixer()) return MakeNull();
    Value out = MakeNull();
    if (!CatchRaise(context,
                    [&] { NewInstanceOf<SoundData>(context, klass, &out)->counted = true; })) {
        ReleaseSoundMixer();
        return MakeNull();
    }
    return out;
}

void ConstructSound(ScriptContext* context, NativeClass* klass, Value*, Value* out) {
    *out = NewSound(context, klass);
}

void CallSound(ScriptContext* context, NativeClass* klass, void*, Value* out, Value*) {
    *out = NewSound(context, klass);
}

void FinalizeSound(ScriptContext* context, NativeClass*, void* data) {
    auto* sound = static_cast<SoundData*>(data);
    if (sound == nullptr || !sound->counted) return;
    sound->counted = false;
    ReleaseSoundMixer();
}

// The handlers belong to the engine's heap: any of the three classes
// reached keeps them.
void MarkHandlers(ScriptContext* context, NativeClass* klass, void*) {
    SoundEngine* engine = EngineOf(klass);
    if (engine == nullptr) return;
    for (const Value& handler : engine->handlers) GcMarkValue(context, handler);
}

void ReleaseEngine(ScriptContext* context, void* data) {
    auto* engine = static_cast<SoundEngine*>(data);
    if (--engine->references > 0) return;
    if (gEventEngine == engine) gEventEngine = nullptr;
    delete engine;
}

// A change of a control: the handler of its slot, with the Sound class
// object as `this` and no arguments.
void CallChangeHandler(SoundControl slot) {
    SoundEngine* engine = gEventEngine;
    if (engine == nullptr || engine->handlers[slot].tag != ValueTag::Function) return;
    ScriptContext* context = engine->context;
    Value handler = engine->handlers[slot];
    Value args[1] = {MakeInteger(0)};
    EngineEntryScope entry;
    CatchRaise(context, [&] {
        CallbackRoots roots(context);
        roots.Push(handler);
        Value self = ClassObject(context, engine->soundClass, kSoundGlobal);
        roots.Push(self);
        CallValue(context, &self, &handler, 1, args);
    });
}

const ClassSpec kSoundClass = {
    .name = kSoundGlobal,
    .text = u"[object Sound]",
    .about =
        "The first audio mixer: new Sound() opens it (null without one); playback and recording "
        "hold its volumes, mutes, sources and change handlers",
    .properties = kSoundProperties,
    .property = SoundProperty,
    .call = CallSound,
    .construct = ConstructSound,
    .finalize = FinalizeSound,
    .mark = MarkHandlers,
    .instanceSize = sizeof(SoundData),
};

const ClassSpec kPlaybackClass = {
    .name = kPlaybackGlobal,
    .text = u"[object Sound.playback]",
    .about = "Sound.playback: the mixer's playback volumes and mute switches, and their handlers",
    .properties = kPlaybackRows,
    .property = PlaybackProperty,
    .mark = MarkHandlers,
};

const ClassSpec kRecordingClass = {
    .name = kRecordingGlobal,
    .text = u"[object Sound.recording]",
    .about = "Sound.recording: the mixer's recording volumes and source selection",
    .properties = kRecordingRows,
    .property = RecordingProperty,
    .mark = MarkHandlers,
};

}  // namespace

void RegisterSoundClass(ScriptContext* context) {
    auto* engine = new SoundEngine{};
    engine->context = context;
    for (Value& handler : engine->handlers) handler = MakeUndefined();
    engine->references = 3;
    engine->soundClass = DefineClass(context, kSoundClass, engine, ReleaseEngine);
    engine->playbackClass = DefineClass(context, kPlaybackClass, engine, ReleaseEngine);
    engine->recordingClass = DefineClass(context, kRecordingClass, engine, ReleaseEngine);
    gEventEngine = engine;
    SetSoundChangeHook(CallChangeHandler);
}

}  // namespace kelpo
