// Registration of the Sound class and its two companion objects (Windows
// only), at their place in corelib/registration_order.def.
#pragma once

#include "runtime/script_api.h"

namespace kelpo {

#ifdef _WIN32
// Sound, "_SOund_Playback_" and "_SOund_Recording_": the first audio
// mixer's volumes, mute switches and recording sources
// (sound_class_win32.cpp).
void RegisterSoundClass(ScriptContext* context);
#endif

}  // namespace kelpo
