// The Joystick class against a device object of our own that implements
// the DirectInput device interface the class uses (no joystick can exist
// under Wine here): how a device is set up and acquired, which handlers one
// read() calls, the properties of the last read, lost input, failures and
// the release of the device when the collector takes the Joystick.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compiler/engine.h"
#include "devices/directx_classes.h"
#include "devices/joystick_class_win32.h"
#include "devices/joystick_events.h"
#include "runtime/atoms.h"
#include "runtime/gc.h"
#include "runtime/registration.h"
#include "runtime/strings.h"

namespace kelpo {
namespace {

// This runs during static initialization, so every runner this file creates has the DirectX
// classes registered. The comma expression makes the call while a bool is initialized.
const bool kRegistered = (SetExtraRegistration(RegisterDirectXClasses), true);

// Our own device: answers from the fields below and records what it is told.
class OwnDevice : public IDirectInputDevice2A {
public:
    // What it answers.
    JoystickState state{};
    // This is what GetDeviceState returns; any value other than DI_OK leaves the caller's buffer
    // untouched.
    HRESULT stateAnswer = DI_OK;
    // These are the results of Acquire, SetCooperativeLevel and SetDataFormat, so a test can make
    // any one setup step fail.
    HRESULT acquireAnswer = DI_OK;
    HRESULT cooperativeAnswer = DI_OK;
    HRESULT formatAnswer = DI_OK;
    // When false, reading DIPROP_RANGE fails with DIERR_UNSUPPORTED; deadZoneReadable does the
    // same for DIPROP_DEADZONE.
    bool rangeReadable = true;
    LONG rangeMin = -10000, rangeMax = 10000;
    bool deadZoneReadable = true;
    DWORD deadZone = 2000;
    bool forceFeedback = false;
    bool refusesRange = false;  // the first range set fails
    // These are the names GetObjectInfo reports for buttons 0 to 2; any later button is not found.
    std::vector<std::string> buttonNames{"Trigger", "Thumb", "Button 2"};

    // What it was told.
    ULONG references = 1;
    int acquires = 0, unacquires = 0, polls = 0;
    // Only the pointer is kept, so a test can compare it with the address of c_dfDIJoystick.
    const DIDATAFORMAT* format = nullptr;
    HWND cooperativeWindow = nullptr;
    DWORD cooperativeFlags = 0;
    std::vector<std::pair<const GUID*, DWORD>> words;  // DWORD properties set
    // This holds the range from the last DIPROP_RANGE set that succeeded, while rangeSets also
    // counts a refused one.
    LONG setMin = 0, setMax = 0;
    int rangeSets = 0;

    // Properties are small numbers cast to GUID pointers: they compare by address.
    bool WasSet(REFGUID property, DWORD value) const {
        // Any recorded set matches, so a property set more than once passes for each value it was
        // given.
        for (const auto& word : words) {
            if (word.first == &property && word.second == value) return true;
        }
        return false;
    }

