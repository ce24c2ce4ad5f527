// Clip events; see clip_events.h. Mouse and key events go to every clip,
// enter frame events come from the timeline's tick, load and unload from
// the display list, construct and initialize from a clip's construction.
#include "player/core/clip_events.h"

#include "player/core/clip_classes.h"
#include "player/core/display_list.h"
#include "player/core/targets.h"

namespace kelpo::player {

namespace {

// Prototype chains are followed this far; a longer one is a cycle.
constexpr int kMaxProtoChain = 256;

// The method a clip has for an event. Key events reach clips' methods only
// through the focus, so their broadcast runs clip actions alone.
const char* HandlerName(uint32_t event) {
    switch (event) {
        case kClipLoad: return "onLoad";
        case kClipEnterFrame: return "onEnterFrame";
        case kClipUnload: return "onUnload";
        case kClipMouseMove: return "onMouseMove";
        case kClipMouseDown: return "onMouseDown";
        case kClipMouseUp: return "onMouseUp";
        case kClipData: return "onData";
        case kClipPress: return "onPress";
        case kClipRelease: return "onRelease";
        case kClipReleaseOutside: return "onReleaseOutside";
        case kClipRollOver: return "onRollOver";
        case kClipRollOut: return "onRollOut";
        case kClipDragOver: return "onDragOver";
        case kClipDragOut: return "onDragOut";
        case kClipConstruct: return "onConstruct";
        default: return nullptr;
    }
}

bool ActionRunsFor(const ClipAction& action, uint32_t event, int key) {
    if (!(action.events & event)) return false;
    return event != kClipKeyPress || action.key == key;
}

// The member `name` on the clip's variables or their prototypes, and the
// object it was found on; null when none has it.
Property* FindMember(const Player& player, const Instance& clip, const char* name, Object** holder) {
    int hops = 0;
    for (Object* o = clip.variables.get(); o && hops < kMaxProtoChain; o = o->proto, ++hops) {
        Property* p = o->members.Find(name);
        if (p && !(p->flags && HiddenFromVersion(p->flags, player.version))) {
            if (holder) *holder = o;
            return p;
        }
    }
    return nullptr;
}

}  // namespace

bool HasClipMember(const Player& player, const Instance& clip, const char* name) {
    return FindMember(player, clip, name, nullptr) != nullptr;
}

void QueueClipEvent(Player& player, Instance& clip, uint32_t event, int key) {
    if (player.queue.size() >= kMaxQueuedBlocks) return;
    bool unloading = event == kClipUnload;
    if (clip.clipActions)
        for (const ClipAction& action : *clip.clipActions)
            if (ActionRunsFor(action, event, key))
                player.queue.push_back(QueuedActions{&clip, action.actions, nullptr, unloading});
    const char* handler = HandlerName(event);
    if (!handler || !clip.variables) return;
    // A load handler may come with the clip's class, which its construction
    // (queued ahead of this) gives it; others must be there now.
    bool mayCome = event == kClipLoad && MayTakeClass(clip);
    if (mayCome || HasClipMember(player, clip, handler))
        player.queue.push_back(QueuedActions{&clip, ActionBlock{}, handler, unloading});
}

void BroadcastClipEvent(Player& player, uint32_t event, int key) {
    for (Instance* clip : ExecutionOrder(player))
        if (!clip->removed) QueueClipEvent(player, *clip, event, key);
}

void RunClipEvent(Interpreter& in, Instance& clip, uint32_t event) {
    if (ClipActions actions = clip.clipActions) {  // kept while they run
        for (const ClipAction& action : *actions) {
            if (in.aborted || clip.removed) return;
            if (!ActionRunsFor(action, event, 0)) continue;
            CallFrame frame = FrameOn(&clip);
            ExecuteBlock(in, frame, action.actions);
            ReportUncaught(in);
        }
    }
    if (const char* handler = HandlerName(event))
        if (!clip.removed && HasClipMember(in.player, clip, handler)) CallClipHandler(in, clip, handler);
}

void CallClipHandler(Interpreter& in, Instance& clip, const char* name) {
    Object* holder = nullptr;
    Property* p = FindMember(in.player, clip, name, &holder);
    if (!p || in.aborted) return;
    Value self = ClipReference(clip);
    // A getter is asked only while the clip is in place; a removed clip's
    // value would name another.
    Value function = p->getter || p->setter ? (clip.removed ? Value() : GetMemberValue(in, self, name))
                                            : p->second;
    if (function.type != ValueType::Object) return;
    // A method of the clip itself looks above its prototype, as one on that would.
    Object* home = holder == clip.variables.get() ? holder->proto : holder;
    std::vector<Value> args;
    CallMethodValue(in, function, self, args, home);
    ReportUncaught(in);
}

int KeyPressCode(int virtualKey) {
    switch (virtualKey) {
        case 37: return 1;   // left
        case 39: return 2;   // right
        case 36: return 3;   // home
        case 35: return 4;   // end
        case 45: return 5;   // insert
        case 46: return 6;   // delete
        case 8: return 8;    // backspace
        case 13: return 13;  // enter
        case 38: return 14;  // up
        case 40: return 15;  // down
        case 33: return 16;  // page up
        case 34: return 17;  // page down
        case 9: return 18;   // tab
        case 27: return 19;  // escape
        default: return 0;
    }
}

}  // namespace kelpo::player
