// Variables and members: plain names through the scope chain (with
// scopes, function locals, the target clip, _global), paths in slash syntax
// ("/clip:var") and dot syntax with brackets ("_root.list[2]").
#include <algorithm>

#include "player/core/action_interpreter.h"
#include "player/core/action_operators.h"
#include "player/core/array_elements.h"
#include "player/core/clip_classes.h"
#include "player/core/properties.h"
#include "player/core/targets.h"
#include "player/core/utf16_text.h"

namespace kelpo::player {

namespace {

// Prototype chains are followed this far; a longer one is a cycle, which
// ends the script as the original's endless lookup would have.
constexpr int kMaxProtoChain = 256;

// Brackets index members only in names the host gives ("list[2]"); in a
// movie's own names they are letters like any other.
bool IsPathName(const Interpreter& in, const std::string& name) {
    return name.find_first_of(in.hostNames ? ":/.[" : ":/.") != std::string::npos;
}

// "a.b[2]['c']" to {"a", "b", "2", "c"}.
std::vector<std::string> SplitDotted(const std::string& name) {
    std::vector<std::string> pieces;
    std::string current;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '.') {
            pieces.push_back(current);
            current.clear();
        } else if (c == '[') {
            if (!current.empty()) pieces.push_back(current);
            size_t close = name.find(']', i);
            if (close == std::string::npos) close = name.size();
            std::string index = name.substr(i + 1, close - i - 1);
            if (index.size() >= 2 && (index[0] == '\'' || index[0] == '"') &&
                index.back() == index[0])
                index = index.substr(1, index.size() - 2);
            pieces.push_back(index);
            current.clear();
            i = close;
            if (i + 1 < name.size() && name[i + 1] == '.') ++i;
        } else {
            current += c;
        }
    }
    if (!current.empty() || pieces.empty()) pieces.push_back(current);
    return pieces;
}

// The movie's version decides which properties it sees.
int VersionOf(const Interpreter& in) { return in.player.version; }

// An own property visible to the running movie, or null.
Property* VisibleOwn(Interpreter& in, Object* o, const std::string& name) {
    Property* p = o->members.Find(name);
    if (!p || (p->flags && HiddenFromVersion(p->flags, VersionOf(in)))) return nullptr;
    return p;
}

// An array's length is kept apart from its members (its elements are members).
bool ArrayLength(const Object* o, const std::string& name, Value* out, bool caseSensitive) {
    if (!o->isArray || !SameName(name, "length", caseSensitive)) return false;
    if (out) *out = Number(o->arrayLength);
    return true;
}

// How deep a virtual property's getter or setter may run inside itself:
// not at all before version 7, then 65 calls deep.
bool MayNest(Interpreter& in, const Property& p) {
    return p.nesting < (in.player.version >= 7 ? 65 : 1);
}

// A property's value as the receiver sees it: a getter is called with the
// receiver as `this`; nested past its limit, the property reads as its plain value.
Value ReadProperty(Interpreter& in, Object* owner, Property& p, const Value& receiver) {
    if (!p.getter && !p.setter) return p.second;
    if (!MayNest(in, p)) return p.second;
    if (!p.getter) return Undefined();
    ++p.nesting;
    owner->members.Pin();
    std::vector<Value> none;
    Value result = CallFunctionValue(in, ObjectValue(p.getter), receiver, none);
    owner->members.Unpin();
    --p.nesting;
    return result;
}

bool OwnMember(Interpreter& in, Object* o, const std::string& name, Value* out,
               const Value& receiver) {
    if (ArrayLength(o, name, out, in.player.caseSensitive)) return true;
    Property* p = VisibleOwn(in, o, name);
    if (!p) return false;
    if (out) *out = ReadProperty(in, o, *p, receiver);
    return true;
}

