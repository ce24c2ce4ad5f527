// Registration of DirectX and Joystick, in the order of
// corelib/registration_order.def.
#pragma once

#include "runtime/script_api.h"

namespace kelpo {

#ifdef _WIN32
// DirectX: display modes through DirectDraw and the attached joysticks
// through DirectInput (directx_class_win32.cpp); registers Joystick, one
// acquired game controller (joystick_class_win32.cpp), right after it.
void RegisterDirectXClasses(ScriptContext* context);
#endif

}  // namespace kelpo
