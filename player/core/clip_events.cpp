// Clip events; see clip_events.h. Mouse and key events go to every clip,
// enter frame events come from the timeline's tick, load and unload from
// the display list.
#include "player/core/clip_events.h"

#include "player/core/action_interpreter.h"
#include "player/core/display_list.h"

namespace kelpo::player {

namespace {

// The function member a script sets for an event, if there is one.
const char* HandlerName(uint32_t event) {
    switch (event) {
        case kClipLoad: return "onLoad";
        case kClipEnterFrame: return "onEnterFrame";
        case kClipUnload: return "onUnload";
        case kClipMouseMove: return "onMouseMove";
        case kClipMouseDown: return "onMouseDown";
        case kClipMouseUp: return "onMouseUp";
        default: return nullptr;
    }
}

}  // namespace

void QueueClipEvent(Player& player, Instance& clip, uint32_t event, int key) {
    if (player.queue.size() >= kMaxQueuedBlocks) return;
    bool unloading = event == kClipUnload;
    if (clip.clipActions)
        for (const ClipAction& action : *clip.clipActions) {
            bool keyPress = event == kClipKeyPress && action.key == key;
            if ((action.events & event) && (event != kClipKeyPress || keyPress))
                player.queue.push_back(QueuedActions{&clip, action.actions, nullptr, unloading});
        }
    const char* handler = HandlerName(event);
    if (handler && clip.variables && clip.variables->members.count(handler))
        player.queue.push_back(QueuedActions{&clip, ActionBlock{}, handler, unloading});
}

void BroadcastClipEvent(Player& player, uint32_t event, int key) {
    for (Instance* clip : ExecutionOrder(player))
        if (!clip->removed) QueueClipEvent(player, *clip, event, key);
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