bool ObjectMember(Interpreter& in, Object* o, const std::string& name, Value* out,
                  const Value& receiver) {
    if (SameName(name, "__proto__", in.player.caseSensitive) && o && !o->members.count(name)) {
        // `super` stands for the prototype above its home: its __proto__ is that one's.
        if (o->superOf) RefreshSuper(o);
        Object* proto = o->superOf ? (o->proto ? o->proto->proto : nullptr) : o->proto;
        if (out) *out = proto ? ObjectValue(proto) : Undefined();
        return proto != nullptr;
    }
    for (int hops = 0; o; ++hops, o = o->proto) {
        if (hops == kMaxProtoChain) {
            in.aborted = true;
            return false;
        }
        if (OwnMember(in, o, name, out, receiver)) return true;
    }
    return false;
}

// Plain (scope) objects: locals and _global hold no getters worth the receiver.
bool OwnMember(Interpreter& in, Object* o, const std::string& name, Value* out) {
    return OwnMember(in, o, name, out, ObjectValue(o));
}

Value ClipRef(Instance& clip) { return ClipReference(clip); }

// A plain name through the scope chain.
Value LookupPlain(Interpreter& in, CallFrame& frame, const std::string& name, bool* found) {
    Player& player = in.player;
    if (found) *found = true;
    Value value;
    for (auto scope = frame.withs.rbegin(); scope != frame.withs.rend(); ++scope) {
        bool has = false;
        value = GetMemberValue(in, scope->object, name, &has);
        if (has) return value;
    }
    if (frame.locals && SameName(name, "arguments", player.caseSensitive))
        frame.argumentsNamed = true;  // the arguments object may outlive the call now
    for (Object* s = frame.locals; s; s = s->scopeParent)
        if (OwnMember(in, s, name, &value)) return value;
    Instance* clip = ScopeClip(frame);
    if (frame.superByName && SameName(name, "super", player.caseSensitive))
        return SuperValue(in, frame);
    // Version 4 movies have none of these names: they are plain variables.
    bool keywords = player.version >= 5;
    // A function that preloads or suppresses `this` leaves it out of the names.
    if (keywords && frame.thisByName && SameName(name, "this", player.caseSensitive))
        // A function's `this` is what it was called on; a timeline's, its clip.
        return frame.locals || frame.thisValue.type != ValueType::Undefined
                   ? frame.thisValue
                   : (clip ? ClipRef(*clip) : Undefined());
    // The clip's own variables may shadow _root, _parent and _global.
    if (clip && clip->variables &&
        OwnMember(in, clip->variables.get(), name, &value, ClipRef(*clip)))
        return value;
    if (keywords && SameName(name, "_global", player.caseSensitive))
        return ObjectValue(player.global);
    int level = 0;
    if (keywords && clip &&
        (SameName(name, "_root", false) || SameName(name, "_parent", false) ||
         ParseLevelName(name, level))) {
        Instance* resolved = ResolveTarget(player, clip, name);
        if (resolved) return ClipRef(*resolved);
        // A root has no parent: MovieClip.prototype does not stand in for one.
        if (SameName(name, "_parent", false)) {
            if (found) *found = false;
            return Undefined();
        }
    }
    if (clip) {
        int property = name.empty() || name[0] != '_' ? -1 : PropertyIndex(name);
        if (property >= 0) return GetProperty(player, *clip, property);
        if (Instance* child = FindChild(player, *clip, name)) return InstanceValue(*child);
        // The timeline is an object too: its prototypes' members are names in its scope.
        if (ObjectMember(in, ClipPrototype(player, *clip), name, &value, ClipRef(*clip))) return value;
    }
    if (OwnMember(in, player.global, name, &value)) return value;
    if (found) *found = false;
    return Undefined();
}

