// Display lists and timelines; see display_list.h. Going forward replays
// the display operations of the frames in between; going back rebuilds the
// wanted list from the first frame and keeps the instances that are still
// there (same depth and character), so their variables survive.
#include "player/core/display_list.h"

#include "player/core/clip_classes.h"
#include "player/core/clip_events.h"
#include "player/core/action_interpreter.h"
#include "player/core/shape_builder.h"
#include "player/core/text_fields.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace kelpo::player {

namespace {

// Returns null when there is no timeline or the frame is not yet among the loaded ones: frames
// holds only what has arrived, so a frame past it is treated the same as a missing one.
const FrameDefinition* FrameAt(const Instance& clip, int frame) {
    if (!clip.timeline || frame < 0 || static_cast<size_t>(frame) >= clip.timeline->frames.size())
        return nullptr;
    return &clip.timeline->frames[static_cast<size_t>(frame)];
}

// Levels still have their unload events run as they go; clips that have
// unload handlers wait for them (RemoveAtDepth), so none are queued here.
void MarkRemoved(Player& player, Instance& clip, bool queueUnload) {
    // Only sprites and levels get an unload event here. The recursion below marks the whole
    // subtree, so every descendant is flagged too.
    if (queueUnload && (clip.kind == InstanceKind::Sprite || clip.kind == InstanceKind::Level))
        QueueClipEvent(player, clip, kClipUnload);
    clip.removed = true;
    // The player's hover, press and focus pointers are cleared so that no input is routed to an
    // instance that is leaving the display.
    if (player.buttonUnderMouse == &clip) player.buttonUnderMouse = nullptr;
    if (player.pressedButton == &clip) player.pressedButton = nullptr;
    if (player.focusedField == &clip) player.focusedField = nullptr;
    for (auto& [depth, child] : clip.children) MarkRemoved(player, *child, queueUnload);
}

bool HasUnloadHandler(const Player& player, const Instance& clip) {
    if (clip.unloading) return false;  // its handlers are already queued
    if (clip.clipActions)
        for (const ClipAction& action : *clip.clipActions)
            if (action.events & kClipUnload) return true;
    // An inherited onUnload counts as well, since HasClipMember follows the prototype chain.
    if (HasClipMember(player, clip, "onUnload")) return true;
    // A descendant's handler also makes the clip wait, because the whole subtree stays in place
    // until the unload handlers have run.
    for (auto& [depth, child] : clip.children)
        if (HasUnloadHandler(player, *child)) return true;
    return false;
}

void QueueUnloadEvents(Player& player, Instance& clip) {
    // Buttons, shapes and text fields queue nothing, but the walk still goes through their
    // children.
    if (clip.kind == InstanceKind::Sprite) QueueClipEvent(player, clip, kClipUnload);
    for (auto& [depth, child] : clip.children) QueueUnloadEvents(player, *child);
}

// A clip with unload handlers is not removed at once: it moves below every
// depth (where the timeline can place another at its depth) and stays, by
// its name too, until its handlers and the rest of the queued actions have run.
void RemoveAtDepth(Player& player, Instance& clip, int depth) {
    auto found = clip.children.find(depth);
    if (found == clip.children.end()) return;
    player.displayChanged = true;
    // The slot below maps each depth to its own negative one: depth 0 goes to -1 and depth 5 goes
    // to -6. Only clips at depth 0 or above move there. A clip already at a negative depth is
    // being unloaded, so RemoveAtDepth on it removes it for good. If the negative slot is taken,
    // the clip is removed at once instead.
    int away = -1 - depth;
    if (depth >= 0 && HasUnloadHandler(player, *found->second) && !clip.children.count(away)) {
        std::unique_ptr<Instance> moving = std::move(found->second);
        clip.children.erase(found);
        moving->depth = away;
        moving->unloading = true;
        QueueUnloadEvents(player, *moving);
        // FinishUnloading reads this list and calls RemoveAtDepth again at the negative depth,
        // which then takes the immediate path below.
        player.unloading.push_back(moving.get());
        clip.children[away] = std::move(moving);
        return;
    }
    // The instance moves to the graveyard instead of being destroyed here, so queued actions that
    // point at it still point at an object.
    MarkRemoved(player, *found->second, false);
    player.graveyard.push_back(std::move(found->second));
    clip.children.erase(found);
}

// Declared ahead because PlaceCharacter and RunFrameTags call each other through a sprite's first
// frame.
void EnterFirstFrame(Player& player, Instance& clip);

// A morph's shape is made again only when its ratio changes.
void SetRatio(Instance& instance, uint16_t ratio) {
    // The first call always builds, because shape starts null. Later calls rebuild only for a new
    // ratio.
    if (!instance.morph || (instance.shape && instance.ratio == ratio)) return;
    instance.ratio = ratio;
    instance.shape = std::make_shared<ShapeDefinition>(MorphAt(*instance.morph, ratio));
}

// A sprite the timeline places is constructed from the queue of init
// actions; one a script places (`byScript`) is constructed by that script.
Instance* PlaceCharacter(Player& player, Instance& clip, const PlaceOperation& place,
                         const std::string& keptName, bool byScript = false) {
    if (!clip.movie) return nullptr;
    auto found = clip.movie->characters.find(place.character);
    if (found == clip.movie->characters.end()) return nullptr;
    const Character& character = found->second;
    // A sprite deeper than kMaxNesting, or a placement past the live instance limit, is refused
    // with null. The caller then leaves the depth as it was.
    if (character.kind == CharacterKind::Sprite && clip.nesting >= kMaxNesting) return nullptr;
    if (player.liveInstances >= kMaxInstances) return nullptr;

    auto instance = NewInstance(player);
    instance->parent = &clip;
    instance->depth = place.depth;
    instance->nesting = clip.nesting + 1;
    instance->character = place.character;
    instance->movie = clip.movie;
    // Fields the placement does not carry keep the Instance's defaults.
    if (place.hasMatrix) instance->matrix = place.matrix;
    if (place.hasColor) instance->color = place.color;
    if (place.hasClipDepth) instance->clipDepth = place.clipDepth;
    switch (character.kind) {
        case CharacterKind::Shape:
            instance->kind = InstanceKind::Shape;
            instance->shape = character.shape;
            break;
        case CharacterKind::Button:
            instance->kind = InstanceKind::Button;
            instance->button = character.button;
            instance->variables = NewButtonVariables(player);
            break;
        case CharacterKind::Morph:
            instance->kind = InstanceKind::Shape;
            instance->morph = character.morph;
            SetRatio(*instance, place.hasRatio ? place.ratio : 0);
            break;
        case CharacterKind::Sprite:
            instance->kind = InstanceKind::Sprite;
            instance->timeline = character.sprite;
            instance->variables = NewClipVariables(player);
            // The placement's clip action list is shared, not copied. DuplicateClip hands the same
            // list to a copy.
            instance->clipActions = place.clipActions;
            break;
        case CharacterKind::EditText:
            instance->kind = InstanceKind::EditText;
            instance->editText = character.editText;
            break;
    }
    // Unnamed instances that scripts can reach are numbered; shapes are not.
    if (place.hasName)
        instance->name = place.name;
    else if (!keptName.empty())
        instance->name = keptName;
    else if (instance->kind != InstanceKind::Shape)
        instance->name = "instance" + std::to_string(player.nextInstanceNumber++);

    // The old occupant is removed first. If it has unload handlers it moves to a negative depth,
    // which frees this slot.
    RemoveAtDepth(player, clip, place.depth);
    Instance* placed = instance.get();
    clip.children[place.depth] = std::move(instance);
    player.displayChanged = true;
    if (placed->kind == InstanceKind::Sprite) {
        // The construction goes on initQueue, so it runs ahead of the load event queued just after
        // on the main queue. A script's placement is constructed by that script instead.
        if (!byScript && NeedsConstruction(player, *placed) &&
            player.initQueue.size() < kMaxQueuedBlocks) {
            QueuedActions construct{placed, ActionBlock{}};
            construct.construct = true;
            player.initQueue.push_back(construct);
        }
        QueueClipEvent(player, *placed, kClipLoad);
        // Frame 0 runs after the load event is queued, so the sprite's first frame actions follow
        // its load handlers in the queue.
        EnterFirstFrame(player, *placed);
    }
    if (placed->kind == InstanceKind::Button) ShowButtonState(player, *placed);
    if (placed->kind == InstanceKind::EditText) StartTextField(player, *placed);
    return placed;
}

void ApplyOperation(Player& player, Instance& clip, const DisplayOperation& op) {
    const PlaceOperation& place = op.place;
    if (op.remove) {
        RemoveAtDepth(player, clip, place.depth);
        return;
    }
    auto existing = clip.children.find(place.depth);
    // A plain place onto an occupied depth changes nothing. Only a move may alter an existing
    // instance.
    if (!place.move && existing != clip.children.end()) {
        // The original player leaves the depth as it is and says so in its log.
        if (player.host.trace)
            player.host.trace(player.host.user, "Warning: Failed to place object at depth " +
                                                    std::to_string(place.depth) + ".");
        return;
    }
    if (existing == clip.children.end()) {
        // A move to an empty depth places something only when it names a character.
        if (place.hasCharacter) PlaceCharacter(player, clip, place, "");
        return;
    }
    Instance& target = *existing->second;
    // A move that names a different character replaces the instance. The replacement keeps the old
    // matrix when none is given, and keeps the old name.
    if (place.hasCharacter && place.character != target.character) {
        PlaceOperation replacement = place;
        if (!place.hasMatrix) {
            replacement.hasMatrix = true;
            replacement.matrix = target.matrix;
        }
        PlaceCharacter(player, clip, replacement, target.name);
        return;
    }
    // An instance touched by swapDepths ignores the timeline's changes from then on.
    if (target.scripted) return;
    player.displayChanged = true;
    if (place.hasMatrix) target.matrix = place.matrix;
    if (place.hasColor) target.color = place.color;
    if (place.hasName) target.name = place.name;
    if (place.hasRatio) SetRatio(target, place.ratio);
    if (place.hasClipDepth) target.clipDepth = place.clipDepth;
}

void QueueInitActions(Player& player, Instance& clip, const FrameDefinition& definition) {
    for (const ActionBlock& block : definition.initActions) {
        if (player.initQueue.size() >= kMaxQueuedBlocks) return;
        // Blocks are keyed by their bytes and offset. Each init action block is queued at most
        // once per player, however often its frame is entered or its sprite placed.
        auto key = std::make_pair(static_cast<const void*>(block.bytes.get()), block.offset);
        if (player.initActionsRun.insert(key).second)
            player.initQueue.push_back(QueuedActions{&clip, block});
    }
}

// The tags of a frame in their order: its display operations and, when the
// playhead stops on the frame, its action blocks queued among them (a clip
// placed after a DoAction runs its first frame after that block).
size_t RunFrameTags(Player& player, Instance& clip, int frame, bool queueActions) {
    // furthestFrame only grows. attachMovie compares an export's frame against the level root's
    // value.
    clip.furthestFrame = std::max(clip.furthestFrame, frame);
    const FrameDefinition* definition = FrameAt(clip, frame);
    if (!definition) return 0;
    QueueInitActions(player, clip, *definition);
    const auto& operations = definition->operations;
    const auto& actions = definition->actions;
    size_t nextAction = 0;
    // The loop runs one step past the last operation, so action blocks placed after every
    // operation are still queued. For example, with actionPlaces {1} and two operations, operation
    // 0 is applied, then action 0 is queued, then operation 1 is applied.
    for (size_t i = 0; i <= operations.size() && !clip.removed; ++i) {
        for (; queueActions && nextAction < actions.size(); ++nextAction) {
            // An action block with no recorded place goes after all operations.
            size_t place = nextAction < definition->actionPlaces.size()
                               ? definition->actionPlaces[nextAction]
                               : operations.size();
            if (place > i) break;
            if (player.queue.size() < kMaxQueuedBlocks)
                player.queue.push_back(QueuedActions{&clip, actions[nextAction]});
        }
        if (i < operations.size()) ApplyOperation(player, clip, operations[i]);
    }
    // The operation count is returned as a measure of the work done; GotoFrameOf adds one per
    // frame to it.
    return operations.size();
}

void EnterFirstFrame(Player& player, Instance& clip) {
    clip.frame = 0;
    RunFrameTags(player, clip, 0, true);
}

// Back to an earlier frame: what the display list holds at `frame`.
size_t RebuildTo(Player& player, Instance& clip, int frame) {
    // Each depth's placements over frames 0 to `frame` are folded into one PlaceOperation, the
    // state the display list should have at that frame.
    std::map<int, PlaceOperation> wanted;
    size_t work = 0;
    for (int f = 0; f <= frame; ++f) {
        const FrameDefinition* definition = FrameAt(clip, f);
        if (!definition) continue;
        work += definition->operations.size() + 1;
        for (const DisplayOperation& op : definition->operations) {
            if (op.remove) {
                wanted.erase(op.place.depth);
                continue;
            }
            auto at = wanted.find(op.place.depth);
            // A new placement, or a move to a depth not yet wanted, replaces the entry only when
            // it names a character.
            if (!op.place.move || at == wanted.end()) {
                if (op.place.hasCharacter) wanted[op.place.depth] = op.place;
                continue;
            }
            PlaceOperation& merged = at->second;
            if (op.place.hasCharacter && op.place.character != merged.character) {
                merged.character = op.place.character;
            }
            if (op.place.hasMatrix) {
                merged.hasMatrix = true;
                merged.matrix = op.place.matrix;
            }
            if (op.place.hasColor) {
                merged.hasColor = true;
                merged.color = op.place.color;
            }
            if (op.place.hasName) {
                merged.hasName = true;
                merged.name = op.place.name;
            }
            if (op.place.hasRatio) {
                merged.hasRatio = true;
                merged.ratio = op.place.ratio;
            }
        }
    }
    // Script depths from 0 up are left alone. Below, only what the timeline
    // placed and still wants there stays: a script's clip is removed, and
    // the timeline places its own again.
    std::vector<int> stale;
    for (auto& [depth, child] : clip.children) {
        // Internal depths at kDepthOffset and above are script depths 0 and up, which the timeline
        // never rebuilds.
        if (depth >= kDepthOffset) continue;
        auto at = wanted.find(depth);
        // A clip is stale when it was made by a script (dynamic), is no longer wanted, or holds
        // another character. It is removed and placed again fresh.
        if (child->dynamic || at == wanted.end() || at->second.character != child->character)
            stale.push_back(depth);
    }
    for (int depth : stale) RemoveAtDepth(player, clip, depth);
    for (auto& [depth, place] : wanted) {
        if (clip.removed) break;
        auto existing = clip.children.find(depth);
        if (existing == clip.children.end()) {
            PlaceCharacter(player, clip, place, "");
            continue;
        }
        Instance& kept = *existing->second;
        // Kept instances that are not scripted return to the wanted transform. Fields the folded
        // placement lacks fall back to identity, no color change, and ratio 0.
        if (kept.scripted) continue;
        kept.matrix = place.hasMatrix ? place.matrix : Matrix();
        kept.color = place.hasColor ? place.color : ColorTransform();
        SetRatio(kept, place.hasRatio ? place.ratio : 0);
    }
    return work;
}

}  // namespace

