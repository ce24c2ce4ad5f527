// The events of a joystick read: directions against the X axis's centre
// and dead zone (shared by both axes), and the buttons held down.
#include "devices/joystick_events.h"

#include <gtest/gtest.h>

namespace kelpo {
namespace {

// Builds a state with only the two axes set. Value-initialising leaves every button byte at zero,
// so the direction test below can expect nothing pressed.
JoystickState Stick(int32_t x, int32_t y) {
    JoystickState state{};
    state.x = x;
    state.y = y;
    return state;
}

// Marks both the range and the dead zone as known. The comma expressions are plain assignments
// done in order.
JoystickAxis Axis(int32_t min, int32_t max, int32_t deadZone) {
    JoystickAxis axis;
    axis.hasRange = true, axis.min = min, axis.max = max;
    axis.hasDeadZone = true, axis.deadZone = deadZone;
    return axis;
}

TEST(JoystickEvents, DirectionsLieBeyondTheDeadZoneAroundTheCentre) {
    const JoystickAxis standard = Axis(-10000, 10000, 2000);
    // A worked case: x 30000 lies 2768 below the centre 32768, past the 2000 dead zone, so it
    // reads left. y 35000 lies 2232 above, so it reads down. In the next case y 31000 is only 1768
    // off, so it reads as no direction.
    const JoystickAxis unsignedRange = Axis(0, 65535, 2000);  // centre 32768
    const JoystickAxis unknown;                               // centre 0, dead zone 2000
    // The "dead zone's edge" case expects a reading exactly 2000 from the centre to give no
    // direction, so only a distance beyond the dead zone counts. The extremes case expects a full
    // left and down even at INT32_MIN and INT32_MAX.
    struct Case {
        const char* what;
        JoystickAxis axis;
        int32_t x, y;
        StickX wantX;
        StickY wantY;
    } cases[] = {
        {"held left", standard, -10000, 0, StickX::kLeft, StickY::kNone},
        {"held right and down", standard, 9000, 9000, StickX::kRight, StickY::kDown},
        {"up", standard, 0, -2001, StickX::kNone, StickY::kUp},
        {"on the dead zone's edge", standard, -2000, 2000, StickX::kNone, StickY::kNone},
        {"inside the dead zone", standard, 1500, -1500, StickX::kNone, StickY::kNone},
        {"a range of 0 to 65535", unsignedRange, 30000, 35000, StickX::kLeft, StickY::kDown},
        {"centred in that range", unsignedRange, 32768, 31000, StickX::kNone, StickY::kNone},
        {"no range or dead zone known", unknown, -2001, 2001, StickX::kLeft, StickY::kDown},
        {"the extremes of the type", Axis(INT32_MIN, INT32_MAX, 0), INT32_MIN, INT32_MAX,
         StickX::kLeft, StickY::kDown},
    };
    for (const Case& c : cases) {
        JoystickEvents events = EventsOf(Stick(c.x, c.y), c.axis);
        EXPECT_EQ(events.x, c.wantX) << c.what;
        EXPECT_EQ(events.y, c.wantY) << c.what;
        EXPECT_EQ(events.pressed, 0u) << c.what;
    }
}

// Only bit 0x80 of a button byte counts. 0x7F sets every other bit and still reads as up. The
// pressed mask gives button i bit i, so buttons 2 and 31 make (1u << 2) | (1u << 31).
TEST(JoystickEvents, ButtonsCountWhenTheirHighBitIsSet) {
    JoystickState state = Stick(0, 0);
    state.buttons[2] = 0x80;
    state.buttons[3] = 0x7F;  // not down
    state.buttons[31] = 0xFF;
    JoystickEvents events = EventsOf(state, Axis(-10000, 10000, 2000));
    EXPECT_EQ(events.pressed, (1u << 2) | (1u << 31));
    // ButtonDown takes a 64-bit index. The cases expect 32, -1 and INT64_MAX to read as not down,
    // beside the in-range 0 that was never set.
    const struct {
        int64_t button;
        bool down;
    } cases[] = {{2, true},   {3, false},  {31, true},        {0, false},
                 {32, false}, {-1, false}, {INT64_MAX, false}};
    for (const auto& c : cases) EXPECT_EQ(ButtonDown(state, c.button), c.down) << c.button;
}

}  // namespace
}  // namespace kelpo
