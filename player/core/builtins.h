// What the built-in objects share: argument helpers, adding a native
// method, and the installers of the groups kept in their own files. All are
// called by InstallBuiltins (builtins.cpp).
#pragma once

#include <string>
#include <vector>

#include "player/core/action_interpreter.h"

namespace kelpo::player {

Value Arg(std::vector<Value>& args, size_t i);
double NumberArg(Interpreter& in, std::vector<Value>& args, size_t i);
std::string TextArg(Interpreter& in, std::vector<Value>& args, size_t i);
// Adds a native function named `name` to `holder`; returns the function.
Object* Method(Player& player, Object* holder, const char* name, NativeFunction native);

// The movie clip methods of clip_methods.cpp: hitTest, getBounds,
// swapDepths, getDepth, attachMovie.
void InstallClipMethods(Player& player, Object* clipPrototype);
// Key and Mouse (key_mouse.cpp).
void InstallKeyAndMouse(Player& player, Object* global);
// Calls `event` ("onKeyDown") on the listeners of the global `object`
// ("Key", "Mouse"), all within one step budget.
void NotifyListeners(Player& player, const char* object, const char* event);
// Object.prototype, Function.prototype and ASSetPropFlags (object_methods.cpp).
void InstallObjectMethods(Player& player, Object* global);
// Date (date_object.cpp).
void InstallDate(Player& player, Object* global);

}  // namespace kelpo::player