std::unique_ptr<Instance> NewInstance(Player& player) {
    // Each instance updates the live count through liveCount and registers itself by serial.
    // Serials only grow, and ExecutionOrder sorts by them.
    auto instance = std::make_unique<Instance>();
    instance->liveCount = &player.liveInstances;
    ++player.liveInstances;
    instance->serial = player.nextSerial++;
    instance->registry = &player.instances;
    player.instances[instance->serial] = instance.get();
    return instance;
}

int FrameCount(const Instance& clip) {
    // Both counts are at least 1, even for an instance without a timeline or an empty one.
    return clip.timeline ? std::max(1, clip.timeline->frameCount) : 1;
}

int LoadedFrames(const Instance& clip) {
    return clip.timeline ? std::max(1, static_cast<int>(clip.timeline->frames.size())) : 1;
}

bool FrameIsLoaded(const Instance& clip, int frame) {
    constexpr int kMostFrames = 16000;
    // Negative frames and frames above 16000 are never loaded. With no movie, or a complete one,
    // every other frame counts as loaded.
    if (frame < 0 || frame > kMostFrames) return false;
    if (!clip.movie || clip.movie->complete) return true;
    return frame < clip.movie->framesLoaded;
}

// Frame numbers count from 1 and frames from 0. Examples: 1 gives 0, 2.9 truncates to 2 and gives
// 1, 0 wraps to all ones and gives -1, and -1 gives -2. NaN and infinities also give -1.
int FrameOfNumber(double number) {
    if (!std::isfinite(number)) return -1;
    // Wrapped to 32 bits as an integer, then counted from 0 (wrapping again).
    double wrapped = std::fmod(std::trunc(number), 4294967296.0);
    if (wrapped < 0) wrapped += 4294967296.0;
    uint32_t bits = static_cast<uint32_t>(wrapped) - 1u;
    return static_cast<int32_t>(bits);
}

