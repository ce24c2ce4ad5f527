// Target paths: slash syntax ("/clip/sub", "../x", "_level1/clip") and dot
// syntax ("_root.clip.sub", "_parent.x", "this"), relative to a clip.
#pragma once

#include <string>

#include "player/core/player_state.h"

namespace kelpo::player {

Instance* LevelRoot(Instance& clip);
// The first child of that name (letter case aside before version 7), at
// the lowest depth; shapes too.
Instance* FindChild(Player& player, Instance& clip, const std::string& name);
// The script value of an instance: a shape has none of its own, so it
// gives the clip that holds it.
Value InstanceValue(const Instance& instance);
// Null when some step of the path does not name a clip. A null `base`
// means the root of _level0.
Instance* ResolveTarget(Player& player, Instance* base, const std::string& path);
// "_level0.clip.sub": how clip references are written and resolved.
std::string DotPath(const Instance& clip);
// A clip value: it names the instance while that lives, and after that its
// path, so a clip placed again under the name is found.
Value ClipReference(const Instance& clip);
// "/clip/sub" (levels other than 0: "_level1/clip"), the _target property.
std::string SlashPath(const Instance& clip);
// "_levelN" names level N.
bool ParseLevelName(const std::string& name, int& level);

}  // namespace kelpo::player
