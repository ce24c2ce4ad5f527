// The player's run-time state: levels holding trees of placed instances
// (levels, sprites, shapes, buttons, pictures, text fields), the object arena, the queue
// of frame actions and the input state. Removed instances wait in a
// graveyard until the current outside call ends, so code still running on
// them never touches freed memory.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "player/core/movie_data.h"
#include "player/core/player.h"
#include "player/core/script_limits.h"
#include "player/core/values.h"

namespace kelpo::player {

struct FieldLayout;  // text_layout.h

enum class InstanceKind { Level, Sprite, Shape, Button, Picture, EditText };
enum class ButtonState { Idle, OverUp, OverDown, OutDown };

// Depths are kept as the movie's tags give them; scripts see them less
// this offset, so timeline depths are negative and scripts' own from 0 up.
constexpr int kDepthOffset = 16384;
// Script depths are held within this bound (so the offset cannot overflow).
constexpr int kMaxScriptDepth = 2130706432;
// Sprites a script may remove (removeMovieClip) lie at script depths from 0
// up to, not including, this one.
constexpr int kRemovableDepthEnd = 2130690032;
// swapDepths takes script depths from -kDepthOffset up to this one.
constexpr int kHighestSwapDepth = 2130690044;

// Sprites inside sprites are instantiated this deep at most.
constexpr int kMaxNesting = 24;
// At most this many objects live in one player; creating more yields undefined.
constexpr size_t kMaxObjects = 200000;
// At most this many placed instances live in one player; more are not placed.
constexpr size_t kMaxInstances = 50000;

struct Instance {
    Instance() = default;
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance() {
        if (liveCount) --*liveCount;
        if (registry) registry->erase(serial);
    }
    size_t* liveCount = nullptr;  // the player's count of live instances
    std::unordered_map<uint64_t, Instance*>* registry = nullptr;  // the player's, by serial
    InstanceKind kind = InstanceKind::Sprite;
    std::string name;
    int depth = 0;
    int level = -1;   // levels: their number
    int nesting = 0;  // levels are 0, their children 1, ...
    uint16_t character = 0;
    Instance* parent = nullptr;
    std::shared_ptr<const MovieDefinition> movie;
    std::shared_ptr<const TimelineDefinition> timeline;  // levels and sprites
    std::shared_ptr<const ShapeDefinition> shape;        // morphs: the shape at `ratio`
    std::shared_ptr<const MorphDefinition> morph;
    uint16_t ratio = 0;
    std::shared_ptr<const ButtonDefinition> button;
    int frame = 0;  // 0-based
    int furthestFrame = 0;  // the furthest frame yet entered
    bool playing = true;
    // When the instance was made: each tick advances the newest timelines
    // first. Clip values name their instance by it while it lives.
    uint64_t serial = 0;
    std::map<int, std::unique_ptr<Instance>> children;  // by depth
    std::unique_ptr<Object> variables;  // sprites and levels; never a Value's object
    ClipActions clipActions;            // sprites: the placement's clip event actions
    Matrix matrix;
    ColorTransform color;
    int clipDepth = 0;  // not 0: a mask over the depths above it up to this one
    bool visible = true;
    // Moved by a script (a property, or its depth): the timeline leaves its matrix alone.
    bool scripted = false;
    bool removed = false;
    // Taken off the timeline while it has unload handlers to run: it stays,
    // below every depth, until they have run.
    bool unloading = false;
    bool dynamic = false;  // made by a script (attachMovie, duplicateMovieClip ...)
    ButtonState buttonState = ButtonState::Idle;
    std::vector<uint32_t> pixels;  // pictures
    int pictureWidth = 0, pictureHeight = 0;
    // Text fields: the definition, the text shown (before HTML is stripped
    // and passwords masked) and its layout; `shape` holds the glyphs.
    std::shared_ptr<const EditTextDefinition> editText;
    std::string text;
    std::shared_ptr<const FieldLayout> layout;
};

struct QueuedActions {
    Instance* clip;
    ActionBlock block;
    // Instead of the block: the clip's function member of this name
    // ("onEnterFrame"), called with the clip as `this`.
    const char* handler = nullptr;
    bool unloading = false;  // runs although the clip was removed (its unload event)
    // Instead of the block: the clip's construction (its class, its
    // construct and initialize events), for a clip the timeline placed.
    bool construct = false;
};

// A function that setInterval or setTimeout made wait: called with `args`,
// as `object`'s member `method` when `object` is set.
struct ScriptTimer {
    int id = 0;
    double due = 0;  // on the timer clock, milliseconds
    double interval = 0;
    bool repeat = false;
    Value function;
    Value object;
    std::string method;
    std::vector<Value> args;
};

struct Player {
    // First: instances count themselves out when destroyed.
    size_t liveInstances = 0;
    std::unordered_map<uint64_t, Instance*> instances;  // the live ones, by serial
    PlayerHost host;
    std::map<int, std::unique_ptr<Instance>> levels;
    std::vector<std::unique_ptr<Object>> objects;
    // Objects a finished call proved unreachable (its activation and arguments
    // when nothing captured them): NewObject hands them out again, so a loop
    // of calls within one script run does not fill the arena.
    std::vector<Object*> spareObjects;
    std::vector<std::unique_ptr<Instance>> graveyard;
    std::vector<Instance*> unloading;  // removed once the queued actions have run
    std::vector<QueuedActions> queue;
    // DoInitAction blocks: they run before any queued block not yet started.
    std::vector<QueuedActions> initQueue;
    uint64_t nextSerial = 1;  // for Instance::serial
    std::set<std::pair<const void*, size_t>> initActionsRun;
    // Object.registerClass: export names and the constructors registered to them.
    std::vector<std::pair<std::string, Object*>> registeredClasses;
    int operationDepth = 0;
    ScriptLimits limits;
    bool displayChanged = false;  // something drawn changed: the host is asked to repaint
    bool loop = true;
    bool caseSensitive = false;  // version 7 movies
    int version = 6;             // of _level0
    std::string loadVariables;   // "a=1&b=two", set on _level0 at each load
    int nextInstanceNumber = 1;

