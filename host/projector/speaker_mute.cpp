// Muting the speakers while the projector runs (see speaker_mute.h), through
// the mixer calls the Sound class uses.
#include "host/projector/speaker_mute.h"

#include "devices/mixer_device_win32.h"

namespace kelpo {

namespace {

// The first mixer, opened, with its speaker line's mute control; null when
// there is no mixer or the line has no mute control.
HMIXER OpenSpeakerMute(MixerControl* control) {
    HMIXER mixer = OpenFirstMixer(nullptr);
    if (mixer == nullptr) return nullptr;
    *control = FindLineControl(mixer, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, 0,
                               MIXERCONTROL_CONTROLTYPE_MUTE);
    if (!control->found) {
        mixerClose(mixer);
        return nullptr;
    }
    return mixer;
}

}  // namespace

SpeakerMuteState MuteSpeakers() {
    SpeakerMuteState state;
    MixerControl control;
    HMIXER mixer = OpenSpeakerMute(&control);
    if (mixer == nullptr) return state;
    if (ReadMixerSwitch(mixer, control, &state.wasMuted) && !state.wasMuted)
        state.changed = WriteMixerSwitch(mixer, control, true);
    mixerClose(mixer);
    return state;
}

void RestoreSpeakers(const SpeakerMuteState& state) {
    if (!state.changed) return;
    MixerControl control;
    HMIXER mixer = OpenSpeakerMute(&control);
    if (mixer == nullptr) return;
    WriteMixerSwitch(mixer, control, state.wasMuted);
    mixerClose(mixer);
}

}  // namespace kelpo
