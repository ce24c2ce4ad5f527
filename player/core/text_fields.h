// Text fields at run time: a field shows its variable (named relative to
// the timeline it is placed on), starts an undefined variable with the
// field's initial text, follows the variable after scripts ran, and takes
// typed keys while it has the focus.
#pragma once

#include <cstdint>

#include "player/core/player_state.h"

namespace kelpo::player {

// A field just placed: its variable's text, or the initial text, which
// then becomes the variable's value.
void StartTextField(Player& player, Instance& field);
// Lays again the fields whose variable changed (asking for a repaint).
void SyncTextFields(Player& player);
// A mouse press: the top-most field that is not read-only under the point
// takes the focus; elsewhere no field has it.
void FocusTextFieldAt(Player& player, double x, double y);
void TypeIntoField(Player& player, uint32_t codePoint);
void PressFieldKey(Player& player, int key);

}  // namespace kelpo::player