// Where a variable name splits into a path and the variable: at its last
// ':' or '.' (not a dot of ".."); npos when it has neither.
size_t VariableCut(const std::string& name) {
    for (size_t i = name.size(); i-- > 0;) {
        if (name[i] == ':') return i;
        if (name[i] != '.') continue;
        bool pair = (i > 0 && name[i - 1] == '.') || (i + 1 < name.size() && name[i + 1] == '.');
        if (!pair) return i;
    }
    return std::string::npos;
}

// A variable name with a path: a target path (one with '/' or ':' before
// the variable) or the names of a dotted path, and the variable.
struct VariablePath {
    bool target = false;
    std::string path;
    std::vector<std::string> names;
    std::string last;
};

bool SplitVariablePath(const Interpreter& in, const std::string& name, VariablePath& out) {
    if (in.hostNames && name.find('[') != std::string::npos &&
        name.find_first_of("/:") == std::string::npos) {
        out.names = SplitDotted(name);  // brackets, as the host writes them
        if (out.names.size() < 2) return false;
        out.last = out.names.back();
        out.names.pop_back();
        return true;
    }
    size_t cut = VariableCut(name);
    if (cut == std::string::npos) return false;
    out.last = name.substr(cut + 1);
    std::string path = name.substr(0, cut);
    out.target = path.empty() || path.find_first_of("/:") != std::string::npos;
    if (out.target)
        out.path = path;
    else
        out.names = SplitDotted(path);
    return true;
}

bool TargetPathValue(Interpreter& in, CallFrame& frame, const std::string& path, Value& value) {
    Instance* clip =
        path.empty() ? ScopeClip(frame) : ResolveTarget(in.player, ScopeClip(frame), path);
    if (!clip) return false;
    value = InstanceValue(*clip);
    return true;
}

bool IsScopeKeyword(const Player& player, const std::string& name) {
    int level = 0;
    return player.version >= 5 &&
           (SameName(name, "this", false) || SameName(name, "_root", false) ||
            SameName(name, "_parent", false) || SameName(name, "_global", false) ||
            ParseLevelName(name, level));
}

// The names of a dotted path, member by member from each scope of the chain
// in turn (with scopes, locals, the clip, _global) until one has them all:
// "a.b.c" is found on _global when the clip's a.b has no c. A first name
// of this, _root, _parent, _global or _levelN starts from that alone.
bool WalkNames(Interpreter& in, CallFrame& frame, const std::vector<std::string>& names,
               Value& value) {
    if (names.empty()) return false;
    auto walkFrom = [&](Value v, size_t first) {
        bool found = true;
        for (size_t i = first; found && i < names.size(); ++i)
            v = GetMemberValue(in, v, names[i], &found);
        if (found) value = v;
        return found;
    };
    if (IsScopeKeyword(in.player, names[0])) {
        bool found = false;
        Value start = LookupPlain(in, frame, names[0], &found);
        return found && walkFrom(start, 1);
    }
    for (auto scope = frame.withs.rbegin(); scope != frame.withs.rend(); ++scope)
        if (walkFrom(scope->object, 0)) return true;
    Value first;
    for (Object* s = frame.locals; s; s = s->scopeParent)
        if (OwnMember(in, s, names[0], &first) && walkFrom(first, 1)) return true;
    if (Instance* clip = ScopeClip(frame))
        if (walkFrom(ClipRef(*clip), 0)) return true;
    return OwnMember(in, in.player.global, names[0], &first) && walkFrom(first, 1);
}

}  // namespace

Instance* ClipOf(Player& player, const Value& value) {
    if (value.type != ValueType::Clip) return nullptr;
    if (value.number > 0) {
        auto found = player.instances.find(static_cast<uint64_t>(value.number));
        if (found != player.instances.end() && !found->second->removed) return found->second;
    }
    return ResolveTarget(player, nullptr, value.text);
}

std::string ClipText(Player& player, const Value& value) {
    Instance* clip = ClipOf(player, value);
    return clip ? DotPath(*clip) : "";
}

