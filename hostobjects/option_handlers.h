// The script handlers of the option objects and menus: the tray icon's five
// mouse handlers, the eleven drag-and-drop handlers and the menu events, with
// the engine they run in.
//
// Like the Application events, the handlers belong to one engine: the one
// that registered the option objects last. Its registration clears them; a
// handler is kept in that engine's own state (where its collector marks
// it), and only handed out to, and only called in, that engine.
#pragma once

#include <functional>

#include "runtime/script_api.h"

namespace kelpo {

enum class OptionSlot {
    TrayMouseMove,
    TrayLClicked,
    TrayRClicked,
    TrayLDblClicked,
    TrayRDblClicked,
    DragEnterText,
    DragEnterFiles,
    DragLeave,
    DragOverText,
    DragOverFiles,
    DropText,
    DropFiles,
    DragGetData,
    DragEnterImage,
    DragOverImage,
    DropImage,
    MenuCommand,
    MenuUpdateItem,
    Count
};

// Makes `context` the engine of the handlers and clears them.
void AttachOptionEngine(ScriptContext* context);
// Forgets `context` when it is that engine (it is being destroyed).
void DetachOptionEngine(ScriptContext* context);

// Stores a Function; any other value is ignored, or clears the slot when
// `clearOnOther` is set. Ignored from engines other than the handlers' one.
void SetOptionHandler(ScriptContext* context, OptionSlot slot, const Value& handler,
                      bool clearOnOther);
// The stored Function when `context` is the handlers' engine, else Undefined.
Value OptionHandler(ScriptContext* context, OptionSlot slot);
bool HasOptionHandler(OptionSlot slot);

// Calls the handler with the global `thisGlobal` as `this`. `arguments`
// fills up to three arguments (their count is its result); `result` sees the
// handler's result while the engine still holds it. False when there is no
// handler or it raised an error.
bool CallOptionHandler(OptionSlot slot, const char* thisGlobal,
                       const std::function<int(ScriptContext*, Value*)>& arguments,
                       const std::function<void(ScriptContext*, const Value&)>& result = nullptr);

}  // namespace kelpo
