// Registration of the Menu class (its place in the registration order is
// the host's Menu step).
#pragma once

#include "runtime/script_api.h"

namespace kelpo {

void RegisterMenuClass(ScriptContext* context);

}  // namespace kelpo