    // The device offers no other interface, so nothing can be obtained through QueryInterface.
    STDMETHOD(QueryInterface)(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The methods only count. The device is a fixture member and is never deleted, so tests read
    // the count to check that each reference taken was released.
    STDMETHOD_(ULONG, AddRef)() override { return ++references; }
    STDMETHOD_(ULONG, Release)() override { return --references; }
    STDMETHOD(GetCapabilities)(LPDIDEVCAPS caps) override {
        caps->dwFlags = DIDC_ATTACHED | (forceFeedback ? DIDC_FORCEFEEDBACK : 0);
        return DI_OK;
    }
    STDMETHOD(EnumObjects)(LPDIENUMDEVICEOBJECTSCALLBACKA, LPVOID, DWORD) override {
        return E_NOTIMPL;
    }
    // Only range and dead zone are answered, and only while they are readable; every other
    // property is unsupported.
    STDMETHOD(GetProperty)(REFGUID property, LPDIPROPHEADER header) override {
        if (&property == &DIPROP_RANGE && rangeReadable) {
            auto* range = reinterpret_cast<DIPROPRANGE*>(header);
            range->lMin = rangeMin, range->lMax = rangeMax;
            return DI_OK;
        }
        if (&property == &DIPROP_DEADZONE && deadZoneReadable) {
            reinterpret_cast<DIPROPDWORD*>(header)->dwData = deadZone;
            return DI_OK;
        }
        return DIERR_UNSUPPORTED;
    }
    STDMETHOD(SetProperty)(REFGUID property, LPCDIPROPHEADER header) override {
        if (&property == &DIPROP_RANGE) {
            auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
            // rangeSets is increased before the check, so with refusesRange only the first range
            // set fails and the second one is stored.
            if (++rangeSets == 1 && refusesRange) return DIERR_UNSUPPORTED;
            setMin = range->lMin, setMax = range->lMax;
        } else {
            // Any other property is taken to carry a DWORD and is recorded under its GUID's
            // address.
            words.push_back({&property, reinterpret_cast<const DIPROPDWORD*>(header)->dwData});
        }
        return DI_OK;
    }
    STDMETHOD(Acquire)() override {
        ++acquires;
        return acquireAnswer;
    }
    STDMETHOD(Unacquire)() override {
        ++unacquires;
        return DI_OK;
    }
    STDMETHOD(GetDeviceState)(DWORD size, LPVOID data) override {
        // A size other than that of JoystickState is rejected as the wrong data format.
        if (size != sizeof state) return DIERR_INVALIDPARAM;
        if (stateAnswer == DI_OK) std::memcpy(data, &state, sizeof state);
        return stateAnswer;
    }
    STDMETHOD(GetDeviceData)(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD, DWORD) override {
        return E_NOTIMPL;
    }
    STDMETHOD(SetDataFormat)(LPCDIDATAFORMAT data) override {
        format = data;
        return formatAnswer;
    }
    STDMETHOD(SetEventNotification)(HANDLE) override { return E_NOTIMPL; }
    STDMETHOD(SetCooperativeLevel)(HWND window, DWORD flags) override {
        cooperativeWindow = window, cooperativeFlags = flags;
        return cooperativeAnswer;
    }
    STDMETHOD(GetObjectInfo)(LPDIDEVICEOBJECTINSTANCEA object, DWORD offset, DWORD how) override {
        // Only lookups by offset at or past button 0 succeed. Button n lies n bytes past
        // DIJOFS_BUTTON0, so the difference is the button number.
        if (how != DIPH_BYOFFSET || offset < DIJOFS_BUTTON0) return DIERR_OBJECTNOTFOUND;
        const size_t button = offset - DIJOFS_BUTTON0;
        if (button >= buttonNames.size()) return DIERR_OBJECTNOTFOUND;
        // lstrcpynA copies at most MAX_PATH characters, counting the terminator.
        lstrcpynA(object->tszName, buttonNames[button].c_str(), MAX_PATH);
        return DI_OK;
    }
    STDMETHOD(GetDeviceInfo)(LPDIDEVICEINSTANCEA) override { return E_NOTIMPL; }
    STDMETHOD(RunControlPanel)(HWND, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(HINSTANCE, DWORD, REFGUID) override { return E_NOTIMPL; }
    STDMETHOD(CreateEffect)(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT*, LPUNKNOWN) override {
        return E_NOTIMPL;
    }
    STDMETHOD(EnumEffects)(LPDIENUMEFFECTSCALLBACKA, LPVOID, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetEffectInfo)(LPDIEFFECTINFOA, REFGUID) override { return E_NOTIMPL; }
    STDMETHOD(GetForceFeedbackState)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(SendForceFeedbackCommand)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EnumCreatedEffectObjects)
    (LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Escape)(LPDIEFFESCAPE) override { return E_NOTIMPL; }
    // Polls are counted so tests can check that each read() polls once.
    STDMETHOD(Poll)() override {
        ++polls;
        return DI_OK;
    }
    STDMETHOD(SendDeviceData)(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) override {
        return E_NOTIMPL;
    }
};

// The handlers log what they hear into `heard`.
const char kHandlers[] =
    "heard = '';"
    "stick.onLeft = function () { heard += 'left ' + (this == null) + ';'; };"
    "stick.onRight = function () { heard += 'right;'; };"
    "stick.onUp = function () { heard += 'up;'; };"
    "stick.onDown = function () { heard += 'down;'; };"
    "stick.onPress = function (n) { heard += 'press ' + n + ';'; };";

class JoystickWithOwnDevice : public ::testing::Test {
protected:
    void SetUp() override {
        options = DefaultEngineOptions();
        runner = NewScriptRunner(&options);
        ASSERT_NE(runner, nullptr);
    }
    void TearDown() override {
        if (runner) FreeScriptRunner(runner);
    }