int FrameOfText(const Instance& clip, const std::string& text) {
    // Text made only of digits is a frame number, so "3" gives frame 2. Anything else, the empty
    // string included, is looked up as a label. Long digit strings wrap in 32 bits.
    bool digits = !text.empty();
    for (char c : text) digits = digits && c >= '0' && c <= '9';
    if (!digits) return FindLabel(clip, text);
    uint32_t number = 0;
    for (char c : text) number = number * 10u + static_cast<uint32_t>(c - '0');
    return FrameOfNumber(static_cast<double>(number));
}

void QueueFrameActions(Player& player, Instance& clip) {
    // After going back, this queues the frame's init and frame actions, which RebuildTo does not
    // queue.
    const FrameDefinition* definition = FrameAt(clip, clip.frame);
    if (!definition) return;
    QueueInitActions(player, clip, *definition);
    for (const ActionBlock& block : definition->actions)
        if (player.queue.size() < kMaxQueuedBlocks)
            player.queue.push_back(QueuedActions{&clip, block});
}

size_t GotoFrameOf(Player& player, Instance& clip, int frame) {
    if (!clip.timeline || clip.removed || frame < 0) return 0;
    // Going past the end stops at the last frame, which is only passed
    // through: its actions do not run.
    int last = LoadedFrames(clip) - 1;
    // For example, with ten loaded frames (last is 9), going to 12 lands on 9 with arrives false,
    // so frame 9's actions are not queued. Going to the current frame does nothing and returns 0.
    bool arrives = frame <= last;
    frame = std::min(frame, last);
    if (frame == clip.frame) return 0;
    player.displayChanged = true;
    size_t work = 0;
    if (frame > clip.frame) {
        // Going forward replays every frame in between for its display operations. Only the target
        // frame queues its action blocks, and the loop stops if a frame's actions remove the clip.
        for (int f = clip.frame + 1; f <= frame && !clip.removed; ++f) {
            clip.frame = f;
            work += RunFrameTags(player, clip, f, f == frame && arrives) + 1;
        }
    } else {
        work = RebuildTo(player, clip, frame);
        clip.frame = frame;
        if (!clip.removed) QueueFrameActions(player, clip);
    }
    return work;
}

