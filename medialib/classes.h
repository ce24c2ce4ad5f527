// Registration of the media library's classes, in the order of
// corelib/registration_order.def.
#pragma once

#include "runtime/script_api.h"

namespace kelpo {

#ifdef _WIN32
// Image: pictures from files, the screen and the movie, their transforms
// and filters (image_class_win32.cpp).
void RegisterImageClass(ScriptContext* context);
// Printer: print jobs and print preview driven by script events
// (printer_class_win32.cpp).
void RegisterPrinterClass(ScriptContext* context);
#endif

}  // namespace kelpo
