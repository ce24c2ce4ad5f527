// Key and Mouse: the keys held down and the last one pressed (fed by the
// host's key input), the virtual-key constants, key listeners, and the
// pointer's visibility, which only the host could change.
#include <cmath>

#include "player/core/builtins.h"

namespace kelpo::player {

namespace {

// A code below 0, from 256 up, or NaN reads as not held, because each comparison fails for it.
Value KeyIsDown(Interpreter& in, const Value&, std::vector<Value>& args) {
    double key = NumberArg(in, args, 0);
    return Bool(key >= 0 && key < 256 && in.player.keysDown[static_cast<int>(key)]);
}

Value KeyGetCode(Interpreter& in, const Value&, std::vector<Value>&) {
    return Number(in.player.lastKey);
}

Value KeyGetAscii(Interpreter& in, const Value&, std::vector<Value>&) {
    return Number(in.player.lastCharacter);
}

// Returns the _listeners member of an object value only when it is an array object. It returns
// null for a non-object self, a missing member or any other value.
Object* Listeners(Interpreter& in, const Value& self) {
    if (self.type != ValueType::Object) return nullptr;
    auto found = self.object->members.find("_listeners");
    if (found == self.object->members.end() || found->second.type != ValueType::Object ||
        !found->second.object->isArray)
        return nullptr;
    return found->second.object;
}

// Mouse.hide and Mouse.show return 1 when the pointer was shown before, else 0.
Value MouseHide(Interpreter& in, const Value&, std::vector<Value>&) {
    // Reports the previous state, then hides the pointer.
    bool shown = in.player.mouseShown;
    in.player.mouseShown = false;
    return Number(shown ? 1 : 0);
}

Value MouseShow(Interpreter& in, const Value&, std::vector<Value>&) {
    bool shown = in.player.mouseShown;
    in.player.mouseShown = true;
    return Number(shown ? 1 : 0);
}

struct KeyConstant {
    const char* name;
    int code;
};

// Each entry becomes a plain numeric member of the Key object under its name, such as Key.LEFT =
// 37.
const KeyConstant kKeyConstants[] = {
    {"BACKSPACE", 8}, {"TAB", 9},     {"ENTER", 13},     {"SHIFT", 16}, {"CONTROL", 17},
    {"CAPSLOCK", 20}, {"ESCAPE", 27}, {"SPACE", 32},     {"PGUP", 33},  {"PGDN", 34},
    {"END", 35},      {"HOME", 36},   {"LEFT", 37},      {"UP", 38},    {"RIGHT", 39},
    {"DOWN", 40},     {"INSERT", 45}, {"DELETEKEY", 46},
};

}  // namespace

// Nothing is installed unless both new objects and the global object exist. The constants are set
// as ordinary members, and MakeBroadcaster is then run on Key and Mouse.
void InstallKeyAndMouse(Player& player, Object* global) {
    Object* key = NewObject(player);
    Object* mouse = NewObject(player);
    if (!key || !mouse || !global) return;
    key->proto = player.objectPrototype;
    mouse->proto = player.objectPrototype;
    global->members["Key"] = ObjectValue(key);
    global->members["Mouse"] = ObjectValue(mouse);
    for (const KeyConstant& constant : kKeyConstants)
        key->members[constant.name] = Number(constant.code);
    Method(player, key, "isDown", KeyIsDown);
    Method(player, key, "getCode", KeyGetCode);
    Method(player, key, "getAscii", KeyGetAscii);
    Method(player, mouse, "hide", MouseHide);
    Method(player, mouse, "show", MouseShow);
    MakeBroadcaster(player, key);
    MakeBroadcaster(player, mouse);
}

// Looks up a global such as Key or Mouse by name and calls the member named by the event on each
// listener. Each call gets no arguments and uses the listener as this. A missing global or
// listener array does nothing.
void NotifyListeners(Player& player, const char* object, const char* event) {
    if (!player.global) return;
    auto found = player.global->members.find(object);
    if (found == player.global->members.end()) return;
    Interpreter in{player};
    Object* listeners = Listeners(in, found->second);
    if (!listeners) return;
    std::vector<Value> all = ElementValues(listeners);  // a listener may remove itself
    for (const Value& listener : all) {
        // Once a call aborts the interpreter, the remaining listeners are not called.
        if (in.aborted) break;
        std::vector<Value> args;
        CallFunctionValue(in, GetMemberValue(in, listener, event), listener, args);
    }
}

}  // namespace kelpo::player
