// The prompt for a movie's script that has run past its time limit: Stop or
// Wait, in the words of the projector's prompt for its own runaway scripts.
#pragma once

namespace kelpo::control {

// True: stop the script; false: let it run another period. Asked on a
// thread of its own, by a box owned by no window, while the calling thread
// (inside the script) waits without handling messages, so nothing
// re-enters the player meanwhile.
bool AskToStopScript(double seconds);

}  // namespace kelpo::control