    // Wraps the device as the global `stick`; false when that gave Null.
    bool Wrap() {
        // JoystickOfDevice runs the whole setup on `device`, and a failed step gives Null instead
        // of a Joystick.
        const Value stick = JoystickOfDevice(runner->context, &device);
        SetGlobal(runner->context, "stick", stick);
        return stick.tag == ValueTag::Native;
    }

    // The expression is turned into a string by String() and stored in the global `result`, then
    // copied out; a result that is not a string gives "?".
    std::string Text(const char* source) {
        EXPECT_EQ(RunSource(runner, (std::string("result = String(") + source + ");").c_str()), 1)
            << runner->context->errorText;
        const Value result = GetGlobal(runner->context, "result");
        if (result.tag != ValueTag::String) return "?";
        // StringToAnsi allocates in the context, so the copy is freed with ContextFree once it has
        // been read.
        char* ansi = StringToAnsi(runner->context, result);
        std::string text = ansi ? ansi : "?";
        ContextFree(ansi);
        return text;
    }

    // One read with the stick at (x, y) and the given buttons down.
    std::string ReadWith(int32_t x, int32_t y, std::vector<int> buttons = {}) {
        // The whole state is cleared first so buttons held in an earlier read do not count again.
        device.state = JoystickState{};
        device.state.x = x, device.state.y = y;
        // All four hats get 0xFFFFFFFF, which the class reports as -1.
        for (int i = 0; i < 4; ++i) device.state.pov[i] = 0xFFFFFFFF;
        // A button byte with the high bit set counts as pressed, and 0x80 sets it.
        for (int button : buttons) device.state.buttons[button] = 0x80;
        // heard is emptied before each read, so the returned text holds only the handler calls of
        // this read.
        EXPECT_EQ(RunSource(runner, "heard = ''; stick.read();"), 1) << runner->context->errorText;
        return Text("heard");
    }

