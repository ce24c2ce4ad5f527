// Clips as objects of classes; see clip_classes.h. A registration names an
// export, so a symbol exported under several names takes the class of the
// first registered one. Registrations are looked up when a clip is
// constructed: a timeline's clip placed before the frame's init actions
// ran still takes the class they register.
#include "player/core/clip_classes.h"

#include "player/core/action_operators.h"
#include "player/core/builtins.h"
#include "player/core/clip_events.h"
#include "player/core/targets.h"

namespace kelpo::player {

namespace {

// Registrations are held within this bound.
constexpr size_t kMaxRegisteredClasses = 65536;

// Object.registerClass(name, constructor): a constructor that is no
// object (null, undefined) takes the registration back.
Value RegisterClass(Interpreter& in, const Value&, std::vector<Value>& args) {
    if (args.size() < 2) return Bool(false);
    std::string name = TextArg(in, args, 0);
    auto& all = in.player.registeredClasses;
    for (auto it = all.begin(); it != all.end(); ++it)
        if (SameName(it->first, name, in.player.caseSensitive)) {
            all.erase(it);
            break;
        }
    if (args[1].type != ValueType::Object) return Bool(true);
    if (all.size() >= kMaxRegisteredClasses) return Bool(false);
    all.emplace_back(name, args[1].object);
    return Bool(true);
}

// Sets the init object's own members on the clip, in their order, as
// scripts would (so _x moves it).
void SetInitMembers(Interpreter& in, const Value& self, const Value& init) {
    if (init.type != ValueType::Object) return;
    std::vector<std::string> names;
    for (const Property& p : init.object->members)
        if (!(p.flags & kDontEnum)) names.push_back(p.first);
    for (const std::string& name : names) {
        if (in.aborted) return;
        SetMemberValue(in, self, name, GetMemberValue(in, init, name));
    }
}

// The members `new` gives an object, which name the class it was made by.
void MarkMadeBy(Interpreter& in, Object* variables, Object* constructor) {
    Property& madeBy = variables->members.Insert("__constructor__");
    madeBy.second = ObjectValue(constructor);
    madeBy.flags = kDontEnum;
    if (in.player.version < 7) {
        Property& c = variables->members.Insert("constructor");
        c.second = ObjectValue(constructor);
        c.flags = kDontEnum;
    }
}

// The prototype of _global.Button, as it is now.
Object* ButtonPrototype(Player& player) {
    const Property* button = player.global ? player.global->members.Find("Button") : nullptr;
    if (!button || button->second.type != ValueType::Object) return player.objectPrototype;
    const Property* prototype = button->second.object->members.Find("prototype");
    return prototype && prototype->second.type == ValueType::Object ? prototype->second.object
                                                                    : player.objectPrototype;
}

}  // namespace

std::unique_ptr<Object> NewClipVariables(Player& player) {
    auto variables = std::make_unique<Object>(player.caseSensitive);
    variables->proto = player.clipPrototype;
    return variables;
}

std::unique_ptr<Object> NewButtonVariables(Player& player) {
    auto variables = std::make_unique<Object>(player.caseSensitive);
    variables->proto = ButtonPrototype(player);
    return variables;
}

Object* ClipPrototype(const Player& player, const Instance& clip) {
    return clip.variables ? clip.variables->proto : player.clipPrototype;
}

bool MayTakeClass(const Instance& clip) {
    return clip.kind == InstanceKind::Sprite && clip.movie &&
           clip.movie->exportNames.count(clip.character) > 0;
}

bool NeedsConstruction(const Player& player, const Instance& clip) {
    if (MayTakeClass(clip) || HasClipMember(player, clip, "onConstruct")) return true;
    if (clip.clipActions)
        for (const ClipAction& action : *clip.clipActions)
            if (action.events & (kClipConstruct | kClipInitialize)) return true;
    return false;
}

Object* RegisteredClass(Player& player, const Instance& clip) {
    if (player.registeredClasses.empty() || clip.kind != InstanceKind::Sprite || !clip.movie)
        return nullptr;
    // An empty clip has no symbol: its timeline is not the character's.
    auto character = clip.movie->characters.find(clip.character);
    if (character == clip.movie->characters.end() || character->second.sprite != clip.timeline)
        return nullptr;
    auto names = clip.movie->exportNames.equal_range(clip.character);
    for (auto it = names.first; it != names.second; ++it)
        for (const auto& [name, constructor] : player.registeredClasses)
            if (SameName(name, it->second, player.caseSensitive)) return constructor;
    return nullptr;
}

void ConstructClip(Interpreter& in, Instance& clip, const Value& initObject) {
    if (clip.removed || !clip.variables || in.aborted) return;
    if (CallTooDeep(in)) {
        in.aborted = true;
        return;
    }
    Value self = ClipReference(clip);
    Object* constructor = RegisteredClass(in.player, clip);
    Object* prototype = nullptr;
    if (constructor) {
        Value p = GetMemberValue(in, ObjectValue(constructor), "prototype");
        if (p.type == ValueType::Object) prototype = p.object;
        if (clip.removed) return;
        if (prototype) clip.variables->proto = prototype;
        MarkMadeBy(in, clip.variables.get(), constructor);
    }
    ++in.depth;
    SetInitMembers(in, self, initObject);
    if (!clip.removed) RunClipEvent(in, clip, kClipConstruct);
    if (!clip.removed) RunClipEvent(in, clip, kClipInitialize);
    if (constructor && !clip.removed && !in.aborted) {
        std::vector<Value> none;
        CallMethodValue(in, ObjectValue(constructor), self, none, prototype);
        ReportUncaught(in);
    }
    --in.depth;
}

void ReportUncaught(Interpreter& in) {
    if (!in.throwing) return;
    in.throwing = false;
    Value thrown = in.thrown;
    in.thrown = Undefined();
    std::string text = TextOf(in, thrown);
    in.throwing = false;  // a toString that throws again adds nothing
    Player& player = in.player;
    if (player.host.trace) player.host.trace(player.host.user, "Warning: Uncaught exception, " + text);
}

void InstallClipClasses(Player& player, Object* global) {
    const Property* object = global ? global->members.Find("Object") : nullptr;
    if (!object || object->second.type != ValueType::Object) return;
    Method(player, object->second.object, "registerClass", RegisterClass);
    for (Object* prototype : {player.clipPrototype, ButtonPrototype(player)}) {
        if (!prototype || prototype == player.objectPrototype) continue;
        Hidden(prototype, "enabled", Bool(true));
        Hidden(prototype, "useHandCursor", Bool(true));
    }
}

}  // namespace kelpo::player
