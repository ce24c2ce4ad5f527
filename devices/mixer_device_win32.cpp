// The mixer's driver calls (see mixer_device_win32.h). The ANSI forms of
// the line and control queries are used throughout; names cross in the
// ANSI code page like every other text.
#include "devices/mixer_device_win32.h"

#include <cstring>

namespace kelpo {
namespace {

// The line and control queries take an HMIXEROBJ, so each call passes the opened mixer handle
// through this cast.
HMIXEROBJ Object(HMIXER mixer) { return reinterpret_cast<HMIXEROBJ>(mixer); }

// The destination line of a component type.
bool FindDestination(HMIXER mixer, DWORD destinationType, MIXERLINEA* line) {
    *line = MIXERLINEA{};
    // The driver reads cbStruct to know the structure's size, so it is set on the freshly zeroed
    // line before each query.
    line->cbStruct = sizeof *line;
    // With MIXER_GETLINEINFOF_COMPONENTTYPE the driver fills `line` with the destination of this
    // component type, including its dwDestination index and its cConnections source count, which
    // FindSource then uses.
    line->dwComponentType = destinationType;
    return mixerGetLineInfoA(Object(mixer), line, MIXER_GETLINEINFOF_COMPONENTTYPE) ==
           MMSYSERR_NOERROR;
}

// The source line of `sourceType` connected to the destination, searched
// among that destination's own sources (the same component type may also
// feed other destinations).
bool FindSource(HMIXER mixer, const MIXERLINEA& destination, DWORD sourceType, MIXERLINEA* line) {
    // Sources are addressed by destination index and source index 0 to cConnections - 1. A source
    // whose query fails is skipped rather than ending the search, so one bad source does not hide
    // the ones after it.
    for (DWORD i = 0; i < destination.cConnections; ++i) {
        *line = MIXERLINEA{};
        line->cbStruct = sizeof *line;
        line->dwDestination = destination.dwDestination;
        line->dwSource = i;
        if (mixerGetLineInfoA(Object(mixer), line, MIXER_GETLINEINFOF_SOURCE) != MMSYSERR_NOERROR)
            continue;
        if (line->dwComponentType == sourceType) return true;
    }
    // When nothing matches, `line` still holds the last source queried, so callers must go by the
    // result and not by the line's contents.
    return false;
}

bool FindLine(HMIXER mixer, DWORD destinationType, DWORD sourceType, MIXERLINEA* line) {
    MIXERLINEA destination;
    if (!FindDestination(mixer, destinationType, &destination)) return false;
    // A sourceType of 0 selects the destination line itself, for example the master volume.
    if (sourceType == 0) {
        *line = destination;
        return true;
    }
    return FindSource(mixer, destination, sourceType, line);
}

// MIXER_GETLINECONTROLSF_ONEBYTYPE asks for exactly one control of `controlType`, so cControls is
// 1 and pamxctrl points straight at the caller's `control`, which the driver fills.
bool ControlOfType(HMIXER mixer, DWORD lineId, DWORD controlType, MIXERCONTROLA* control) {
    *control = MIXERCONTROLA{};
    control->cbStruct = sizeof *control;
    MIXERLINECONTROLSA controls{};
    controls.cbStruct = sizeof controls;
    controls.dwLineID = lineId;
    controls.dwControlType = controlType;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof *control;
    controls.pamxctrl = control;
    return mixerGetLineControlsA(Object(mixer), &controls, MIXER_GETLINECONTROLSF_ONEBYTYPE) ==
           MMSYSERR_NOERROR;
}

MixerControl Describe(const MIXERLINEA& line, const MIXERCONTROLA& control) {
    MixerControl out;
    out.found = true;
    out.id = control.dwControlID;
    out.minimum = control.Bounds.dwMinimum;
    out.maximum = control.Bounds.dwMaximum;
    const bool uniform = (control.fdwControl & MIXERCONTROL_CONTROLF_UNIFORM) != 0;
    // A uniform control keeps one value for all channels, and a mono line has one anyway.
    // Otherwise 2 is used even for lines with more channels, because the level reads and writes
    // handle at most two values.
    out.channels = (uniform || line.cChannels < 2) ? 1 : 2;
    // Only multiple-item controls such as selectors get an item count; for the others `items`
    // stays 0.
    if (control.fdwControl & MIXERCONTROL_CONTROLF_MULTIPLE) out.items = control.cMultipleItems;
    return out;
}

// Details of a control: `count` values of `size` bytes, for `channels`
// channels (multiple-item controls: one channel, an entry per item).
MMRESULT Details(HMIXER mixer, const MixerControl& control, DWORD channels, DWORD items, DWORD size,
                 void* values, DWORD flags, bool set) {
    // Reads use the ANSI form so that list-text entries come back as
    // MIXERCONTROLDETAILS_LISTTEXTA. mixerSetControlDetails has no ANSI or wide form.
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof details;
    details.dwControlID = control.id;
    details.cChannels = channels;
    details.cMultipleItems = items;
    details.cbDetails = size;
    details.paDetails = values;
    return set ? mixerSetControlDetails(Object(mixer), &details, flags)
               : mixerGetControlDetailsA(Object(mixer), &details, flags);
}

// The index of the selector item for a source: the item whose line is the
// source line, else the item of that name.
bool ItemOfSource(HMIXER mixer, const MixerControl& selector, const MIXERLINEA* source,
                  const char* itemName, DWORD* item) {
    // With zero items the vector is empty, and the function returns false without calling the
    // driver.
    std::vector<MIXERCONTROLDETAILS_LISTTEXTA> texts(selector.items);
    if (texts.empty() || Details(mixer, selector, 1, selector.items, sizeof texts[0], texts.data(),
                                 MIXER_GETCONTROLDETAILSF_LISTTEXT, false) != MMSYSERR_NOERROR)
        return false;
    if (source != nullptr) {
        for (DWORD i = 0; i < selector.items; ++i) {
            // In a list-text entry, dwParam1 holds the line ID of the line the item stands for, so
            // a found source line is matched exactly before any name is compared.
            if (texts[i].dwParam1 == source->dwLineID) {
                *item = i;
                return true;
            }
        }
    }
    for (DWORD i = 0; i < selector.items; ++i) {
        // The terminator is forced into the last byte before strcmp, in case the driver filled the
        // whole name buffer.
        texts[i].szName[sizeof texts[i].szName - 1] = '\0';
        if (strcmp(texts[i].szName, itemName) == 0) {
            *item = i;
            return true;
        }
    }
    return false;
}

}  // namespace

HMIXER OpenFirstMixer(HWND notify) {
    if (mixerGetNumDevs() == 0) return nullptr;
    HMIXER mixer = nullptr;
    // CALLBACK_WINDOW is added only when a window is given, and dwCallback is then that window's
    // handle. MIXER_OBJECTF_MIXER makes the 0 passed to mixerOpen a device index.
    const DWORD flags = MIXER_OBJECTF_MIXER | (notify != nullptr ? CALLBACK_WINDOW : 0);
    if (mixerOpen(&mixer, 0, reinterpret_cast<DWORD_PTR>(notify), 0, flags) != MMSYSERR_NOERROR)
        return nullptr;
    return mixer;
}

std::string MixerProductName(HMIXER mixer) {
    MIXERCAPSA caps{};
    if (mixerGetDevCapsA(reinterpret_cast<UINT_PTR>(mixer), &caps, sizeof caps) != MMSYSERR_NOERROR)
        return std::string();
    // The product name is terminated the same way before it is copied. Any failure before this
    // point gives an empty string.
    caps.szPname[sizeof caps.szPname - 1] = '\0';
    return caps.szPname;
}

MixerControl FindLineControl(HMIXER mixer, DWORD destinationType, DWORD sourceType,
                             DWORD controlType) {
    MIXERLINEA line;
    MIXERCONTROLA control;
    // A missing line or a missing control both give a default MixerControl, whose `found` is
    // false.
    if (!FindLine(mixer, destinationType, sourceType, &line) ||
        !ControlOfType(mixer, line.dwLineID, controlType, &control))
        return MixerControl{};
    return Describe(line, control);
}

MixerControl FindSelectorItem(HMIXER mixer, DWORD destinationType, DWORD sourceType,
                              const char* itemName) {
    MIXERLINEA destination;
    if (!FindDestination(mixer, destinationType, &destination)) return MixerControl{};
    MIXERCONTROLA control;
    bool multiplexer = true;
    // A multiplexer is looked for first, and a mixer control only when none exists. The
    // `multiplexer` flag records which of the two was found, and SelectItem later relies on it.
    if (!ControlOfType(mixer, destination.dwLineID, MIXERCONTROL_CONTROLTYPE_MUX, &control)) {
        multiplexer = false;
        if (!ControlOfType(mixer, destination.dwLineID, MIXERCONTROL_CONTROLTYPE_MIXER, &control))
            return MixerControl{};
    }
    MixerControl selector = Describe(destination, control);
    // Selector values are read one entry per item, so the selector always counts as one channel,
    // whatever the destination's channels are.
    selector.channels = 1;
    selector.multiplexer = multiplexer;
    MIXERLINEA source;
    const bool hasSource = FindSource(mixer, destination, sourceType, &source);
    // When the source line is missing, nullptr still lets the item be found by its name alone.
    if (!ItemOfSource(mixer, selector, hasSource ? &source : nullptr, itemName, &selector.item))
        return MixerControl{};
    return selector;
}

bool ReadMixerSwitch(HMIXER mixer, const MixerControl& control, bool* on) {
    MIXERCONTROLDETAILS_BOOLEAN value{};
    // A switch is read as a single value: one channel, no items.
    if (Details(mixer, control, 1, 0, sizeof value, &value, MIXER_GETCONTROLDETAILSF_VALUE,
                false) != MMSYSERR_NOERROR)
        return false;
    *on = value.fValue != 0;
    return true;
}

bool WriteMixerSwitch(HMIXER mixer, const MixerControl& control, bool on) {
    MIXERCONTROLDETAILS_BOOLEAN value{};
    value.fValue = on ? 1 : 0;
    return Details(mixer, control, 1, 0, sizeof value, &value, MIXER_SETCONTROLDETAILSF_VALUE,
                   true) == MMSYSERR_NOERROR;
}

bool ReadMixerLevels(HMIXER mixer, const MixerControl& control, std::vector<uint32_t>* levels) {
    MIXERCONTROLDETAILS_UNSIGNED values[2] = {};
    // The count is capped at 2 to match the two-element `values` array.
    const DWORD channels = control.channels >= 2 ? 2 : 1;
    if (Details(mixer, control, channels, 0, sizeof values[0], values,
                MIXER_GETCONTROLDETAILSF_VALUE, false) != MMSYSERR_NOERROR)
        return false;
    levels->clear();
    for (DWORD i = 0; i < channels; ++i) levels->push_back(values[i].dwValue);
    return true;
}

bool WriteMixerLevels(HMIXER mixer, const MixerControl& control,
                      const std::vector<uint32_t>& levels) {
    // Missing channels reuse the last level given. For example, {40} on a stereo control writes 40
    // to both channels, while {10, 20, 30} writes 10 and 20.
    if (levels.empty()) return false;
    MIXERCONTROLDETAILS_UNSIGNED values[2] = {};
    const DWORD channels = control.channels >= 2 ? 2 : 1;
    for (DWORD i = 0; i < channels; ++i)
        values[i].dwValue = levels[i < levels.size() ? i : levels.size() - 1];
    return Details(mixer, control, channels, 0, sizeof values[0], values,
                   MIXER_SETCONTROLDETAILSF_VALUE, true) == MMSYSERR_NOERROR;
}

bool ReadSelectorItems(HMIXER mixer, const MixerControl& control, std::vector<bool>* items) {
    // There is one boolean per item; a control with no items returns false.
    std::vector<MIXERCONTROLDETAILS_BOOLEAN> values(control.items);
    if (values.empty() || Details(mixer, control, 1, control.items, sizeof values[0], values.data(),
                                  MIXER_GETCONTROLDETAILSF_VALUE, false) != MMSYSERR_NOERROR)
        return false;
    items->clear();
    for (const auto& value : values) items->push_back(value.fValue != 0);
    return true;
}

bool WriteSelectorItems(HMIXER mixer, const MixerControl& control, const std::vector<bool>& items) {
    // The list must have exactly one entry per item, so a stale or short list is refused rather
    // than written in part.
    if (items.size() != control.items || items.empty()) return false;
    std::vector<MIXERCONTROLDETAILS_BOOLEAN> values(items.size());
    for (size_t i = 0; i < items.size(); ++i) values[i].fValue = items[i] ? 1 : 0;
    return Details(mixer, control, 1, control.items, sizeof values[0], values.data(),
                   MIXER_SETCONTROLDETAILSF_VALUE, true) == MMSYSERR_NOERROR;
}

}  // namespace kelpo
