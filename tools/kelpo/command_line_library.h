// The libraries of the command line: the core library with the system and
// network libraries (and the media library as it arrives), at their places
// in the fixed order, and processMsg in place of the projector's message
// pump. The table lives with the tool because it is the one program that
// links every library without the projector; the projector makes its own
// (hostobjects/player_library.h).
#pragma once

#include "runtime/script_api.h"

namespace kelpo {

extern const RegistrationStep kLibraries[];

// Makes every context created from now on register these libraries, and
// (on Windows) gives Printer the framework's print-preview window.
void InstallLibraries();

}  // namespace kelpo
