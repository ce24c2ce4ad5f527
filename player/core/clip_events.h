// Clip events: the clip action records a placement gave a sprite and the
// handler functions scripts set on clips (onEnterFrame, onMouseDown ...),
// queued when their event happens and run with the clip as `this`.
#pragma once

#include "player/core/player_state.h"

namespace kelpo::player {

// Queues what `clip` runs for `event` (one ClipEvent bit); `key` is the
// key code of a key press event.
void QueueClipEvent(Player& player, Instance& clip, uint32_t event, int key = 0);
// Queues the event on every sprite and level, in the order of a tick.
void BroadcastClipEvent(Player& player, uint32_t event, int key = 0);
// The key code a key press record names for a virtual key; 0 for keys
// that come as typed characters.
int KeyPressCode(int virtualKey);

}  // namespace kelpo::player
