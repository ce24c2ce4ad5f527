// The audio mixer's driver calls, shared by the Sound class and the
// projector's speaker muting: opening the first mixer, finding a control
// of a destination line or of one of its source lines, a recording
// selector and its items, and reading and writing control values.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kelpo {

// What a lookup found of one control.
struct MixerControl {
    bool found = false;
    DWORD id = 0;
    DWORD minimum = 0;
    DWORD maximum = 0;
    DWORD channels = 1;        // values the control keeps (1 or 2 are used)
    bool multiplexer = false;  // a selector of which only one item is on
    DWORD items = 0;           // a selector's items
    DWORD item = 0;            // the item of the source a selection entry stands for
};

// Opens mixer device 0; notifications of changed controls go to `notify`
// as MM_MIXM_CONTROL_CHANGE messages (none when null). Null when the system
// has no mixer or it cannot be opened.
HMIXER OpenFirstMixer(HWND notify);

// The mixer's product name.
std::string MixerProductName(HMIXER mixer);

// The control of `controlType` (a MIXERCONTROL_CONTROLTYPE_ value) on the
// destination line of `destinationType`, or, when `sourceType` is not 0,
// on that destination's source line of `sourceType`.
MixerControl FindLineControl(HMIXER mixer, DWORD destinationType, DWORD sourceType,
                             DWORD controlType);

// The recording selector of the destination `destinationType` (a
// multiplexer, or else a mixer control) with the item of the source line
// of `sourceType`, or else the item named `itemName`.
MixerControl FindSelectorItem(HMIXER mixer, DWORD destinationType, DWORD sourceType,
                              const char* itemName);

bool ReadMixerSwitch(HMIXER mixer, const MixerControl& control, bool* on);
bool WriteMixerSwitch(HMIXER mixer, const MixerControl& control, bool on);

// Raw values, one a channel (at most two).
bool ReadMixerLevels(HMIXER mixer, const MixerControl& control, std::vector<uint32_t>* levels);
bool WriteMixerLevels(HMIXER mixer, const MixerControl& control,
                      const std::vector<uint32_t>& levels);

// A selector's items, on or off.
bool ReadSelectorItems(HMIXER mixer, const MixerControl& control, std::vector<bool>* items);
bool WriteSelectorItems(HMIXER mixer, const MixerControl& control, const std::vector<bool>& items);

}  // namespace kelpo
