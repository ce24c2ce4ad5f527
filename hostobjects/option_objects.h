// The projector's eight option objects: "_Appearance_", "_SizeAndPos_",
// "_Interaction_", "_Behaviour_", "_Tray_", "_DragDrop_", "_Clipboard_" and
// "_StatusBar_". Each is one class object (calling or constructing it gives
// the object itself) whose properties are views of the project settings or
// of process-wide host state (tray icon, drop target, status bar), so every
// engine sees and changes the same options. The Application step registers
// them after the Application class, in this order, with their constants.
#pragma once

#include "runtime/script_api.h"

namespace kelpo {

void RegisterOptionObjects(ScriptContext* context);

// The pieces, each in its own file.
void RegisterSettingsObjects(ScriptContext* context);  // the first four
void RegisterTrayObject(ScriptContext* context);
void RegisterDragDropObject(ScriptContext* context);
void RegisterClipboardObject(ScriptContext* context);
void RegisterStatusBarObject(ScriptContext* context);

// What the option classes share: calling or constructing gives the class
// object bound to the class's global.
void ConstructOptionObject(ScriptContext* context, NativeClass* klass, Value* args, Value* out);
void CallOptionObject(ScriptContext* context, NativeClass* klass, void* data, Value* out,
                      Value* args);

// Integer constants bound as globals, each with its line for the class
// pages.
struct IntegerConstant {
    const char* name;
    int64_t value;
    const char* text;
};
void DefineIntegerConstants(ScriptContext* context, const IntegerConstant* constants, int count);
template <size_t N>
void DefineIntegerConstants(ScriptContext* context, const IntegerConstant (&constants)[N]) {
    DefineIntegerConstants(context, constants, static_cast<int>(N));
}

}  // namespace kelpo
