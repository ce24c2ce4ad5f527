// The player's outside interface (player.h). Every entry point is an
// operation: when the outermost one ends, the frame actions it queued run,
// removed instances are freed and, now and then, unreachable objects; the
// host is asked to repaint only when something drawn changed.
#include <algorithm>
#include <cmath>

#include "platform/url_coding.h"
#include "player/core/builtins.h"
#include "player/core/clip_events.h"
#include "player/core/display_list.h"
#include "player/core/input.h"
#include "player/core/action_interpreter.h"
#include "player/core/movie_reader.h"
#include "player/core/properties.h"
#include "player/core/script_limits.h"
#include "player/core/targets.h"
#include "player/core/text_fields.h"

namespace kelpo::player {

namespace {

// A scope that every changing entry point opens. Scopes nest through operationDepth, and only the
// outermost one does the closing work. If a host callback made while that work runs enters the
// player again, the inner scope sees a depth of 2 and leaves the work to the outer one.
class Operation {
public:
    explicit Operation(Player& player, bool repaint = false) : player_(player), repaint_(repaint) {
        // The script run starts only when the depth goes from 0 to 1, so nested entry points share
        // the outer operation's run.
        if (++player_.operationDepth == 1) StartScriptRun(player_);
    }
    ~Operation() {
        // The order matters. Queued frame actions run first, because they can remove instances or
        // change fields. Then unloading is finished and text fields are synced. Only after all
        // script work is the run ended and the graveyard emptied. The depth is lowered last, so a
        // re-entry during these steps counts as nested.
        if (player_.operationDepth == 1) {
            RunQueuedActions(player_);
            FinishUnloading(player_);
            SyncTextFields(player_);
            EndScriptRun(player_);
            player_.graveyard.clear();
            // Garbage is collected only once the object count reaches collectAt, not at the end of
            // every operation.
            if (player_.objects.size() >= player_.collectAt) CollectGarbage(player_);
            // displayChanged is reset even when the host has no invalidate callback, so a later
            // operation does not repaint for a stale change.
            if ((repaint_ || player_.displayChanged) && player_.host.invalidate)
                player_.host.invalidate(player_.host.user);
            player_.displayChanged = false;
        }
        --player_.operationDepth;
    }
    // Not copyable: each copy would lower operationDepth once more in its destructor.
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

private:
    Player& player_;
    bool repaint_;
};

Instance* Level0(Player* player) { return player ? RootOf(*player, 0) : nullptr; }

// The const form looks up level 0 in the levels map itself and gives null when there is no level
// 0.
const Instance* Level0(const Player* player) {
    if (!player) return nullptr;
    auto found = player->levels.find(0);
    return found == player->levels.end() ? nullptr : found->second.get();
}

Instance* Target(Player* player, const std::string& target) {
    if (!player) return nullptr;
    // An empty target resolves as "/", the root.
    return ResolveTarget(*player, nullptr, target.empty() ? "/" : target);
}

// Splits loadVariables on '&' and then on the first '='. For example, "a=1&b&=x" gives a="1" and
// b="". The pair "=x" is dropped because its name is empty. Values are stored as strings on level
// 0's variables, and nothing happens without a level 0.
void ApplyLoadVariables(Player& player) {
    Instance* root = RootOf(player, 0);
    if (!root || !root->variables) return;
    size_t start = 0;
    while (start < player.loadVariables.size()) {
        size_t end = player.loadVariables.find('&', start);
        if (end == std::string::npos) end = player.loadVariables.size();
        std::string pair = player.loadVariables.substr(start, end - start);
        size_t equals = pair.find('=');
        // std::min keeps npos from overrunning: a pair with no '=' is all name.
        std::string name = DecodeFormText(pair.data(), std::min(equals, pair.size()));
        std::string value =
            equals == std::string::npos
                ? ""
                : DecodeFormText(pair.data() + equals + 1, pair.size() - equals - 1);
        if (!name.empty()) root->variables->members[name] = String(value);
        start = end + 1;
    }
}

std::string HostText(const Player& player, const Value& v) {
    // Values are converted with version-5 rules at least, even for an older movie.
    return ToString(v, std::max(player.version, 5));
}

// False when there is no level 0. The stop flag is applied after the frame change.
bool MoveLevel0(Player* player, int frame, bool stop) {
    Instance* root = Level0(player);
    if (!root) return false;
    Operation op(*player);
    GotoFrameOf(*player, *root, frame);
    if (stop) root->playing = false;
    return true;
}

}  // namespace

Player* NewPlayer(const PlayerHost& host) {
    Player* player = new Player();
    player->host = host;
    player->startTime = ElapsedMilliseconds(*player);
    InstallBuiltins(*player);
    return player;
}

void FreePlayer(Player* player) { delete player; }

// The movie is read before the Operation opens, so bytes that fail to read change no state and
// request no repaint.
bool LoadMovieBytes(Player* player, int level, const uint8_t* bytes, size_t length) {
    if (!player || level < 0) return false;
    std::shared_ptr<MovieDefinition> movie = ReadMovie(bytes, length);
    if (!movie) return false;
    Operation op(*player, true);
    if (level == 0) {
        // Instances are gathered first because removing them can change the levels map being
        // walked.
        std::vector<Instance*> all;
        for (auto& [number, instance] : player->levels) all.push_back(instance.get());
        for (Instance* instance : all) RemoveInstance(*player, *instance);
        player->version = movie->info.version;
        // Names compare case-sensitively only for version 7 and later, set from the level-0 movie.
        player->caseSensitive = movie->info.version >= 7;
    }
    ApplyMovieScriptLimits(*player, level, *movie);
    MakeLevel(*player, level, movie);
    // FlashVars are applied again after each level-0 load, since the old root and its variables
    // were removed.
    if (level == 0) ApplyLoadVariables(*player);
    return true;
}

bool LoadPicture(Player* player, int level, std::vector<uint32_t> pixels, int width, int height) {
    // The pixel count must equal width × height, computed in size_t: a 2 by 3 picture needs
    // exactly 6 pixels.
    if (!player || level < 0 || width <= 0 || height <= 0 ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return false;
    Operation op(*player, true);
    Instance* made = MakeLevel(*player, level, nullptr);
    made->kind = InstanceKind::Picture;
    made->pixels = std::move(pixels);
    made->pictureWidth = width;
    made->pictureHeight = height;
    return true;
}

void UnloadLevel(Player* player, int level) {
    if (!player) return;
    // The Operation opens before the level is looked up, so a repaint is requested even when the
    // level is absent.
    Operation op(*player, true);
    if (Instance* root = RootOf(*player, level)) RemoveInstance(*player, *root);
}

bool HasMovie(const Player* player) {
    const Instance* root = Level0(player);
    return root && root->movie;
}

MovieInfo GetMovieInfo(const Player* player) {
    const Instance* root = Level0(player);
    return root && root->movie ? root->movie->info : MovieInfo();
}

void AdvanceFrame(Player* player) {
    if (!player) return;
    Operation op(*player);
    RunScriptTimers(*player);
    AdvanceAll(*player);
}

// Play and StopPlay only set the flag; they open no Operation and run no actions.
void Play(Player* player) {
    if (Instance* root = Level0(player)) root->playing = true;
}

void StopPlay(Player* player) {
    if (Instance* root = Level0(player)) root->playing = false;
}

bool IsPlaying(const Player* player) {
    const Instance* root = Level0(player);
    return root && root->playing;
}

void SetLoop(Player* player, bool loop) {
    if (player) player->loop = loop;
}

bool GetLoop(const Player* player) { return player && player->loop; }

void GotoFrame(Player* player, int frame) { MoveLevel0(player, frame, false); }

void Back(Player* player) {
    if (Instance* root = Level0(player)) MoveLevel0(player, root->frame - 1, true);
}

void Forward(Player* player) {
    if (Instance* root = Level0(player)) MoveLevel0(player, root->frame + 1, true);
}

void Rewind(Player* player) { MoveLevel0(player, 0, true); }

int CurrentFrame(const Player* player) {
    const Instance* root = Level0(player);
    return root ? root->frame : 0;
}

int TotalFrames(const Player* player) {
    const Instance* root = Level0(player);
    return root && root->timeline ? FrameCount(*root) : 0;
}

// Only 0 or 100: a movie counts as fully loaded once level 0 has one.
int PercentLoaded(const Player* player) { return HasMovie(player) ? 100 : 0; }

bool FrameLoaded(const Player* player, int frame) {
    const Instance* root = Level0(player);
    if (!root || !root->movie || frame < 0) return false;
    // A complete movie is judged by its frame count, otherwise by framesLoaded; with 3 frames
    // loaded, frames 0 to 2 are loaded.
    return frame < (root->movie->complete ? FrameCount(*root) : root->movie->framesLoaded);
}

bool TGotoFrame(Player* player, const std::string& target, int frame) {
    Instance* clip = Target(player, target);
    // Only clips with a timeline can go to a frame.
    if (!clip || !clip->timeline) return false;
    Operation op(*player);
    GotoFrameOf(*player, *clip, frame);
    return true;
}

bool TGotoLabel(Player* player, const std::string& target, const std::string& label) {
    Instance* clip = Target(player, target);
    if (!clip) return false;
    int frame = FindLabel(*clip, label);
    // An unknown label fails without opening an Operation.
    if (frame < 0) return false;
    Operation op(*player);
    GotoFrameOf(*player, *clip, frame);
    return true;
}

bool TCurrentFrame(Player* player, const std::string& target, int& frame) {
    Instance* clip = Target(player, target);
    if (!clip) return false;
    frame = clip->frame;
    return true;
}

bool TCurrentLabel(Player* player, const std::string& target, std::string& label) {
    Instance* clip = Target(player, target);
    if (!clip) return false;
    label = CurrentLabel(*clip);
    return true;
}

bool TPlay(Player* player, const std::string& target) {
    Instance* clip = Target(player, target);
    if (!clip) return false;
    clip->playing = true;
    return true;
}

bool TStopPlay(Player* player, const std::string& target) {
    Instance* clip = Target(player, target);
    if (!clip) return false;
    clip->playing = false;
    return true;
}

bool TGetProperty(Player* player, const std::string& target, int property, std::string& value) {
    Instance* clip = Target(player, target);
    // The property index must be in 0 to kPropertyCount − 1.
    if (!clip || property < 0 || property >= kPropertyCount) return false;
    value = HostText(*player, GetProperty(*player, *clip, property));
    return true;
}

bool TSetProperty(Player* player, const std::string& target, int property,
                  const std::string& value) {
    Instance* clip = Target(player, target);
    if (!clip || property < 0 || property >= kPropertyCount) return false;
    Operation op(*player);
    // The host's text is set as a string value, with conversion left to SetProperty.
    SetProperty(*player, *clip, property, String(value));
    return true;
}

bool TGetPropertyNum(Player* player, const std::string& target, int property, double& value) {
    Instance* clip = Target(player, target);
    if (!clip || property < 0 || property >= kPropertyCount) return false;
    // The numeric read converts with version-7 rules, whatever the movie's version.
    value = ToNumber(GetProperty(*player, *clip, property), 7);
    return true;
}

bool TSetPropertyNum(Player* player, const std::string& target, int property, double value) {
    Instance* clip = Target(player, target);
    if (!clip || property < 0 || property >= kPropertyCount) return false;
    Operation op(*player);
    SetProperty(*player, *clip, property, Number(value));
    return true;
}

bool TCallFrame(Player* player, const std::string& target, int frame) {
    Instance* clip = Target(player, target);
    // The frame must lie within the clip's frame count. Its actions are called with a new
    // interpreter inside an operation.
    if (!clip || !clip->timeline || frame < 0 || frame >= FrameCount(*clip)) return false;
    Operation op(*player);
    Interpreter in{*player};
    CallFrameActions(in, *clip, frame);
    return true;
}

bool TCallLabel(Player* player, const std::string& target, const std::string& label) {
    Instance* clip = Target(player, target);
    if (!clip) return false;
    int frame = FindLabel(*clip, label);
    // The target is resolved twice, here for the label and again in TCallFrame.
    return frame >= 0 && TCallFrame(player, target, frame);
}

bool SetVariable(Player* player, const std::string& name, const std::string& value) {
    Instance* root = Level0(player);
    if (!root || name.empty()) return false;
    Operation op(*player);
    Interpreter in{*player};
    // hostNames marks the lookup as coming from the host, and the path is resolved from level 0's
    // frame.
    in.hostNames = true;
    CallFrame frame = FrameOn(root);
    // The value is always stored as a string.
    SetVariableValue(in, frame, name, String(value));
    return true;
}

bool GetVariable(Player* player, const std::string& name, std::string& value) {
    Instance* root = Level0(player);
    if (!root || name.empty()) return false;
    Operation op(*player);
    Interpreter in{*player};
    in.hostNames = true;
    CallFrame frame = FrameOn(root);
    bool found = false;
    // The lookup runs inside an Operation. It reports not-found through the flag rather than by
    // the value, so an existing undefined variable still counts as found.
    Value v = GetVariableValue(in, frame, name, &found);
    if (!found) return false;
    value = HostText(*player, v);
    return true;
}

void SetFlashVars(Player* player, const std::string& flashVars) {
    if (!player) return;
    // The text is kept for later level-0 loads and applied now if level 0 exists.
    player->loadVariables = flashVars;
    ApplyLoadVariables(*player);
}

bool MouseMove(Player* player, double x, double y) {
    if (!player) return false;
    Operation op(*player);
    // Only a move that changes the position is an event for scripts.
    bool moved = x != player->mouseX || y != player->mouseY;
    // Button tracking runs even when the position is unchanged; its result is the hand-cursor
    // answer.
    bool overButton = TrackMouse(*player, x, y);
    if (moved) {
        BroadcastClipEvent(*player, kClipMouseMove);
        NotifyListeners(*player, "Mouse", "onMouseMove");
    }
    return overButton;
}

void MouseDown(Player* player, double x, double y) {
    if (!player) return;
    Operation op(*player);
    PressMouse(*player, x, y);
    // Listeners hear the press only after the buttons under the point have handled it.
    NotifyListeners(*player, "Mouse", "onMouseDown");
}

void MouseUp(Player* player, double x, double y) {
    if (!player) return;
    Operation op(*player);
    ReleaseMouse(*player, x, y);
    NotifyListeners(*player, "Mouse", "onMouseUp");
}

void TypeCharacter(Player* player, uint32_t codePoint) {
    if (!player) return;
    Operation op(*player);
    player->lastCharacter = codePoint;
    TypeIntoField(*player, codePoint);
    // A keyPress clip event is sent only for printable ASCII, 32 to 126. Other code points still
    // reach the focused field.
    if (codePoint >= 32 && codePoint < 127)
        BroadcastClipEvent(*player, kClipKeyPress, static_cast<int>(codePoint));
}

void PressKey(Player* player, int key) {
    if (!player) return;
    Operation op(*player);
    // Only keys 1 to 255 are recorded in keysDown, but lastKey takes any value.
    if (key > 0 && key < 256) player->keysDown[key] = true;
    player->lastKey = key;
    PressFieldKey(*player, key);
    BroadcastClipEvent(*player, kClipKeyDown);
    NotifyListeners(*player, "Key", "onKeyDown");
    // A keyPress clip event follows keyDown only when KeyPressCode maps the key to a nonzero code.
    if (int code = KeyPressCode(key)) BroadcastClipEvent(*player, kClipKeyPress, code);
}

void ReleaseKey(Player* player, int key) {
    if (!player) return;
    Operation op(*player);
    // Releasing leaves lastKey as it was.
    if (key > 0 && key < 256) player->keysDown[key] = false;
    BroadcastClipEvent(*player, kClipKeyUp);
    NotifyListeners(*player, "Key", "onKeyUp");
}

}  // namespace kelpo::player
