// An array's elements as the original keeps them: ordinary members named by
// their index ("0", "1"...), so an index never set is absent (a hole), each
// element has its own attributes and for-in lists elements with the named
// members in the order they were made. The length is kept apart, as the
// 32-bit integer the original holds (it may be negative): storing an element
// at or past it moves it up, and lowering it deletes the elements above.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/core/values.h"

namespace kelpo::player {

// The index a member name stands for, as the original reads it: an optional
// minus sign and decimal digits, wrapped to 32 bits. False for other names.
bool ElementIndex(const std::string& name, int32_t& index);
std::string IndexName(int64_t index);

// Sets an array's length; elements at and above a lower length are deleted
// (those that cannot be deleted stay).
void SetArrayLength(Object* array, int32_t length);
// After a member `name` of the array was stored: an index at or past the
// length makes the length one more than it.
void NoteElementStored(Object* array, const std::string& name);
// Stores `value` as the element at the array's length.
void AppendElement(Object* array, const Value& value);
// The array's own element `index` (plain values; undefined for a hole).
Value OwnElement(const Object* array, int64_t index);
// The array's own elements 0..length-1 (holes undefined), at most kMaxArrayLength.
std::vector<Value> ElementValues(const Object* array);
// Removes the element at `index`, moving those above it down by one.
void RemoveElementAt(Object* array, int32_t index);

}  // namespace kelpo::player
