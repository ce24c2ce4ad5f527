// The system's message for a Win32 error code, as the context's error text
// (Windows only): failures that scripts see only as a false or null result
// leave their reason there.
#pragma once

#include <windows.h>

#include <string>

#include "runtime/script_api.h"

namespace kelpo {

// Puts the system's message for `code` (in the user's default language)
// into the context's error text; "Error N" when the system has none.
void SetSystemError(ScriptContext* context, DWORD code);

// The same message as text, without the line break the system ends it with.
std::string SystemErrorText(DWORD code);

}  // namespace kelpo