void AdvanceClip(Player& player, Instance& clip) {
    if (!clip.timeline || !clip.playing || clip.removed) return;
    const TimelineDefinition& timeline = *clip.timeline;
    int loaded = static_cast<int>(timeline.frames.size());
    // Playback stops at a timeline still loading and at one of a single frame. It loops back to
    // frame 0 unless this is level 0 and player.loop is off.
    if (clip.frame + 1 < loaded) {
        GotoFrameOf(player, clip, clip.frame + 1);
    } else if (!timeline.complete || timeline.shownFrames <= 1) {
        // A timeline still loading waits at its last frame; one of a single
        // frame has nowhere to go.
    } else if (clip.kind == InstanceKind::Level && clip.level == 0 && !player.loop) {
        clip.playing = false;
    } else {
        GotoFrameOf(player, clip, 0);
    }
}

namespace {

// The timelines of a tree: sprites and levels, and the sprites that
// buttons show.
void CollectTimelines(Instance& clip, std::vector<Instance*>& out, int nesting) {
    // Only sprites and buttons are descended into. A button is not collected itself, but the
    // sprites it shows are.
    if (clip.removed || nesting > kMaxNesting + 1) return;
    if (clip.kind == InstanceKind::Sprite || clip.kind == InstanceKind::Level) out.push_back(&clip);
    for (auto& [depth, child] : clip.children)
        if (child->kind == InstanceKind::Sprite || child->kind == InstanceKind::Button)
            CollectTimelines(*child, out, nesting + 1);
}

}  // namespace

