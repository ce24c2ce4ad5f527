// The movie language's operators on values: the typed operators of version
// 5 (Add2, Less2, Equals2, StrictEquals), the conversions that call an
// object's own valueOf and toString, 32-bit integer conversion and typeof
// names.
#pragma once

#include <string>

#include "player/core/values.h"

namespace kelpo::player {

struct Interpreter;

// An object as a primitive: its valueOf (or, preferring text, its toString)
// result, else the other's; clips and primitives are themselves.
Value ToPrimitive(Interpreter& in, const Value& v, bool preferText = false);
// What the object's own valueOf (or toString) gives, an object included;
// undefined without such a function; primitives are themselves.
Value OwnPrimitive(Interpreter& in, const Value& v, bool preferText = false);
double NumberOf(Interpreter& in, const Value& v);
std::string TextOf(Interpreter& in, const Value& v);

Value AddValues(Interpreter& in, const Value& l, const Value& r);
// True, false, or undefined (a NaN was compared). Operands become
// primitives left first, unless `rightFirst` (Greater, which swaps them).
Value LessThan(Interpreter& in, const Value& l, const Value& r, bool rightFirst = false);
bool LooseEquals(Interpreter& in, const Value& l, const Value& r);
bool StrictEquals(const Value& l, const Value& r);
int32_t ToInt32(double n);
std::string TypeName(const Value& v);
// UTF-8 text of one character code.
std::string CharacterFromCode(uint32_t code);
// The first character's code of UTF-8 text (bytes that do not decode count alone).
uint32_t FirstCharacterCode(const std::string& text);

}  // namespace kelpo::player
