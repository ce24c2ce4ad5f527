// AsBroadcaster: the listener lists of broadcasting objects. Its
// addListener, removeListener and broadcastMessage are the very functions
// that Key, Mouse, Stage, System.IME and MovieClipLoader have. A listener
// list is the object's `_listeners` array; listeners are found in it by `==`.
#include "player/core/action_operators.h"
#include "player/core/builtins.h"

namespace kelpo::player {

namespace {

Object* ObjectOf(const Value& v) { return v.type == ValueType::Object ? v.object : nullptr; }

// AsBroadcaster is not constructed for anything: `new` gives the plain object.
Value NoConstruction(Interpreter&, const Value&, std::vector<Value>&) { return Undefined(); }

const char* const kBroadcasterMethods[] = {"addListener", "removeListener", "broadcastMessage"};

Object* ListenersOf(Interpreter& in, const Value& self) {
    Value list = GetMemberValue(in, self, "_listeners");
    return list.type == ValueType::Object && list.object->isArray ? list.object : nullptr;
}

// The index of the first listener equal to `listener`, or -1.
int32_t FindListener(Interpreter& in, Object* list, const Value& listener) {
    std::vector<Value> all = ElementValues(list);
    for (size_t i = 0; i < all.size(); ++i)
        if (LooseEquals(in, all[i], listener)) return static_cast<int32_t>(i);
    return -1;
}

// A listener already there (by `==`) is taken out and added again last.
Value AddListener(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Object* list = ListenersOf(in, self);
    if (!list) return Bool(true);
    Value listener = Arg(args, 0);
    int32_t at = FindListener(in, list, listener);
    if (at >= 0) RemoveElementAt(list, at);
    AppendElement(list, listener);
    return Bool(true);
}

Value RemoveListener(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Object* list = ListenersOf(in, self);
    if (!list) return Bool(false);
    int32_t at = FindListener(in, list, Arg(args, 0));
    if (at < 0) return Bool(false);
    RemoveElementAt(list, at);
    return Bool(true);
}

// broadcastMessage(name, arguments...): calls each listener's method of
// that name with the arguments; true when there were listeners.
Value BroadcastMessage(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Object* list = ListenersOf(in, self);
    if (!list || args.empty()) return Undefined();
    std::string name = TextOf(in, args[0]);
    std::vector<Value> all = ElementValues(list);  // a listener may remove itself
    for (const Value& listener : all) {
        if (in.aborted) break;
        std::vector<Value> rest(args.begin() + 1, args.end());
        CallFunctionValue(in, GetMemberValue(in, listener, name), listener, rest);
    }
    return all.empty() ? Undefined() : Bool(true);
}

void CopyBroadcasterMethods(Player& player, Object* to) {
    const Property* broadcaster =
        player.global ? player.global->members.Find("AsBroadcaster") : nullptr;
    if (!to || !broadcaster || broadcaster->second.type != ValueType::Object) return;
    for (const char* name : kBroadcasterMethods)
        if (const Property* method = broadcaster->second.object->members.Find(name))
            Hidden(to, name, method->second);
}

// AsBroadcaster.initialize(object): gives it an empty list and the methods.
Value Initialize(Interpreter& in, const Value&, std::vector<Value>& args) {
    if (Object* o = ObjectOf(Arg(args, 0))) MakeBroadcaster(in.player, o);
    return Undefined();
}

}  // namespace

void MakeBroadcaster(Player& player, Object* o) {
    if (!o) return;
    CopyBroadcasterMethods(player, o);
    Hidden(o, "_listeners", ObjectValue(NewArray(player)));
}

void AddBroadcasterMethods(Player& player, Object* prototype) {
    CopyBroadcasterMethods(player, prototype);
}

void InstallAsBroadcaster(Player& player, Object* global) {
    Object* prototype = NewObject(player);
    if (prototype) prototype->proto = player.objectPrototype;
    Object* broadcaster = Constructor(player, global, "AsBroadcaster", NoConstruction, prototype);
    if (!broadcaster) return;
    Method(player, broadcaster, "initialize", Initialize);
    Method(player, broadcaster, "addListener", AddListener);
    Method(player, broadcaster, "removeListener", RemoveListener);
    Method(player, broadcaster, "broadcastMessage", BroadcastMessage);
}

}  // namespace kelpo::player