std::vector<Instance*> ExecutionOrder(Player& player) {
    std::vector<Instance*> clips;
    for (auto& [number, level] : player.levels) CollectTimelines(*level, clips, 0);
    // The highest serial comes first, so the newest clips are reached first.
    std::sort(clips.begin(), clips.end(),
              [](const Instance* a, const Instance* b) { return a->serial > b->serial; });
    return clips;
}

// Each clip's enter frame event is queued before the frame it enters.
// Clips made during the tick wait for the next.
void AdvanceAll(Player& player) {
    for (Instance* clip : ExecutionOrder(player)) {
        if (clip->removed) continue;
        QueueClipEvent(player, *clip, kClipEnterFrame);
        AdvanceClip(player, *clip);
    }
}

void RemoveInstance(Player& player, Instance& clip) {
    if (clip.removed) return;
    // A level is removed at once with its unload queued, and only if the levels map really holds
    // this instance at its level number.
    if (!clip.parent) {  // a level: a movie or a picture
        auto found = player.levels.find(clip.level);
        if (found == player.levels.end() || found->second.get() != &clip) return;
        MarkRemoved(player, clip, true);
        player.graveyard.push_back(std::move(found->second));
        player.levels.erase(found);
        return;
    }
    if (clip.parent) RemoveAtDepth(player, *clip.parent, clip.depth);
}

