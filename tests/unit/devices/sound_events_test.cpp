// Sound's change events, against Wine's mixer over the test's PulseAudio
// daemon (tests/devices/with_audio_daemon.sh). Wine's mixer sends no change
// notices of its own, so the test posts the notice the driver would, with
// the open mixer's handle and the IDs of its real controls: the handler of
// that control runs with the Sound class object as `this`; notices of
// another mixer or of other controls call nothing; handlers survive
// collections; a handler that fails ends only itself; and once the last
// Sound value is collected the mixer is closed and a late notice calls
// nothing.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <string>

#include "compiler/engine.h"
#include "devices/sound_mixer_win32.h"
#include "runtime/atoms.h"
#include "runtime/gc.h"
#include "runtime/strings.h"

namespace kelpo {
namespace {

void Collect(ScriptContext* context) { CollectGarbage(context, nullptr, context->stackPointer); }

void PumpFor(int ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < static_cast<DWORD>(ms)) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        Sleep(5);
    }
}

void PostChange(HMIXER mixer, DWORD control) {
    PostMessageA(SoundMixerWindow(), MM_MIXM_CONTROL_CHANGE, reinterpret_cast<WPARAM>(mixer),
                 static_cast<LPARAM>(control));
    PumpFor(100);
}

const char kHandlers[] =
    "hits = '';"
    "sound = new Sound();"
    "Sound.playback.onMasterVolumeChange = function() {"
    "  hits = hits + 'volume(' + (this == Sound) + ') '; };"
    "Sound.playback.onMasterMute = function() { hits = hits + 'mute '; };";

class SoundEvents : public ::testing::Test {
protected:
    void SetUp() override {
        options = DefaultEngineOptions();
        runner = NewScriptRunner(&options);
        ASSERT_NE(runner, nullptr);
        ASSERT_EQ(RunSource(runner, kHandlers), 1) << runner->context->errorText;
        ASSERT_NE(SoundMixer(), nullptr) << "no mixer: is the test's audio daemon running?";
        ASSERT_TRUE(SoundMixerControl(kMasterVolume).found);
        ASSERT_TRUE(SoundMixerControl(kMasterMute).found);
    }
    void TearDown() override { FreeScriptRunner(runner); }

    std::string Hits() {
        const Value hits = GetGlobal(runner->context, "hits");
        if (hits.tag != ValueTag::String) return "(not a string)";
        char* text = StringToAnsi(runner->context, hits);
        std::string copy = text;
        ContextFree(text);
        return copy;
    }

    EngineOptions options;
    ScriptRunner* runner = nullptr;
};

TEST_F(SoundEvents, ANoticeCallsTheHandlerOfItsControl) {
    PostChange(SoundMixer(), SoundMixerControl(kMasterVolume).id);
    EXPECT_EQ(Hits(), "volume(true) ");
    PostChange(SoundMixer(), SoundMixerControl(kMasterMute).id);
    EXPECT_EQ(Hits(), "volume(true) mute ");
}

TEST_F(SoundEvents, NoticesOfOtherMixersAndControlsCallNothing) {
    HMIXER other = reinterpret_cast<HMIXER>(reinterpret_cast<UINT_PTR>(SoundMixer()) + 0x100);
    PostChange(other, SoundMixerControl(kMasterVolume).id);
    PostChange(SoundMixer(), 0x7FFF1234);
    EXPECT_EQ(Hits(), "");
}

TEST_F(SoundEvents, HandlersSurviveCollectionsAndAFailingOneEndsOnlyItself) {
    Collect(runner->context);
    ASSERT_EQ(RunSource(runner, "Sound.playback.onMasterMute = function() { throw 'no'; };"), 1);
    PostChange(SoundMixer(), SoundMixerControl(kMasterMute).id);
    PostChange(SoundMixer(), SoundMixerControl(kMasterVolume).id);
    EXPECT_EQ(Hits(), "volume(true) ");
}

TEST_F(SoundEvents, CollectingTheLastSoundClosesTheMixer) {
    const DWORD volume = SoundMixerControl(kMasterVolume).id;
    HMIXER mixer = SoundMixer();
    ASSERT_EQ(RunSource(runner, "second = Sound(); sound = null;"), 1);
    Collect(runner->context);
    EXPECT_EQ(SoundMixer(), mixer);  // `second` still holds it open
    ASSERT_EQ(RunSource(runner, "second = null;"), 1);
    Collect(runner->context);
    EXPECT_EQ(SoundMixer(), nullptr);
    EXPECT_FALSE(SoundMixerControl(kMasterVolume).found);
    PostChange(mixer, volume);
    EXPECT_EQ(Hits(), "");
    // Opening again finds the controls again.
    ASSERT_EQ(RunSource(runner, "again = new Sound(); found = Sound.playback.masterMute;"), 1);
    EXPECT_NE(SoundMixer(), nullptr);
    EXPECT_TRUE(SoundMixerControl(kMasterMute).found);
}

}  // namespace
}  // namespace kelpo
