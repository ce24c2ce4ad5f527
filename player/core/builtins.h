// What the built-in objects share: argument helpers, adding a native
// method or constructor, the primitive inside a boxed Number, String or
// Boolean, and the installers of the groups kept in their own files. All
// are called by InstallBuiltins (builtins.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/core/action_interpreter.h"
#include "player/core/array_elements.h"

namespace kelpo::player {

Value Arg(std::vector<Value>& args, size_t i);
double NumberArg(Interpreter& in, std::vector<Value>& args, size_t i);
std::string TextArg(Interpreter& in, std::vector<Value>& args, size_t i);
// True when argument `i` was passed and is not undefined: methods treat an
// undefined argument as a missing one.
bool Given(const std::vector<Value>& args, size_t i);
// Argument `i` as the 32-bit integer that index arguments become (NaN is 0).
int32_t IntArg(Interpreter& in, std::vector<Value>& args, size_t i);
// Adds a native function named `name` to `holder` (not enumerated); returns it.
Object* Method(Player& player, Object* holder, const char* name, NativeFunction native);
// Adds a native constructor to `global` with `prototype` as its prototype
// (whose `constructor` is the function); returns the function.
Object* Constructor(Player& player, Object* global, const char* name, NativeFunction native,
                    Object* prototype);
// Sets a data member that scripts do not enumerate.
void Hidden(Object* holder, const char* name, const Value& value);

// Boxed primitives: `new Number(5)` is an object holding the number 5.
void SetPrimitive(Object* box, const Value& value);
// The primitive a box holds; false when `value` is not a box of that type.
bool PrimitiveOf(const Value& value, ValueType type, Value& primitive);

// Each group's installer, in its own file.
void InstallStringMethods(Player& player, Object* global);   // string_class.cpp
void InstallArrayMethods(Player& player, Object* global);    // array_methods.cpp
void InstallMathAndNumbers(Player& player, Object* global);  // math_numbers.cpp
// The Math function the player numbers `index` (ASnative(200, index)).
NativeFunction MathNative(double index);
void InstallGlobalFunctions(Player& player, Object* global);  // global_functions.cpp
void InstallTimers(Player& player, Object* global);           // script_timers.cpp
void InstallErrors(Player& player, Object* global);           // error_objects.cpp
// The other classes and objects of _global, last (global_classes.cpp).
void InstallGlobalClasses(Player& player, Object* global);

// The movie clip methods of clip_methods.cpp: hitTest, getBounds,
// depths, createEmptyMovieClip, attachMovie.
void InstallClipMethods(Player& player, Object* clipPrototype);
// AsBroadcaster (as_broadcaster.cpp), before the objects that broadcast.
void InstallAsBroadcaster(Player& player, Object* global);
// Gives `target` an empty `_listeners` list and AsBroadcaster's methods.
void MakeBroadcaster(Player& player, Object* target);
// Gives a prototype AsBroadcaster's methods (its instances get their lists).
void AddBroadcasterMethods(Player& player, Object* prototype);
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