    Object* global = nullptr;
    Object* objectPrototype = nullptr;
    Object* arrayPrototype = nullptr;
    Object* functionPrototype = nullptr;
    Object* stringPrototype = nullptr;
    Object* numberPrototype = nullptr;
    Object* booleanPrototype = nullptr;
    Object* clipPrototype = nullptr;
    uint64_t randomState = 0x2545F4914F6CDD1Dull;
    double startTime = 0;     // milliseconds, for GetTime
    size_t collectAt = 4096;  // arena size that starts the next collection
    // Intervals and timeouts, on a clock that each frame tick moves on by
    // one frame's time, so they fire in the same order whatever the host's speed.
    std::vector<ScriptTimer> timers;
    int nextTimerId = 1;
    double timerClock = 0;

    double mouseX = 0, mouseY = 0;  // twips, movie space
    bool mouseIsDown = false;
    Instance* buttonUnderMouse = nullptr;
    Instance* pressedButton = nullptr;
    Instance* focusedField = nullptr;  // the text field that takes typed keys
    bool hasTextFields = false;        // a field was placed: their variables are followed

    bool highQuality = true;
    // Keys by virtual-key code: held down, the last pressed, the last typed character.
    bool keysDown[256] = {};
    int lastKey = 0;
    uint32_t lastCharacter = 0;
    bool mouseShown = true;  // Mouse.hide and Mouse.show; the host draws the pointer

    bool focusRect = true;
    double soundBufferTime = 5;
    std::string quality = "HIGH";
};

Object* NewObject(Player& player);  // null when the arena is full
// Gives back an object nothing can reach any more, for NewObject to reuse.
void ReleaseObject(Player& player, Object* object);
Instance* RootOf(Player& player, int level);
// Frees the objects nothing reaches. Only between outside calls, when no
// script runs, so every live value is reachable from the roots.
void CollectGarbage(Player& player);
double ElapsedMilliseconds(const Player& player);
// Moves the timer clock on by one frame and calls the timers due, in the
// order they fall due (script_timers.cpp).
void RunScriptTimers(Player& player);

}  // namespace kelpo::player