    EngineOptions options;
    ScriptRunner* runner = nullptr;
    OwnDevice device;
};

// The device reports a dead zone of 2000 and a range of -10000 to 10000, and setup must set both
// back on it. It must also set buffer size 16, absolute axes, saturation 9500 and autocentre off,
// take exclusive background access on a real window and acquire once.
TEST_F(JoystickWithOwnDevice, IsSetUpAndAcquiredAsEveryJoystick) {
    device.forceFeedback = true;
    ASSERT_TRUE(Wrap());
    EXPECT_EQ(device.format, &c_dfDIJoystick);
    EXPECT_TRUE(device.WasSet(DIPROP_BUFFERSIZE, 16));
    EXPECT_TRUE(device.WasSet(DIPROP_AXISMODE, DIPROPAXISMODE_ABS));
    EXPECT_TRUE(device.WasSet(DIPROP_DEADZONE, 2000));
    EXPECT_TRUE(device.WasSet(DIPROP_SATURATION, 9500));
    EXPECT_TRUE(device.WasSet(DIPROP_AUTOCENTER, DIPROPAUTOCENTER_OFF));
    EXPECT_EQ(device.setMin, -10000);
    EXPECT_EQ(device.setMax, 10000);
    EXPECT_EQ(device.cooperativeFlags, DWORD(DISCL_EXCLUSIVE | DISCL_BACKGROUND));
    EXPECT_TRUE(IsWindow(device.cooperativeWindow));
    EXPECT_EQ(device.acquires, 1);
    EXPECT_EQ(Text("stick"), "[object Joystick]");
}

// After the device refuses the first range, the class sets the range the device reports, 0 to
// 65535, as a second set.
TEST_F(JoystickWithOwnDevice, ADeviceRefusingTheRangeGetsItsOwnAgain) {
    device.refusesRange = true;
    device.rangeMin = 0, device.rangeMax = 65535;
    ASSERT_TRUE(Wrap());
    EXPECT_EQ(device.rangeSets, 2);
    EXPECT_EQ(device.setMin, 0);
    EXPECT_EQ(device.setMax, 65535);
}

// With centre 0 and dead zone 2000, a position 1999 from the centre fires nothing and 2001 fires,
// and positive y means down. Directions fire before presses, presses fire in button order up to
// button 31, and the left handler's `this` compares equal to null.
TEST_F(JoystickWithOwnDevice, OneReadCallsTheDirectionAndButtonHandlers) {
    ASSERT_TRUE(Wrap());
    ASSERT_EQ(RunSource(runner, kHandlers), 1) << runner->context->errorText;
    const struct {
        const char* what;
        int32_t x, y;
        std::vector<int> buttons;
        const char* heard;
    } cases[] = {
        {"held left with button 2", -8000, 0, {2}, "left true;press 2;"},
        {"inside the dead zone with button 2", 1999, -1999, {2}, "press 2;"},
        {"right and down", 2001, 10000, {}, "right;down;"},
        {"up, buttons 0 and 31", 0, -2001, {0, 31}, "up;press 0;press 31;"},
        {"centred", 0, 0, {}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadWith(c.x, c.y, c.buttons), c.heard) << c.what;
    EXPECT_EQ(device.polls, 5);
}

// Range and dead zone change after Wrap and still decide the reads, so they are fetched from the
// device when reading. For 0 to 65535 the centre is 32768, and a distance equal to the dead zone
// fires nothing.
TEST_F(JoystickWithOwnDevice, TheCentreAndDeadZoneComeFromTheXAxis) {
    ASSERT_TRUE(Wrap());
    ASSERT_EQ(RunSource(runner, kHandlers), 1) << runner->context->errorText;
    device.rangeMin = 0, device.rangeMax = 65535, device.deadZone = 1000;
    EXPECT_EQ(ReadWith(32768 - 1001, 32768 + 1001), "left true;down;");
    EXPECT_EQ(ReadWith(32768 - 1000, 32768 + 1000), "");
    // What cannot be read: centre 0, dead zone 2000.
    device.rangeReadable = device.deadZoneReadable = false;
    // -2001 passes the default dead zone to the left while 1500 stays inside it, so only left
    // fires.
    EXPECT_EQ(ReadWith(-2001, 1500), "left true;");
    EXPECT_EQ(Text("stick.range === null"), "true");
    EXPECT_EQ(Text("typeof stick.deadzone"), "undefined");
}

TEST_F(JoystickWithOwnDevice, PropertiesTellTheLastRead) {
    ASSERT_TRUE(Wrap());
    // Before any read, a hat reads -1, an axis 0 and a button false.
    EXPECT_EQ(Text("stick.pov0 + ' ' + stick.x + ' ' + stick.buttonState(0)"), "-1 0 false");
    device.state = JoystickState{};
    device.state.x = -5, device.state.y = 6, device.state.z = 7;
    device.state.rx = 8, device.state.ry = 9, device.state.rz = -10;
    // The two sliders show up as uaxis and vaxis.
    device.state.sliders[0] = 11, device.state.sliders[1] = 12;
    device.state.pov[0] = 9000, device.state.pov[1] = 0xFFFFFFFF;
    device.state.pov[2] = 0, device.state.pov[3] = 27000;
    device.state.buttons[2] = 0x80;
    ASSERT_EQ(RunSource(runner, "stick.read();"), 1);
    EXPECT_EQ(Text("[stick.x, stick.y, stick.z, stick.rx, stick.ry, stick.rz, stick.uaxis, "
                   "stick.vaxis].join(' ')"),
              "-5 6 7 8 9 -10 11 12");
    EXPECT_EQ(Text("[stick.pov0, stick.pov1, stick.pov2, stick.pov3].join(' ')"),
              "9000 -1 0 27000");
    // buttonState is true only for a pressed button given as a number from 0 to 31; 32, -1 and the
    // string '2' all give false.
    EXPECT_EQ(Text("[stick.buttonState(2), stick.buttonState(1), stick.buttonState(32), "
                   "stick.buttonState(-1), stick.buttonState('2')].join(' ')"),
              "true false false false false");
    // The name list comes from GetObjectInfo, which knows three buttons.
    EXPECT_EQ(Text("stick.buttons.length + ' ' + stick.buttons[0]"), "3 Trigger");
    EXPECT_EQ(Text("stick.buttons.join('|')"), "Trigger|Thumb|Button 2");
    // xMin, xMax and deadzone repeat what the device answers for its range and dead zone.
    EXPECT_EQ(Text("stick.range.xMin + ' ' + stick.range.xMax + ' ' + stick.deadzone"),
              "-10000 10000 2000");
    // Read-only: accepted and ignored; handlers only as Functions.
    EXPECT_EQ(Text("(stick.x = 99, stick.onLeft = 5, stick.x + ' ' + typeof stick.onLeft)"),
              "-5 undefined");
}

TEST_F(JoystickWithOwnDevice, LostInputIsAcquiredAgainAndFiresNothing) {
    ASSERT_TRUE(Wrap());
    ASSERT_EQ(RunSource(runner, kHandlers), 1) << runner->context->errorText;
    // A good read comes first, so the properties have a last state to keep.
    EXPECT_EQ(ReadWith(-8000, 0, {1}), "left true;press 1;");
    device.stateAnswer = DIERR_INPUTLOST;
    const int acquired = device.acquires;
    // A read that finds input lost acquires the device once more and fires no handler, even though
    // the state now holds right and button 3.
    EXPECT_EQ(ReadWith(8000, 0, {3}), "");
    EXPECT_EQ(device.acquires, acquired + 1);
    EXPECT_EQ(Text("stick.x + ' ' + stick.buttonState(1)"), "-8000 true");  // the last good read
    device.stateAnswer = DIERR_NOTACQUIRED;
    // A device that is not acquired is handled the same way, and no handler fires.
    EXPECT_EQ(ReadWith(8000, 0, {3}), "");
}

// Acquire keeps answering lost input; the class retries a bounded number of times and setup still
// succeeds.
TEST_F(JoystickWithOwnDevice, AcquiringStopsRetryingLostInputAndStillGivesAJoystick) {
    device.acquireAnswer = DIERR_INPUTLOST;
    ASSERT_TRUE(Wrap());
    EXPECT_GT(device.acquires, 1);
    EXPECT_LE(device.acquires, 100);
}

// Each case resets the count to 1 and makes one step fail. The count must end at 0 and not wrap
// below it, so the device is released exactly once.
TEST_F(JoystickWithOwnDevice, AFailedSetUpGivesNullAndReleasesTheDeviceOnce) {
    const struct {
        const char* what;
        HRESULT format, cooperative;
    } cases[] = {{"data format", DIERR_ACQUIRED, DI_OK}, {"cooperative level", DI_OK, E_FAIL}};
    for (const auto& c : cases) {
        device.references = 1;
        device.formatAnswer = c.format;
        device.cooperativeAnswer = c.cooperative;
        EXPECT_FALSE(Wrap()) << c.what;
        EXPECT_EQ(device.references, 0u) << c.what;
    }
}

// While `stick` is a global, a collection keeps the device referenced and it can still be read.
TEST_F(JoystickWithOwnDevice, CollectingTheJoystickUnacquiresAndReleasesTheDevice) {
    ASSERT_TRUE(Wrap());
    ASSERT_EQ(RunSource(runner, kHandlers), 1);
    CollectGarbage(runner->context, nullptr, runner->context->stackPointer);
    EXPECT_EQ(device.references, 1u);  // still held: handlers and all
    EXPECT_EQ(ReadWith(0, 0, {4}), "press 4;");
    // With the last reference gone, the next collection must unacquire the device once and release
    // its reference.
    ASSERT_EQ(RunSource(runner, "stick = null;"), 1);
    CollectGarbage(runner->context, nullptr, runner->context->stackPointer);
    EXPECT_EQ(device.unacquires, 1);
    EXPECT_EQ(device.references, 0u);
}

}  // namespace
}  // namespace kelpo