Object* NewArray(Player& player) {
    Object* array = NewObject(player);
    if (!array) return nullptr;
    array->isArray = true;
    array->className = "Array";
    array->proto = player.arrayPrototype;
    return array;
}

namespace {

// The prototype a primitive's methods come from: the constructor's in _global.
Object* PrimitivePrototype(Interpreter& in, const Value& v) {
    if (v.type == ValueType::String) return in.player.stringPrototype;
    const char* name = v.type == ValueType::Number ? "Number" : v.type == ValueType::Boolean ? "Boolean" : nullptr;
    if (!name || !in.player.global) return nullptr;
    Property* constructor = in.player.global->members.Find(name);
    if (!constructor || constructor->second.type != ValueType::Object) return nullptr;
    Property* prototype = constructor->second.object->members.Find("prototype");
    return prototype && prototype->second.type == ValueType::Object ? prototype->second.object
                                                                    : nullptr;
}

// An object without the member asks its `__resolve` function, if it has one.
bool Resolve(Interpreter& in, Object* o, const Value& receiver, const std::string& name,
             Value& out) {
    if (SameName(name, "__resolve", in.player.caseSensitive)) return false;
    Value resolver;
    if (!ObjectMember(in, o, "__resolve", &resolver, receiver) ||
        resolver.type != ValueType::Object)
        return false;
    std::vector<Value> args = {String(name)};
    out = CallFunctionValue(in, resolver, receiver, args);
    return true;
}

// A set calls the setter, then keeps the value as the property's plain
// value, which is all that sets and reads nested past the limit touch.
void WriteProperty(Interpreter& in, Object* owner, Property& p, const Value& receiver,
                   const Value& value) {
    if (!MayNest(in, p)) {
        p.second = value;
        return;
    }
    if (!p.setter) return;  // a getter alone: read-only
    ++p.nesting;
    owner->members.Pin();
    std::vector<Value> args = {value};
    CallFunctionValue(in, ObjectValue(p.setter), receiver, args);
    owner->members.Unpin();
    --p.nesting;
    p.second = value;
}

// A watcher of the name sees the new value first and gives the value to
// store. Watchers nest like virtual properties; while one runs past that
// limit, the property is a plain value (its getter and setter rest too).
Value Watched(Interpreter& in, Object* o, const Value& receiver, const std::string& name,
              const Value& value, bool& plain) {
    const int limit = in.player.version >= 7 ? 65 : 1;
    for (size_t i = 0; i < o->watchers.size(); ++i) {
        if (!SameName(o->watchers[i].name, name, in.player.caseSensitive)) continue;
        if (o->watchers[i].nesting >= limit) {
            plain = true;
            return value;
        }
        // The old value is the plain one, the object's or else its prototypes'
        // (a getter is not asked).
        Value old;
        Property* p = o->members.Find(name);
        int hops = 0;
        for (Object* q = o; q && hops < kMaxProtoChain; q = q->proto, ++hops) {
            if (Property* found = q == o ? p : q->members.Find(name)) {
                old = found->second;
                break;
            }
        }
        std::vector<Value> args = {String(o->watchers[i].name), old, value, o->watchers[i].userData};
        Value callback = o->watchers[i].callback;
        // Before version 7 the property rests as a plain value while its watcher runs.
        uint8_t saved = p ? p->nesting : 0;
        if (p && in.player.version < 7) p->nesting = 255;
        o->members.Pin();
        ++o->watchers[i].nesting;
        Value result = CallFunctionValue(in, callback, receiver, args);
        o->members.Unpin();
        // The watcher may have removed itself (or others) meanwhile.
        for (Watcher& w : o->watchers)
            if (SameName(w.name, name, in.player.caseSensitive) && w.nesting) --w.nesting;
        if (Property* again = o->members.Find(name); again && again == p) again->nesting = saved;
        return result;
    }
    return value;
}

// Sets a member of `o` for `receiver`; `chain` is where inherited setters are looked for.
void SetOnObject(Interpreter& in, Object* o, Object* chain, const Value& receiver,
                 const std::string& name, const Value& value) {
    Player& player = in.player;
    if (o->isArray) {
        if (SameName(name, "length", player.caseSensitive)) {
            SetArrayLength(o, ToInt32(NumberOf(in, value)));
            return;
        }
        NoteElementStored(o, name);
    }
    if (SameName(name, "__proto__", player.caseSensitive) && !o->members.count(name)) {
        if (value.type == ValueType::Object) o->proto = value.object;
        else if (value.type == ValueType::Null || value.type == ValueType::Undefined) o->proto = nullptr;
        return;
    }
    bool plain = false;
    Value stored = o->watchers.empty() ? value : Watched(in, o, receiver, name, value, plain);
    Property* p = o->members.Find(name);
    if (p && plain) {
        p->second = stored;
        return;
    }
    if (!p) {
        int hops = 0;
        for (Object* q = chain; q && hops < kMaxProtoChain; q = q->proto, ++hops) {
            Property* inherited = VisibleOwn(in, q, name);
            if (!inherited) continue;
            if (inherited->getter || inherited->setter) {
                WriteProperty(in, q, *inherited, receiver, stored);
                return;
            }
            break;
        }
        o->members[name] = stored;
        return;
    }
    if (p->flags & kReadOnly) return;
    if (p->getter || p->setter) {
        WriteProperty(in, o, *p, receiver, stored);
        return;
    }
    // A property hidden from this version is made anew by setting it.
    p->flags &= kDontEnum | kDontDelete | kReadOnly;
    p->second = stored;
}

}  // namespace

