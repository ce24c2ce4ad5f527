// Mouse input: finding the top-most button under the pointer and the
// button state machine. Buttons are found by their hit-test shapes; a
// sprite acts as a button while it has button events (on(press) records,
// or onPress, onRelease ... handlers of its own or inherited) and is
// enabled, found by its shapes or those of its hitArea clip; all even-odd,
// through the composed matrices. Transitions queue a button's actions on
// its parent clip and a button's or clip's handler on itself; a clip
// button with frames labelled _up, _over and _down shows the state's.
// Buttons tracked as menus take a press over from the one held. A press
// away from buttons gives the focus to the text field under it. Presses
// and releases are also clip events for every clip, which hear of them
// before the button under the pointer.
#include "player/core/input.h"

#include "player/core/action_operators.h"
#include "player/core/clip_events.h"
#include "player/core/display_list.h"
#include "player/core/properties.h"
#include "player/core/targets.h"
#include "player/core/text_fields.h"

namespace kelpo::player {

namespace {

constexpr uint32_t kButtonEvents = kClipPress | kClipRelease | kClipReleaseOutside |
                                   kClipRollOver | kClipRollOut | kClipDragOver | kClipDragOut;

const char* const kButtonHandlers[] = {"onPress",  "onRelease",  "onReleaseOutside", "onRollOver",
                                       "onRollOut", "onDragOver", "onDragOut"};

bool ButtonHit(const Instance& button, Point movie) {
    if (!button.button || !button.movie) return false;
    Matrix world = WorldMatrix(button);
    for (uint8_t states : {uint8_t(kButtonHitTest), uint8_t(kButtonUp)}) {
        bool any = false;
        for (const ButtonRecord& record : button.button->records) {
            if (!(record.states & states)) continue;
            auto found = button.movie->characters.find(record.character);
            if (found == button.movie->characters.end() || !found->second.shape) continue;
            any = true;
            Matrix inverse;
            if (!Invert(Multiply(world, record.matrix), inverse)) continue;
            Point local = Transform(inverse, movie);
            for (const ShapePath& fill : found->second.shape->fills)
                if (PathContains(fill.segments.data(), fill.segments.size(), local)) return true;
        }
        if (any) return false;  // the up state stands in only for a missing hit-test state
    }
    return false;
}

// Whether the point falls on a shape of the instance's tree that is shown.
bool ShapesHit(const Instance& instance, Point movie, int nesting) {
    if (!instance.visible || nesting > kMaxNesting + 1) return false;
    if (instance.kind == InstanceKind::Button) return ButtonHit(instance, movie);
    if (instance.kind == InstanceKind::Shape && instance.shape) {
        Matrix inverse;
        if (!Invert(WorldMatrix(instance), inverse)) return false;
        Point local = Transform(inverse, movie);
        for (const ShapePath& fill : instance.shape->fills)
            if (PathContains(fill.segments.data(), fill.segments.size(), local)) return true;
        return false;
    }
    for (const auto& [depth, child] : instance.children)
        if (ShapesHit(*child, movie, nesting + 1)) return true;
    return false;
}

// A member's plain value, its own or inherited (getters are not asked).
bool PlainMember(const Instance& instance, const char* name, Value& out) {
    int hops = 0;
    for (Object* o = instance.variables.get(); o && hops < 256; o = o->proto, ++hops)
        if (const Property* p = o->members.Find(name)) {
            out = p->second;
            return true;
        }
    return false;
}

bool FlagMember(const Player& player, const Instance& instance, const char* name, bool otherwise) {
    Value v;
    return PlainMember(instance, name, v) ? ToBoolean(v, player.version) : otherwise;
}

bool Enabled(const Player& player, const Instance& instance) {
    return FlagMember(player, instance, "enabled", true);
}

bool TracksAsMenu(const Player& player, const Instance& instance) {
    bool defined = instance.button && instance.button->trackAsMenu;
    return FlagMember(player, instance, "trackAsMenu", defined);
}

bool ClipActsAsButton(const Player& player, const Instance& clip) {
    if (clip.kind != InstanceKind::Sprite || !Enabled(player, clip)) return false;
    if (clip.clipActions)
        for (const ClipAction& action : *clip.clipActions)
            if (action.events & kButtonEvents) return true;
    for (const char* handler : kButtonHandlers)
        if (HasClipMember(player, clip, handler)) return true;
    return false;
}

// A clip button is hit on its hitArea clip's shapes when it names one.
bool ClipButtonHit(Player& player, const Instance& clip, Point movie) {
    Value area;
    if (PlainMember(clip, "hitArea", area) && area.type == ValueType::Clip)
        if (Instance* hitArea = ClipOf(player, area)) return ShapesHit(*hitArea, movie, 0);
    return ShapesHit(clip, movie, 0);
}

Instance* TopButton(Player& player, Instance& clip, Point movie, int nesting) {
    if (!clip.visible || nesting > kMaxNesting + 1) return nullptr;
    for (auto it = clip.children.rbegin(); it != clip.children.rend(); ++it) {
        Instance& child = *it->second;
        if (child.kind == InstanceKind::Button) {
            if (child.visible && Enabled(player, child) && ButtonHit(child, movie)) return &child;
            continue;
        }
        if (child.kind != InstanceKind::Sprite) continue;
        if (child.visible && ClipActsAsButton(player, child) && ClipButtonHit(player, child, movie))
            return &child;
        if (Instance* found = TopButton(player, child, movie, nesting + 1)) return found;
    }
    return nullptr;
}

// The clip event a button transition is for a clip or a button's handler.
uint32_t TransitionEvent(uint16_t condition) {
    switch (condition) {
        case kIdleToOverUp: return kClipRollOver;
        case kOverUpToIdle: return kClipRollOut;
        case kOverUpToOverDown: return kClipPress;
        case kOverDownToOverUp: return kClipRelease;
        case kOverDownToOutDown:
        case kOverDownToIdle: return kClipDragOut;
        case kOutDownToOverDown:
        case kIdleToOverDown: return kClipDragOver;
        case kOutDownToIdle: return kClipReleaseOutside;
        default: return 0;
    }
}

// A clip button shows the frame labelled for its state, if it has one.
void ShowClipButtonFrame(Player& player, Instance& clip) {
    const char* label = clip.buttonState == ButtonState::OverDown ? "_down"
                        : clip.buttonState == ButtonState::Idle   ? "_up"
                                                                  : "_over";
    int frame = FindLabel(clip, label);
    if (frame < 0) return;
    GotoFrameOf(player, clip, frame);
    clip.playing = false;
}

void PressButton(Player& player, Instance& button, ButtonState state, uint16_t condition) {
    ChangeButtonState(player, button, state, condition);
    player.pressedButton = &button;
}

}  // namespace

Instance* ButtonAt(Player& player, double x, double y) {
    for (auto it = player.levels.rbegin(); it != player.levels.rend(); ++it)
        if (Instance* found = TopButton(player, *it->second, Point{x, y}, 0)) return found;
    return nullptr;
}

void ChangeButtonState(Player& player, Instance& button, ButtonState state, uint16_t condition) {
    button.buttonState = state;
    player.displayChanged = true;
    if (button.kind == InstanceKind::Button) {
        ShowButtonState(player, button);
        if (button.button && button.parent)
            for (const ButtonAction& action : button.button->actions)
                if ((action.conditions & condition) && player.queue.size() < kMaxQueuedBlocks)
                    player.queue.push_back(QueuedActions{button.parent, action.actions});
    } else {
        ShowClipButtonFrame(player, button);
    }
    if (uint32_t event = TransitionEvent(condition); event && !button.removed)
        QueueClipEvent(player, button, event);
}

bool TrackMouse(Player& player, double x, double y) {
    player.mouseX = x;
    player.mouseY = y;
    Instance* hit = ButtonAt(player, x, y);
    if (player.mouseIsDown) {
        Instance* pressed = player.pressedButton;
        if (pressed && hit != pressed && pressed->buttonState == ButtonState::OverDown) {
            if (TracksAsMenu(player, *pressed)) {
                ChangeButtonState(player, *pressed, ButtonState::Idle, kOverDownToIdle);
                player.pressedButton = pressed = nullptr;
            } else {
                ChangeButtonState(player, *pressed, ButtonState::OutDown, kOverDownToOutDown);
            }
        } else if (pressed && hit == pressed && pressed->buttonState == ButtonState::OutDown) {
            ChangeButtonState(player, *pressed, ButtonState::OverDown, kOutDownToOverDown);
        }
        // A menu takes the press over from none held.
        if (!pressed && hit && hit->buttonState == ButtonState::Idle && TracksAsMenu(player, *hit)) {
            PressButton(player, *hit, ButtonState::OverDown, kIdleToOverDown);
            player.buttonUnderMouse = hit;
        }
        return hit && hit == player.pressedButton;
    }
    Instance* before = player.buttonUnderMouse;
    if (before != hit) {
        if (before && before->buttonState == ButtonState::OverUp)
            ChangeButtonState(player, *before, ButtonState::Idle, kOverUpToIdle);
        if (hit && hit->buttonState == ButtonState::Idle)
            ChangeButtonState(player, *hit, ButtonState::OverUp, kIdleToOverUp);
        player.buttonUnderMouse = hit;
    }
    return hit && FlagMember(player, *hit, "useHandCursor", true);
}

void PressMouse(Player& player, double x, double y) {
    TrackMouse(player, x, y);
    player.mouseIsDown = true;
    // Clips hear of the press before a button takes it.
    BroadcastClipEvent(player, kClipMouseDown);
    Instance* hit = player.buttonUnderMouse;
    if (hit && hit->buttonState == ButtonState::OverUp)
        PressButton(player, *hit, ButtonState::OverDown, kOverUpToOverDown);
    if (hit)
        player.focusedField = nullptr;
    else
        FocusTextFieldAt(player, x, y);
}

void ReleaseMouse(Player& player, double x, double y) {
    TrackMouse(player, x, y);
    player.mouseIsDown = false;
    BroadcastClipEvent(player, kClipMouseUp);
    if (Instance* pressed = player.pressedButton) {
        player.pressedButton = nullptr;
        if (pressed->buttonState == ButtonState::OverDown)
            ChangeButtonState(player, *pressed, ButtonState::OverUp, kOverDownToOverUp);
        else if (pressed->buttonState == ButtonState::OutDown)
            ChangeButtonState(player, *pressed, ButtonState::Idle, kOutDownToIdle);
    }
    TrackMouse(player, x, y);
}

}  // namespace kelpo::player
