// Muting the speakers for the projector's run against Wine's mixer over the
// PulseAudio null sink that with_audio_daemon.sh starts: the speaker line's
// mute switch is set at start and put back at exit, and speakers that were
// muted already are left muted.
#include <gtest/gtest.h>
#include <windows.h>

#include "devices/mixer_device_win32.h"
#include "host/projector/speaker_mute.h"

namespace kelpo::test {
namespace {

// The speakers' mute switch as the mixer reports it; false when unreadable.
bool SpeakersMuted() {
    HMIXER mixer = OpenFirstMixer(nullptr);
    if (!mixer) return false;
    MixerControl control = FindLineControl(mixer, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, 0,
                                           MIXERCONTROL_CONTROLTYPE_MUTE);
    bool on = false;
    bool read = control.found && ReadMixerSwitch(mixer, control, &on);
    mixerClose(mixer);
    return read && on;
}

bool SetSpeakersMuted(bool muted) {
    HMIXER mixer = OpenFirstMixer(nullptr);
    if (!mixer) return false;
    MixerControl control = FindLineControl(mixer, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, 0,
                                           MIXERCONTROL_CONTROLTYPE_MUTE);
    bool written = control.found && WriteMixerSwitch(mixer, control, muted);
    mixerClose(mixer);
    return written;
}

TEST(SpeakerMute, MutesForTheRunAndRestores) {
    ASSERT_TRUE(SetSpeakersMuted(false)) << "no speaker mute switch: is the daemon up?";
    SpeakerMuteState state = MuteSpeakers();
    EXPECT_TRUE(state.changed);
    EXPECT_FALSE(state.wasMuted);
    EXPECT_TRUE(SpeakersMuted());
    RestoreSpeakers(state);
    EXPECT_FALSE(SpeakersMuted());
}

TEST(SpeakerMute, SpeakersMutedAlreadyStaySo) {
    ASSERT_TRUE(SetSpeakersMuted(true));
    SpeakerMuteState state = MuteSpeakers();
    EXPECT_FALSE(state.changed);
    EXPECT_TRUE(state.wasMuted);
    RestoreSpeakers(state);
    EXPECT_TRUE(SpeakersMuted());
    // A state that changed nothing restores nothing, whatever happened since.
    ASSERT_TRUE(SetSpeakersMuted(false));
    RestoreSpeakers(SpeakerMuteState{});
    EXPECT_FALSE(SpeakersMuted());
}

}  // namespace
}  // namespace kelpo::test
