// Registration of the SplashWnd class (its place in the registration order
// is the host's SplashWnd step).
#pragma once

#include "runtime/script_api.h"

namespace kelpo {

void RegisterSplashWndClass(ScriptContext* context);

}  // namespace kelpo
