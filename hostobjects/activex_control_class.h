// Registration of createControl and the ActiveXControl class
// (activex_control_class_win32.cpp).
#pragma once

#include "runtime/script_api.h"

namespace kelpo {

void RegisterActiveXControlClass(ScriptContext* context);

}  // namespace kelpo
