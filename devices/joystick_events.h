// What one read of a joystick tells scripts: the stick's direction against
// the centre and dead zone of its X axis, and the buttons held down. The
// state record has the layout of DirectInput's standard joystick state
// (DIJOYSTATE, 80 bytes), so the device writes it directly. No Win32 here:
// the rules are tested natively.
#pragma once

#include <cstdint>

namespace kelpo {

struct JoystickState {
    int32_t x, y, z, rx, ry, rz;  // axes
    int32_t sliders[2];
    uint32_t pov[4];      // hundredths of a degree; 0xFFFFFFFF when centred
    uint8_t buttons[32];  // high bit: down
};
static_assert(sizeof(JoystickState) == 80, "the layout of DIJOYSTATE");

// The X axis as the device describes it; what it does not tell takes the
// defaults of a read: centre 0 and dead zone 2000.
struct JoystickAxis {
    bool hasRange = false;
    int32_t min = 0, max = 0;
    bool hasDeadZone = false;
    int32_t deadZone = 0;
};

// The handlers of a read in the order they are called: a horizontal
// direction (or none), a vertical one, then one press per button down.
enum class StickX { kNone, kLeft, kRight };
enum class StickY { kNone, kUp, kDown };
struct JoystickEvents {
    StickX x = StickX::kNone;
    StickY y = StickY::kNone;
    uint32_t pressed = 0;  // bit i: button i is down
};

JoystickEvents EventsOf(const JoystickState& state, const JoystickAxis& axis);

// Button i (0 to 31) of the state is down; false for other numbers.
bool ButtonDown(const JoystickState& state, int64_t button);

}  // namespace kelpo
