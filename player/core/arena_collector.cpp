// The object arena and its collector: mark from _global, the built-in
// prototypes, the registered classes and every instance's variables; sweep
// what was not reached.
#include <chrono>

#include "player/core/player_state.h"

namespace kelpo::player {

namespace {

void MarkValue(const Value& v, std::vector<Object*>& pending) {
    if (v.type == ValueType::Object && v.object && !v.object->marked) pending.push_back(v.object);
}

// Marks iteratively with an explicit work list, so long chains of prototypes, scopes or members do
// not deepen the call stack. An object can be queued twice before it is visited, so the mark check
// after popping skips the repeat. From each object it reaches member values, getter and setter
// functions, the super binding, interfaces, watcher callbacks and data, the prototype, the scope
// parent and a function's closure.
void MarkObject(Object* root, std::vector<Object*>& pending) {
    if (root && !root->marked) pending.push_back(root);
    while (!pending.empty()) {
        Object* o = pending.back();
        pending.pop_back();
        if (o->marked) continue;
        o->marked = true;
        for (const Property& p : o->members) {
            MarkValue(p.second, pending);
            if (p.getter && !p.getter->marked) pending.push_back(p.getter);
            if (p.setter && !p.setter->marked) pending.push_back(p.setter);
        }
        if (o->superOf) {
            MarkValue(o->superOf->thisValue, pending);
            if (o->superOf->home && !o->superOf->home->marked) pending.push_back(o->superOf->home);
        }
        for (Object* i : o->interfaces)
            if (!i->marked) pending.push_back(i);
        for (const Watcher& w : o->watchers) {
            MarkValue(w.callback, pending);
            MarkValue(w.userData, pending);
        }
        if (o->proto && !o->proto->marked) pending.push_back(o->proto);
        if (o->scopeParent && !o->scopeParent->marked) pending.push_back(o->scopeParent);
        if (o->function && o->function->closure && !o->function->closure->marked)
            pending.push_back(o->function->closure);
    }
}

// An instance's variables object is marked like any other root, and child instances are walked
// recursively.
void MarkInstance(const Instance& instance, std::vector<Object*>& pending) {
    if (instance.variables) MarkObject(instance.variables.get(), pending);
    for (const auto& [depth, child] : instance.children) MarkInstance(*child, pending);
}

// Instance variables live outside the arena: their marks are cleared here.
void UnmarkInstance(const Instance& instance) {
    if (instance.variables) instance.variables->marked = false;
    for (const auto& [depth, child] : instance.children) UnmarkInstance(*child);
}

}  // namespace

// A released object is reset to a fresh Object and reused before anything new is allocated. Once
// the arena holds kMaxObjects it returns nullptr, so callers must handle a null result.
Object* NewObject(Player& player) {
    if (!player.spareObjects.empty()) {
        Object* reused = player.spareObjects.back();
        player.spareObjects.pop_back();
        *reused = Object(player.caseSensitive);
        return reused;
    }
    if (player.objects.size() >= kMaxObjects) return nullptr;
    player.objects.push_back(std::make_unique<Object>(player.caseSensitive));
    return player.objects.back().get();
}

// The object stays owned by player.objects and is only queued for reuse by NewObject; null is
// ignored.
void ReleaseObject(Player& player, Object* object) {
    if (object) player.spareObjects.push_back(object);
}

Instance* RootOf(Player& player, int level) {
    auto found = player.levels.find(level);
    return found == player.levels.end() ? nullptr : found->second.get();
}

void CollectGarbage(Player& player) {
    player.spareObjects.clear();  // unreachable: swept below with the rest
    std::vector<Object*> pending;
    for (Object* root : {player.global, player.objectPrototype, player.arrayPrototype,
                         player.functionPrototype, player.stringPrototype, player.clipPrototype,
                         player.numberPrototype, player.booleanPrototype})
        MarkObject(root, pending);
    for (const auto& [name, constructor] : player.registeredClasses) MarkObject(constructor, pending);
    for (const ScriptTimer& timer : player.timers) {
        MarkValue(timer.function, pending);
        MarkValue(timer.object, pending);
        for (const Value& arg : timer.args) MarkValue(arg, pending);
        // Marking from null adds no root; it only drains what MarkValue queued for this timer's
        // values.
        MarkObject(nullptr, pending);
    }
    for (const auto& [number, level] : player.levels) MarkInstance(*level, pending);
    // Instances in the graveyard keep their variables alive too.
    for (const auto& dead : player.graveyard) MarkInstance(*dead, pending);
    // Compacting sweep: marked objects move to the front with their marks cleared for the next
    // collection, and resize destroys the unmarked tail.
    size_t kept = 0;
    for (auto& object : player.objects) {
        if (!object->marked) continue;
        object->marked = false;
        player.objects[kept++] = std::move(object);
    }
    player.objects.resize(kept);
    // These objects are not in player.objects, so the sweep loop never cleared their marks.
    for (const auto& [number, level] : player.levels) UnmarkInstance(*level);
    for (const auto& dead : player.graveyard) UnmarkInstance(*dead);
    // The next collection threshold is twice the survivors, but never below 4096: 3000 kept gives
    // 6000, while 1000 kept gives 4096.
    player.collectAt = std::max<size_t>(4096, kept * 2);
}

// The result is milliseconds on the steady clock minus player.startTime, which must come from the
// same clock for the difference to be elapsed time.
double ElapsedMilliseconds(const Player& player) {
    double now = std::chrono::duration<double, std::milli>(
                     std::chrono::steady_clock::now().time_since_epoch())
                     .count();
    return now - player.startTime;
}

}  // namespace kelpo::player