Value WatchedValue(Interpreter& in, Object* o, const Value& receiver, const std::string& name,
                   const Value& value) {
    bool plain = false;
    return Watched(in, o, receiver, name, value, plain);
}

Value GetMemberValue(Interpreter& in, const Value& object, const std::string& name, bool* found,
                     bool resolve) {
    Player& player = in.player;
    if (found) *found = true;
    Value value;
    switch (object.type) {
        case ValueType::Clip: {
            Instance* clip = ClipOf(player, object);
            if (!clip) break;
            int property = name.empty() || name[0] != '_' ? -1 : PropertyIndex(name);
            if (property >= 0) return GetProperty(player, *clip, property);
            if (clip->variables && OwnMember(in, clip->variables.get(), name, &value, object))
                return value;
            Object* prototype = ClipPrototype(player, *clip);
            if (clip->variables && SameName(name, "__proto__", player.caseSensitive)) {
                if (found) *found = prototype != nullptr;
                return prototype ? ObjectValue(prototype) : Undefined();
            }
            if (Instance* child = FindChild(player, *clip, name)) return InstanceValue(*child);
            if (SameName(name, "_parent", false) && clip->parent && !clip->removed)
                return ClipRef(*clip->parent);
            if (SameName(name, "_root", false)) return ClipRef(*LevelRoot(*clip));
            if (SameName(name, "_global", false) && player.version >= 6)
                return ObjectValue(player.global);
            int level = 0;
            if (ParseLevelName(name, level)) {
                if (Instance* root = RootOf(player, level)) return ClipRef(*root);
            }
            if (ObjectMember(in, prototype, name, &value, object)) return value;
            // The clip's own __resolve, or an inherited one.
            Object* resolving = clip->variables ? clip->variables.get() : prototype;
            if (resolve && resolving && Resolve(in, resolving, object, name, value)) return value;
            break;
        }
        case ValueType::Object: {
            // `super` looks above its home for the `this` it keeps.
            if (object.object->superOf) RefreshSuper(object.object);
            const Value& receiver =
                object.object->superOf ? object.object->superOf->thisValue : object;
            if (ObjectMember(in, object.object, name, &value, receiver)) return value;
            if (resolve && Resolve(in, object.object, receiver, name, value)) return value;
            break;
        }
        case ValueType::String:
            if (name == "length") return Number(static_cast<double>(UnitLength(object.text)));
            [[fallthrough]];
        case ValueType::Number:
        case ValueType::Boolean:
            if (Object* prototype = PrimitivePrototype(in, object))
                if (ObjectMember(in, prototype, name, &value, object)) return value;
            break;
        default: break;
    }
    if (found) *found = false;
    return Undefined();
}

