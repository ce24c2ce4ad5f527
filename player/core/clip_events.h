// Clip events: the clip action records a placement gave a sprite and the
// handler methods clips have, their own or inherited (onEnterFrame,
// onMouseDown ...), queued when their event happens or run at once, with
// the clip as `this`.
#pragma once

#include "player/core/action_interpreter.h"

namespace kelpo::player {

// Queues what `clip` runs for `event` (one ClipEvent bit); `key` is the
// key code of a key press event.
void QueueClipEvent(Player& player, Instance& clip, uint32_t event, int key = 0);
// Queues the event on every sprite and level, in the order of a tick.
void BroadcastClipEvent(Player& player, uint32_t event, int key = 0);
// Runs what `clip` has for `event` now: its clip actions, then its handler method.
void RunClipEvent(Interpreter& in, Instance& clip, uint32_t event);
// Calls the clip's method `name` (its own or inherited) with no arguments,
// if it is a function; a clip already removed is still asked (its unload).
void CallClipHandler(Interpreter& in, Instance& clip, const char* name);
// Whether the clip has a member `name`, its own or inherited (without
// asking getters): handlers are queued only for clips that have them.
bool HasClipMember(const Player& player, const Instance& clip, const char* name);
// The key code a key press record names for a virtual key; 0 for keys
// that come as typed characters.
int KeyPressCode(int virtualKey);

}  // namespace kelpo::player