void FinishUnloading(Player& player) {
    std::vector<Instance*> unloading;
    // Swapping empties player.unloading first, so clips that start unloading during this pass wait
    // for the next call. Each clip listed here now sits at a negative depth, so RemoveAtDepth
    // removes it outright.
    unloading.swap(player.unloading);
    for (Instance* clip : unloading)
        if (!clip->removed && clip->parent) RemoveAtDepth(player, *clip->parent, clip->depth);
}

Instance* MakeLevel(Player& player, int level, std::shared_ptr<const MovieDefinition> movie) {
    auto found = player.levels.find(level);
    // An existing level at this number is removed first, its unload queued.
    if (found != player.levels.end()) RemoveInstance(player, *found->second);
    auto instance = NewInstance(player);
    instance->kind = InstanceKind::Level;
    instance->level = level;
    instance->name = "_level" + std::to_string(level);
    instance->variables = NewClipVariables(player);
    instance->movie = movie;
    // The timeline shares ownership of the movie, so the root timeline lives as long as any
    // instance uses it.
    if (movie) instance->timeline = std::shared_ptr<const TimelineDefinition>(movie, &movie->root);
    Instance* made = instance.get();
    player.levels[level] = std::move(instance);
    if (movie) EnterFirstFrame(player, *made);
    return made;
}

