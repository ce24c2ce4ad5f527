// Movie clips as objects of classes: the classes scripts register to
// library symbols (Object.registerClass), the prototype a sprite's
// inherited members come from (MovieClip.prototype, or its registered
// class's), and the construction of a clip.
#pragma once

#include <memory>

#include "player/core/action_interpreter.h"

namespace kelpo::player {

// The variables of a new sprite or level: MovieClip.prototype is their prototype.
std::unique_ptr<Object> NewClipVariables(Player& player);
// The variables of a new button: Button.prototype is their prototype.
std::unique_ptr<Object> NewButtonVariables(Player& player);
// Where a clip's inherited members come from: its variables' prototype;
// instances without variables (buttons, text fields) answer MovieClip.prototype.
Object* ClipPrototype(const Player& player, const Instance& clip);
// Whether a class may be registered to the clip's symbol: it was exported.
bool MayTakeClass(const Instance& clip);
// Whether constructing the clip does anything now or may once its class is
// registered; the timeline queues the construction of only those.
bool NeedsConstruction(const Player& player, const Instance& clip);
// The constructor registered to a library symbol the clip was made from, or null.
Object* RegisteredClass(Player& player, const Instance& clip);
// Constructs a sprite: its registered class's prototype becomes its own,
// the init object's members are set on it, its construct and initialize
// events run, then the class's constructor with the clip as `this`. The
// timeline's sprites are constructed from the queue of init actions
// (QueuedActions::construct); scripts' sprites at once.
void ConstructClip(Interpreter& in, Instance& clip, const Value& initObject = Value());
// A thrown value that no handler took is reported as the original does, and dropped.
void ReportUncaught(Interpreter& in);
// Object.registerClass (installed on the Object constructor of `global`),
// and what clips and buttons inherit about acting as buttons (enabled,
// useHandCursor), after the global classes.
void InstallClipClasses(Player& player, Object* global);

}  // namespace kelpo::player
