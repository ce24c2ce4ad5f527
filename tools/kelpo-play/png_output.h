// The last frame as a PNG picture.
#pragma once

#include <string>

#include "player/core/player.h"

namespace kelpo::play {

// Writes the player's current frame at the movie's size; an exit status
// (0 when written, after a one-line message on standard error otherwise).
int WritePng(player::Player* player, const std::string& path);

}  // namespace kelpo::play
