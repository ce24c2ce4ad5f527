// Registration of the MCI class (Windows only), at its place in
// corelib/registration_order.def.
#pragma once

#include "runtime/script_api.h"

namespace kelpo {

#ifdef _WIN32
// MCI: media playback and recording through the media control interface
// (mci_class_win32.cpp).
void RegisterMciClass(ScriptContext* context);
#endif

}  // namespace kelpo