Value GetMethodValue(Interpreter& in, const Value& object, const std::string& name,
                     Object** home) {
    *home = nullptr;
    Object* start = nullptr;
    Value receiver = object;
    if (object.type == ValueType::Object) {
        start = object.object;
        if (start->superOf) {
            RefreshSuper(start);
            receiver = start->superOf->thisValue;
        }
    } else if (object.type == ValueType::Clip) {
        Instance* clip = ClipOf(in.player, object);
        if (clip && clip->variables && OwnMember(in, clip->variables.get(), name, nullptr))
            return GetMemberValue(in, object, name);
        start = clip ? ClipPrototype(in.player, *clip) : nullptr;
    }
    if (start && !(object.type == ValueType::Clip && name.size() && name[0] == '_')) {
        int hops = 0;
        for (Object* o = start; o && hops < kMaxProtoChain; o = o->proto, ++hops) {
            Value value;
            if (OwnMember(in, o, name, &value, receiver)) {
                // A method of the object itself looks above its prototype, as one on that would.
                *home = o == start && !start->superOf ? o->proto : o;
                return value;
            }
        }
    }
    return GetMemberValue(in, object, name);
}

void SetMemberValue(Interpreter& in, const Value& object, const std::string& name,
                    const Value& value) {
    Player& player = in.player;
    if (name.empty()) return;  // no member has an empty name
    if (object.type == ValueType::Clip) {
        Instance* clip = ClipOf(player, object);
        if (!clip) return;
        int property = name.empty() || name[0] != '_' ? -1 : PropertyIndex(name);
        if (property >= 0) {
            SetProperty(player, *clip, property, value);
        } else if (clip->variables) {
            SetOnObject(in, clip->variables.get(), clip->variables->proto, object, name, value);
        }
        return;
    }
    if (object.type != ValueType::Object) return;
    SetOnObject(in, object.object, object.object->proto, object, name, value);
}

bool DeleteMember(Interpreter& in, const Value& object, const std::string& name) {
    Object* holder = nullptr;
    if (object.type == ValueType::Object) holder = object.object;
    if (object.type == ValueType::Clip) {
        Instance* clip = ClipOf(in.player, object);
        if (clip) holder = clip->variables.get();
    }
    if (!holder) return false;
    Property* p = holder->members.Find(name);
    if (!p || (p->flags & kDontDelete)) return false;
    return holder->members.erase(name) > 0;
}

Value GetVariableValue(Interpreter& in, CallFrame& frame, const std::string& name, bool* found) {
    if (name == "..") {
        Instance* clip = ScopeClip(frame);
        bool has = clip && clip->parent && !clip->removed;
        if (found) *found = has;
        return has ? ClipRef(*clip->parent) : Undefined();
    }
    if (!IsPathName(in, name)) return LookupPlain(in, frame, name, found);
    VariablePath path;
    Value value;
    bool has = false;
    if (!SplitVariablePath(in, name, path)) {
        // A path of slashes only names a clip ("/", "/clip", "../clip").
        has = TargetPathValue(in, frame, name, value);
    } else if (path.target) {
        if (TargetPathValue(in, frame, path.path, value))
            value = GetMemberValue(in, value, path.last, &has);
    } else {
        path.names.push_back(path.last);
        has = WalkNames(in, frame, path.names, value);
    }
    if (found) *found = has;
    return has ? value : Undefined();
}