int FindLabel(const Instance& clip, const std::string& label) {
    if (!clip.timeline) return -1;
    const auto& frames = clip.timeline->frames;
    // Labels compare case-folded in ASCII. The first matching frame wins, and only loaded frames
    // are searched.
    for (size_t i = 0; i < frames.size(); ++i)
        if (!frames[i].label.empty() && SameAsciiFolded(frames[i].label, label))
            return static_cast<int>(i);
    return -1;
}

std::string CurrentLabel(const Instance& clip) {
    // This walks back from the current frame, so it gives the nearest label at or before it, or ""
    // when none.
    for (int f = clip.frame; f >= 0; --f) {
        const FrameDefinition* definition = FrameAt(clip, f);
        if (definition && !definition->label.empty()) return definition->label;
    }
    return "";
}

int InternalDepth(double scriptDepth) {
    // The depth is truncated, then clamped to ±kMaxScriptDepth, then offset. For example, -2.7
    // becomes -2 + kDepthOffset. Because fmin and fmax drop a NaN argument, NaN ends up at
    // kMaxScriptDepth.
    double bounded = std::fmax(-kMaxScriptDepth, std::fmin(kMaxScriptDepth, std::trunc(scriptDepth)));
    return static_cast<int>(bounded) + kDepthOffset;
}

int ScriptDepth(const Instance& clip) { return clip.depth - kDepthOffset; }

bool ScriptMayRemove(const Instance& clip) {
    if (!clip.parent || clip.removed) return false;
    // A parented instance that is not a sprite is always removable. A sprite is removable only at
    // script depths from 0 up to kRemovableDepthEnd, that end excluded.
    if (clip.kind != InstanceKind::Sprite) return true;
    return ScriptDepth(clip) >= 0 && ScriptDepth(clip) < kRemovableDepthEnd;
}

bool ScriptMayPlaceAt(int depth) {
    // The depth here is internal, so this admits script depths from -kDepthOffset to
    // kHighestSwapDepth, the same range swapDepths accepts.
    return depth >= 0 && depth <= kHighestSwapDepth + kDepthOffset;
}

Instance* DuplicateClip(Player& player, Instance& clip, const std::string& name, int depth) {
    if (clip.kind != InstanceKind::Sprite || !clip.parent || clip.removed) return nullptr;
    if (!ScriptMayPlaceAt(depth)) return nullptr;
    PlaceOperation place;
    place.depth = depth;
    place.hasCharacter = true;
    place.character = clip.character;
    place.hasMatrix = true;
    place.matrix = clip.matrix;
    place.hasColor = true;
    place.color = clip.color;
    place.hasName = true;
    place.name = name;
    // The copy shares the original's clip actions but gets fresh variables. It is placed as by a
    // script, so the caller constructs it.
    place.clipActions = clip.clipActions;
    Instance& parent = *clip.parent;
    Instance* copy = PlaceCharacter(player, parent, place, "", true);
    if (copy) {
        copy->visible = clip.visible;
        // Marked dynamic, so a rebuild of the parent's timeline removes the copy.
        copy->dynamic = true;
    }
    return copy;
}

