// The Sound class's process-wide mixer (see sound_mixer_win32.h).
#include "devices/sound_mixer_win32.h"

namespace kelpo {
namespace {

// Where each control is looked up: the destination line, the source line
// (0: the destination itself) and the control type; selection entries name
// the selector item instead.
struct ControlPlace {
    DWORD destination;
    DWORD source;
    DWORD controlType;     // 0 for a selection entry
    const char* itemName;  // a selection entry's item when no line matches
};
// Indexed by SoundControl: LookUpControls stores row i in slot i, so the rows must keep the enum's
// order. For example, the row at index 12 (the "Microphone" selection) fills kMicrophoneSelect.
const ControlPlace kPlaces[kSoundControlCount] = {
    {MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, 0, MIXERCONTROL_CONTROLTYPE_MUTE, nullptr},
    {MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, 0, MIXERCONTROL_CONTROLTYPE_VOLUME, nullptr},
    {MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT,
     MIXERCONTROL_CONTROLTYPE_MUTE, nullptr},
    {MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT,
     MIXERCONTROL_CONTROLTYPE_VOLUME, nullptr},
    {MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER,
     MIXERCONTROL_CONTROLTYPE_MUTE, nullptr},
    {MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER,
     MIXERCONTROL_CONTROLTYPE_VOLUME, nullptr},
    {MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC,
     MIXERCONTROL_CONTROLTYPE_MUTE, nullptr},
    {MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC,
     MIXERCONTROL_CONTROLTYPE_VOLUME, nullptr},
    {MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, MIXERLINE_COMPONENTTYPE_SRC_LINE,
     MIXERCONTROL_CONTROLTYPE_MUTE, nullptr},
    {MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, MIXERLINE_COMPONENTTYPE_SRC_LINE,
     MIXERCONTROL_CONTROLTYPE_VOLUME, nullptr},
    {MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE,
     MIXERCONTROL_CONTROLTYPE_MUTE, nullptr},
    {MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE,
     MIXERCONTROL_CONTROLTYPE_VOLUME, nullptr},
    {MIXERLINE_COMPONENTTYPE_DST_WAVEIN, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, 0, "Microphone"},
    {MIXERLINE_COMPONENTTYPE_DST_WAVEIN, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE,
     MIXERCONTROL_CONTROLTYPE_VOLUME, nullptr},
    {MIXERLINE_COMPONENTTYPE_DST_WAVEIN, MIXERLINE_COMPONENTTYPE_SRC_LINE, 0, "Line In"},
    {MIXERLINE_COMPONENTTYPE_DST_WAVEIN, MIXERLINE_COMPONENTTYPE_SRC_LINE,
     MIXERCONTROL_CONTROLTYPE_VOLUME, nullptr},
};

// The one state shared by every Sound value. mixer is non-null only between the first successful
// AcquireSoundMixer and the release that brings users back to 0, and name and controls mean
// something only then. window and hook survive a close and are reused at the next open.
struct MixerState {
    HMIXER mixer = nullptr;
    std::string name;
    int users = 0;
    MixerControl controls[kSoundControlCount];
    HWND window = nullptr;
    SoundChangeHook hook = nullptr;
};
MixerState gState;

const char kWindowClass[] = "Kelpo_Mixer_Notify";

LRESULT CALLBACK NotifyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // wParam carries the mixer handle and lParam the id of the changed control.
    if (message == MM_MIXM_CONTROL_CHANGE) {
        // Only changes of the mixer Sound holds open; a hook may close it.
        if (gState.mixer == nullptr || reinterpret_cast<HMIXER>(wParam) != gState.mixer) return 0;
        SoundControl slots[2];
        const int count = SlotsOfChangedControl(static_cast<DWORD>(lParam), slots);
        // Hook and mixer are checked again before each call because a hook may clear either. If
        // the call for the first of two selector slots closes the mixer, the second slot is not
        // reported.
        for (int i = 0; i < count && gState.hook != nullptr && gState.mixer != nullptr; ++i)
            gState.hook(slots[i]);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The hidden window the mixer's notices go to, made once.
HWND NotifyWindow() {
    // Cached for the process: ReleaseSoundMixer does not destroy it, so later opens reuse the same
    // window.
    if (gState.window != nullptr) return gState.window;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = NotifyWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kWindowClass;
    // ERROR_CLASS_ALREADY_EXISTS is accepted because a call whose window creation failed leaves
    // the class registered, and the next call registers it again.
    if (RegisterClassA(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return nullptr;
    // A message-only window, never shown. When creation fails, null is cached, so the next call
    // tries again.
    gState.window = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    GetModuleHandleA(nullptr), nullptr);
    return gState.window;
}

// Fills every slot from kPlaces and needs gState.mixer already set. Rows with a control type look
// up a line control; the rest look up a selector item by its name.
void LookUpControls() {
    for (int i = 0; i < kSoundControlCount; ++i) {
        const ControlPlace& place = kPlaces[i];
        gState.controls[i] =
            place.controlType != 0
                ? FindLineControl(gState.mixer, place.destination, place.source, place.controlType)
                : FindSelectorItem(gState.mixer, place.destination, place.source, place.itemName);
    }
}

// Returned by reference when there is no open control to give, so callers always get an object to
// read.
const MixerControl kNoControl{};

}  // namespace

bool AcquireSoundMixer() {
    if (gState.mixer == nullptr) {
        HMIXER mixer = OpenFirstMixer(NotifyWindow());
        // Nothing is changed on failure, so a later call tries to open again.
        if (mixer == nullptr) return false;
        gState.mixer = mixer;
        gState.name = MixerProductName(mixer);
        // The handle must be stored first, because LookUpControls reads it from gState.
        LookUpControls();
    }
    ++gState.users;
    return true;
}

void ReleaseSoundMixer() {
    // The users == 0 test keeps an unmatched release from going below zero. With users at 2 the
    // call only counts down to 1; with users at 1 it goes on to close.
    if (gState.users == 0 || --gState.users > 0) return;
    if (gState.mixer != nullptr) mixerClose(gState.mixer);
    gState.mixer = nullptr;
    gState.name.clear();
    // Clearing the controls makes SlotsOfChangedControl match nothing while the mixer is closed.
    // The window and hook are kept.
    for (MixerControl& control : gState.controls) control = MixerControl{};
}

HMIXER SoundMixer() { return gState.mixer; }

HWND SoundMixerWindow() { return gState.window; }

const std::string& SoundMixerName() { return gState.name; }

const MixerControl& SoundMixerControl(SoundControl control) {
    // The range test covers values cast from integers outside the enum.
    if (gState.mixer == nullptr || control < 0 || control >= kSoundControlCount) return kNoControl;
    return gState.controls[control];
}

void SetSoundChangeHook(SoundChangeHook hook) { gState.hook = hook; }

int SlotsOfChangedControl(DWORD id, SoundControl slots[2]) {
    const MixerControl* controls = gState.controls;
    // The twelve playback slots, kMasterMute through kMicrophoneVolume, each have a control of
    // their own, so the first match yields exactly one slot.
    for (int i = kMasterMute; i <= kMicrophoneVolume; ++i) {
        if (controls[i].found && controls[i].id == id) {
            slots[0] = static_cast<SoundControl>(i);
            return 1;
        }
    }
    // Both selection entries share the recording selector: a change of it
    // may concern either source.
    if ((controls[kLineInSelect].found && controls[kLineInSelect].id == id) ||
        (controls[kMicrophoneSelect].found && controls[kMicrophoneSelect].id == id)) {
        // Every found selection slot is reported, Line In first, whichever id matched. If both
        // were found and the selector changes, count is 2.
        int count = 0;
        if (controls[kLineInSelect].found) slots[count++] = kLineInSelect;
        if (controls[kMicrophoneSelect].found) slots[count++] = kMicrophoneSelect;
        return count;
    }
    // The recording volumes are tested after the selector, each on its own.
    if (controls[kRecordingLineInVolume].found && controls[kRecordingLineInVolume].id == id) {
        slots[0] = kRecordingLineInVolume;
        return 1;
    }
    if (controls[kRecordingMicrophoneVolume].found &&
        controls[kRecordingMicrophoneVolume].id == id) {
        slots[0] = kRecordingMicrophoneVolume;
        return 1;
    }
    return 0;
}

}  // namespace kelpo
