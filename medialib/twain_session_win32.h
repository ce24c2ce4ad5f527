// The process's one TWAIN session: the source manager "TWAIN_32.DLL"
// (loaded when first asked for), the chosen source, and the pictures it
// sends while enabled, which reach the Image class's onCopyImage handler in
// the engine that registered Image (or set the handler) last.
#pragma once

#include <windows.h>

#include "medialib/dib.h"
#include "runtime/script_api.h"

namespace kelpo {

// Loads the library and opens the source manager with the main window as
// parent, unless already done.
void TwainInit();
// Shows the source manager's selection dialog (when it is open).
void TwainSelectSource();
// Opens the chosen (or default) source, asks for any number of transfers
// and enables it with its user interface.
void TwainAcquire();
bool TwainReady();
bool TwainSourceSelected();

// The main window hands every message here first; true when the enabled
// source took it (the window must not process it further).
bool TwainProcessMessage(MSG* message);

// The engine whose onCopyImage receives the pictures; a finalized engine is
// forgotten. Closing everything: TwainShutdown.
void SetTwainHandlerContext(ScriptContext* context);
void TwainForgetContext(ScriptContext* context);
void TwainShutdown();

// Defined by the Image class: makes the Image and calls the handler.
void DeliverTwainPicture(ScriptContext* context, Dib&& dib);

}  // namespace kelpo
