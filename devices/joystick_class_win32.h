// The Joystick class over a DirectInput device.
#pragma once

#include "devices/directx_com_win32.h"
#include "runtime/script_api.h"

namespace kelpo {

void RegisterJoystickClass(ScriptContext* context);

// A Joystick of this engine over `device`, set up and acquired as every
// joystick is (standard format, properties, exclusive background access);
// Null when that fails. The device's reference passes to the Joystick (or
// is released). Tests hand it devices of their own.
Value JoystickOfDevice(ScriptContext* context, IDirectInputDevice2A* device);

}  // namespace kelpo
