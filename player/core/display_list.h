// Display lists and timelines: placing and removing instances, entering
// frames (which queues their actions), going to a frame, and the per-tick
// advance of every playing timeline.
#pragma once

#include <vector>

#include "player/core/player_state.h"

namespace kelpo::player {

// Frames as declared (_totalframes), and as read (where the playhead can go).
// A new instance counted and registered in the player, with the next serial.
std::unique_ptr<Instance> NewInstance(Player& player);
int FrameCount(const Instance& clip);
int LoadedFrames(const Instance& clip);
// Frames count from 0; past the last frame means the last, a negative
// frame means no move. Returns the number of display operations replayed,
// which callers charge to a script's budget.
size_t GotoFrameOf(Player& player, Instance& clip, int frame);
// Whether a frame (from 0) has loaded, as WaitForFrame asks: every frame
// of a movie read to its end, up to the most a movie may have.
bool FrameIsLoaded(const Instance& clip, int frame);
// A script's frame number (1-based, wrapped to 32 bits) as a frame from 0;
// negative when it names none.
int FrameOfNumber(double number);
// Text names a frame by its number when it is all decimal digits, else by
// its label; -1 when it names none.
int FrameOfText(const Instance& clip, const std::string& text);
void AdvanceClip(Player& player, Instance& clip);
// Every level's sprites (and the levels) in the order a tick runs them:
// newest first, so a parent, made before its children, comes after them.
std::vector<Instance*> ExecutionOrder(Player& player);
// Advances every level's tree by one tick.
void AdvanceAll(Player& player);
// Queues the actions of the clip's current frame.
void QueueFrameActions(Player& player, Instance& clip);
// Removes the instance; one with unload handlers stays until they have run.
void RemoveInstance(Player& player, Instance& clip);
// Removes the clips that waited for their unload handlers.
void FinishUnloading(Player& player);
// Builds a level from a movie and enters its first frame.
Instance* MakeLevel(Player& player, int level, std::shared_ptr<const MovieDefinition> movie);
// Looks a frame label up (without the case of ASCII letters); -1 when absent.
int FindLabel(const Instance& clip, const std::string& label);
std::string CurrentLabel(const Instance& clip);
// Places the sprites a button's current state shows (each record's own
// timeline plays while shown) and removes those it no longer shows.
void ShowButtonState(Player& player, Instance& button);
// A script's depth (a number) as the depth kept; and the depth a script sees.
int InternalDepth(double scriptDepth);
int ScriptDepth(const Instance& clip);
// Whether removeMovieClip may remove the instance: a sprite only at script
// depths from 0 (so a timeline's sprite must first be swapped there).
bool ScriptMayRemove(const Instance& clip);
// Scripts make clips at script depths from -16384 up to kHighestSwapDepth;
// what was at the depth goes.
// A new sprite without frames (createEmptyMovieClip).
Instance* MakeEmptyClip(Player& player, Instance& parent, const std::string& name, int depth);
// Depths below are kept depths (InternalDepth of what scripts give).
// Places an exported sprite (attachMovie) under a name at a depth of `parent`.
Instance* AttachClip(Player& player, Instance& parent, uint16_t character, const std::string& name,
                     int depth);
// Moves a clip to another depth of its parent; a clip already there takes
// its place.
void SwapDepths(Player& player, Instance& clip, int depth);
// Duplicates a sprite under a new name at a depth of its parent.
Instance* DuplicateClip(Player& player, Instance& clip, const std::string& name, int depth);

}  // namespace kelpo::player
