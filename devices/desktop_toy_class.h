// Registration of DesktopToy, in the order of corelib/registration_order.def.
#pragma once

#include "runtime/script_api.h"

namespace kelpo {

#ifdef _WIN32
// DesktopToy: the main window moving over the desktop, and the sprite of
// transparent mode (desktop_toy_class_win32.cpp).
void RegisterDesktopToyClass(ScriptContext* context);
#endif

}  // namespace kelpo
