// The mixer the Sound class works on (Windows only): process-wide, opened
// by the first Sound value and closed when the last one is collected, with
// the sixteen controls Sound reads and writes looked up once at opening.
// Changes of those controls arrive as messages to a hidden window of this
// library and are handed to the change hook while messages are dispatched.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <string>

#include "devices/mixer_device_win32.h"

namespace kelpo {

// The controls in their fixed order; each index is also the slot of the
// event handler its change calls.
enum SoundControl {
    kMasterMute,
    kMasterVolume,
    kWaveMute,
    kWaveVolume,
    kMidiMute,
    kMidiVolume,
    kCdMute,
    kCdVolume,
    kLineInMute,
    kLineInVolume,
    kMicrophoneMute,
    kMicrophoneVolume,
    kMicrophoneSelect,
    kRecordingMicrophoneVolume,
    kLineInSelect,
    kRecordingLineInVolume,
    kSoundControlCount
};

// Opens the mixer when it is not open and counts one more user; false
// (and no user counted) when there is no mixer or it cannot be opened.
bool AcquireSoundMixer();
// One user fewer; the last closes the mixer and clears what was found.
void ReleaseSoundMixer();

// The open mixer, or null.
HMIXER SoundMixer();
// The window the mixer's change notices go to (null before the first open).
HWND SoundMixerWindow();
const std::string& SoundMixerName();
// A control of the open mixer (not found when the mixer is closed).
const MixerControl& SoundMixerControl(SoundControl control);

// Called with the slot whose handler a control change calls, in the order
// the changes ask for.
using SoundChangeHook = void (*)(SoundControl slot);
void SetSoundChangeHook(SoundChangeHook hook);

// The slots a change of control `id` calls, in order; the count written
// (0 to 2). Kept apart from the window so that the matching reads plainly.
int SlotsOfChangedControl(DWORD id, SoundControl slots[2]);

}  // namespace kelpo