void ShowButtonState(Player& player, Instance& button) {
    if (!button.button || button.removed) return;
    uint8_t bit = kButtonUp;
    // OverUp shows the over records, OverDown the down records, and every other state the up
    // records.
    if (button.buttonState == ButtonState::OverUp) bit = kButtonOver;
    if (button.buttonState == ButtonState::OverDown) bit = kButtonDown;
    std::map<int, const ButtonRecord*> wanted;
    for (const ButtonRecord& record : button.button->records) {
        if (!(record.states & bit)) continue;
        auto found = button.movie ? button.movie->characters.find(record.character)
                                  : decltype(button.movie->characters)::const_iterator();
        // Only records whose character is a sprite become children. Shapes in button records are
        // not placed here.
        if (!button.movie || found == button.movie->characters.end() ||
            found->second.kind != CharacterKind::Sprite)
            continue;
        wanted[record.depth] = &record;
    }
    std::vector<int> stale;
    for (auto& [depth, child] : button.children) {
        auto at = wanted.find(depth);
        if (at == wanted.end() || at->second->character != child->character) stale.push_back(depth);
    }
    for (int depth : stale) RemoveAtDepth(player, button, depth);
    for (auto& [depth, record] : wanted) {
        if (button.removed) break;
        // Children already at a wanted depth with the same character are kept, so their state
        // survives a change of button state.
        if (button.children.count(depth)) continue;
        PlaceOperation place;
        place.depth = depth;
        place.hasCharacter = true;
        place.character = record->character;
        place.hasMatrix = true;
        place.matrix = record->matrix;
        place.hasColor = true;
        place.color = record->color;
        PlaceCharacter(player, button, place, "");
    }
}

Instance* MakeEmptyClip(Player& player, Instance& parent, const std::string& name, int depth) {
    if (parent.removed || parent.kind == InstanceKind::Button || !ScriptMayPlaceAt(depth))
        return nullptr;
    if (player.liveInstances >= kMaxInstances || parent.nesting >= kMaxNesting) return nullptr;
    // A single empty timeline is shared by every clip made here.
    static const auto kEmptyTimeline = std::make_shared<const TimelineDefinition>();
    auto instance = NewInstance(player);
    instance->parent = &parent;
    instance->depth = depth;
    instance->nesting = parent.nesting + 1;
    instance->movie = parent.movie;
    instance->kind = InstanceKind::Sprite;
    instance->timeline = kEmptyTimeline;
    instance->variables = NewClipVariables(player);
    instance->name = name;
    instance->dynamic = true;
    // Neither a load event nor a first frame is queued here. The calling script constructs the new
    // clip itself.
    RemoveAtDepth(player, parent, depth);
    Instance* made = instance.get();
    parent.children[depth] = std::move(instance);
    player.displayChanged = true;
    return made;
}

Instance* AttachClip(Player& player, Instance& parent, uint16_t character, const std::string& name,
                     int depth) {
    if (parent.removed || !parent.movie || parent.kind == InstanceKind::Button) return nullptr;
    if (!ScriptMayPlaceAt(depth)) return nullptr;
    auto found = parent.movie->characters.find(character);
    // Only sprite characters of the parent's own movie can be attached.
    if (found == parent.movie->characters.end() || found->second.kind != CharacterKind::Sprite)
        return nullptr;
    PlaceOperation place;
    place.depth = depth;
    place.hasCharacter = true;
    place.character = character;
    place.hasName = true;
    place.name = name;
    Instance* made = PlaceCharacter(player, parent, place, "", true);
    if (made) made->dynamic = true;
    return made;
}

void SwapDepths(Player& player, Instance& clip, int depth) {
    if (!clip.parent || clip.removed || clip.depth == depth) return;
    auto& siblings = clip.parent->children;
    auto at = siblings.find(clip.depth);
    // This proceeds only when the parent's map holds this very clip at its recorded depth.
    if (at == siblings.end() || at->second.get() != &clip) return;
    std::unique_ptr<Instance> moving = std::move(at->second);
    siblings.erase(at);
    auto other = siblings.find(depth);
    // A clip at the target depth takes this clip's old depth. With none there, the clip just
    // moves. Both are marked scripted, so the timeline leaves their transforms alone.
    if (other != siblings.end()) {
        std::unique_ptr<Instance> displaced = std::move(other->second);
        siblings.erase(other);
        displaced->depth = clip.depth;
        displaced->scripted = true;
        siblings[clip.depth] = std::move(displaced);
    }
    moving->depth = depth;
    moving->scripted = true;
    siblings[depth] = std::move(moving);
    player.displayChanged = true;
}

}  // namespace kelpo::player