Value GetCalleeValue(Interpreter& in, CallFrame& frame, const std::string& name, Value& self) {
    if (IsPathName(in, name) && name != "..") {
        VariablePath path;
        if (SplitVariablePath(in, name, path)) {
            Value holder;
            bool has = path.target ? TargetPathValue(in, frame, path.path, holder)
                                   : WalkNames(in, frame, path.names, holder);
            if (!has) return Undefined();
            self = holder;
            return GetMemberValue(in, holder, path.last);
        }
    } else {
        // A function found on a `with` object is called on that object.
        for (auto scope = frame.withs.rbegin(); scope != frame.withs.rend(); ++scope) {
            bool has = false;
            Value value = GetMemberValue(in, scope->object, name, &has);
            if (has) {
                self = scope->object;
                return value;
            }
        }
    }
    return GetVariableValue(in, frame, name);
}

void SetVariableValue(Interpreter& in, CallFrame& frame, const std::string& name,
                      const Value& value) {
    if (IsPathName(in, name)) {
        VariablePath path;
        Value holder;
        if (!SplitVariablePath(in, name, path)) return;
        bool has = path.target ? TargetPathValue(in, frame, path.path, holder)
                               : WalkNames(in, frame, path.names, holder);
        if (has) SetMemberValue(in, holder, path.last, value);
        return;
    }
    for (auto scope = frame.withs.rbegin(); scope != frame.withs.rend(); ++scope) {
        bool has = false;
        GetMemberValue(in, scope->object, name, &has);
        if (has) {
            SetMemberValue(in, scope->object, name, value);
            return;
        }
    }
    for (Object* s = frame.locals; s; s = s->scopeParent) {
        auto found = s->members.find(name);
        if (found != s->members.end()) {
            found->second = value;
            return;
        }
    }
    Instance* clip = ScopeClip(frame);
    if (clip) SetMemberValue(in, ClipRef(*clip), name, value);
}

void DefineLocalValue(Interpreter& in, CallFrame& frame, const std::string& name,
                      const Value& value) {
    if (frame.locals) {
        frame.locals->members[name] = value;
        return;
    }
    SetVariableValue(in, frame, name, value);
}

bool DeleteVariable(Interpreter& in, CallFrame& frame, const std::string& name) {
    for (Object* s = frame.locals; s; s = s->scopeParent)
        if (s->members.erase(name) > 0) return true;
    Instance* clip = ScopeClip(frame);
    if (clip && clip->variables && clip->variables->members.erase(name) > 0) return true;
    return in.player.global->members.erase(name) > 0;
}

// Names as the original lists them for for-in: an object's own, in the
// order made, then those of its prototypes not already listed; the loop
// takes them from the end, so the newest comes first.
std::vector<std::string> MemberNames(Interpreter& in, const Value& object) {
    std::vector<std::string> names;
    Object* holder = nullptr;
    Object* chain = nullptr;
    if (object.type == ValueType::Object) {
        holder = object.object;
        chain = holder->proto;
    }
    if (object.type == ValueType::Clip) {
        Instance* clip = ClipOf(in.player, object);
        if (!clip) return names;
        holder = clip->variables.get();
        chain = ClipPrototype(in.player, *clip);
        for (auto& [depth, child] : clip->children)
            if (child->kind != InstanceKind::Shape) names.push_back(child->name);
    }
    if (!holder) return names;
    std::vector<const Object*> seen;
    auto listed = [&](const std::string& name) {
        for (const Object* o : seen)
            if (o->members.count(name)) return true;
        return false;
    };
    int hops = 0;
    for (Object* o = holder; o && hops < kMaxProtoChain; o = o == holder ? chain : o->proto, ++hops) {
        for (const Property& p : o->members)
            if (!(p.flags & kDontEnum) && !listed(p.first)) names.push_back(p.first);
        seen.push_back(o);
    }
    return names;
}

}  // namespace kelpo::player
