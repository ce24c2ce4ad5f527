#include "devices/joystick_events.h"

namespace kelpo {

JoystickEvents EventsOf(const JoystickState& state, const JoystickAxis& axis) {
    // Wide arithmetic: a device may describe any range.
    const int64_t centre = axis.hasRange ? (static_cast<int64_t>(axis.min) + axis.max + 1) / 2 : 0;
    const int64_t deadZone = axis.hasDeadZone ? axis.deadZone : 2000;
    JoystickEvents events;
    // The X axis's centre and dead zone serve both axes.
    if (state.x < centre - deadZone)
        events.x = StickX::kLeft;
    else if (state.x > centre + deadZone)
        events.x = StickX::kRight;
    if (state.y < centre - deadZone)
        events.y = StickY::kUp;
    else if (state.y > centre + deadZone)
        events.y = StickY::kDown;
    for (int i = 0; i < 32; ++i) {
        if (state.buttons[i] & 0x80) events.pressed |= 1u << i;
    }
    return events;
}

bool ButtonDown(const JoystickState& state, int64_t button) {
    return button >= 0 && button < 32 && (state.buttons[button] & 0x80) != 0;
}

}  // namespace kelpo
