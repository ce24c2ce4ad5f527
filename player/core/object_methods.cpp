// Object.prototype (own properties, virtual properties made by
// addProperty, watchers), Function.prototype (call and apply) and the
// global ASSetPropFlags that sets property attributes.
#include <cmath>

#include "player/core/action_operators.h"
#include "player/core/builtins.h"

namespace kelpo::player {

namespace {

Object* ObjectOf(const Value& v) { return v.type == ValueType::Object ? v.object : nullptr; }

bool IsFunction(const Value& v) {
    return v.type == ValueType::Object && (v.object->function || v.object->native);
}

// The object holding a value's members: a clip's are its variables.
Object* HolderOf(Interpreter& in, const Value& v) {
    if (v.type == ValueType::Object) return v.object;
    if (v.type == ValueType::Clip)
        if (Instance* clip = ClipOf(in.player, v)) return clip->variables.get();
    return nullptr;
}

Value ObjectToString(Interpreter&, const Value& self, std::vector<Value>&) {
    return String(IsFunction(self) ? "[type Function]" : "[object Object]");
}

Value ObjectValueOf(Interpreter&, const Value& self, std::vector<Value>&) { return self; }

Value HasOwnProperty(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Object* o = HolderOf(in, self);
    if (!o || args.empty()) return Bool(false);
    std::string name = TextArg(in, args, 0);
    if (o->isArray && SameName(name, "length", in.player.caseSensitive)) return Bool(true);
    // Every object with a prototype holds it as its own __proto__.
    if (SameName(name, "__proto__", in.player.caseSensitive) && o->proto && !o->members.count(name))
        return Bool(true);
    return Bool(o->members.Find(name) != nullptr);
}

Value IsPropertyEnumerable(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Object* o = HolderOf(in, self);
    if (!o || args.empty()) return Bool(false);
    std::string name = TextArg(in, args, 0);
    const Property* p = o->members.Find(name);
    return Bool(p && !(p->flags & kDontEnum));
}

Value IsPrototypeOf(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Object* prototype = HolderOf(in, self);
    Object* o = HolderOf(in, Arg(args, 0));  // a clip's prototype is its variables'
    if (!prototype || !o) return Bool(false);
    int hops = 0;
    for (Object* p = o->proto; p && hops < 256; p = p->proto, ++hops)
        if (p == prototype) return Bool(true);
    return Bool(false);
}

// addProperty(name, getter, setter): a property read and written through
// functions; a null setter makes it read-only.
Value AddProperty(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Object* o = HolderOf(in, self);
    if (!o || args.size() < 2) return Bool(false);
    std::string name = TextArg(in, args, 0);
    Value getter = Arg(args, 1), setter = Arg(args, 2);
    if (name.empty() || !IsFunction(getter)) return Bool(false);
    if (!IsFunction(setter) && setter.type != ValueType::Null) return Bool(false);
    // A property made virtual keeps its value as the plain one; a watcher of
    // the name hears of it, as of a set to undefined.
    bool existed = o->members.Find(name) != nullptr;
    Value plain = o->watchers.empty() ? Undefined()
                                      : WatchedValue(in, o, self, name, Undefined());
    Property& p = o->members.Insert(name);
    if (!existed || !o->watchers.empty()) p.second = plain;
    p.getter = getter.object;
    p.setter = IsFunction(setter) ? setter.object : nullptr;
    return Bool(true);
}

Value Watch(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Object* o = HolderOf(in, self);
    if (!o || args.size() < 2 || !IsFunction(args[1])) return Bool(false);
    std::string name = TextArg(in, args, 0);
    for (Watcher& w : o->watchers) {
        if (SameName(w.name, name, in.player.caseSensitive)) {
            w.callback = args[1];
            w.userData = Arg(args, 2);
            return Bool(true);
        }
    }
    if (o->watchers.size() >= 1024) return Bool(false);
    o->watchers.push_back(Watcher{name, args[1], Arg(args, 2)});
    return Bool(true);
}

Value Unwatch(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Object* o = HolderOf(in, self);
    if (!o || args.empty()) return Bool(false);
    std::string name = TextArg(in, args, 0);
    for (size_t i = 0; i < o->watchers.size(); ++i) {
        if (SameName(o->watchers[i].name, name, in.player.caseSensitive)) {
            o->watchers.erase(o->watchers.begin() + static_cast<long>(i));
            return Bool(true);
        }
    }
    return Bool(false);
}

// Function(value) gives the value back; Function() called as a function
// makes an object without a prototype, and `new Function()` the new object.
Value MakeFunction(Interpreter& in, const Value& self, std::vector<Value>& args) {
    if (!args.empty()) return args[0];
    if (in.constructing) return self;
    return ObjectValue(NewObject(in.player));
}

// The `this` of call and apply: no object means _global.
Value ThisArgument(Interpreter& in, std::vector<Value>& args) {
    Value thisValue = Arg(args, 0);
    if (thisValue.type == ValueType::Undefined || thisValue.type == ValueType::Null)
        return ObjectValue(in.player.global);
    return thisValue;
}

// call(thisObject, arguments...) and apply(thisObject, argumentList).
Value FunctionCall(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Value thisValue = ThisArgument(in, args);
    std::vector<Value> rest;
    if (args.size() > 1) rest.assign(args.begin() + 1, args.end());
    return CallFunctionValue(in, self, thisValue, rest);
}

// Any object with a length serves as the argument list.
Value FunctionApply(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Value thisValue = ThisArgument(in, args);
    std::vector<Value> rest;
    Value list = Arg(args, 1);
    if (list.type == ValueType::Object) {
        double length = NumberOf(in, GetMemberValue(in, list, "length"));
        size_t count = length > 0 ? static_cast<size_t>(std::fmin(length, 65535)) : 0;
        for (size_t i = 0; i < count && !in.aborted; ++i)
            rest.push_back(GetMemberValue(in, list, std::to_string(i)));
    }
    return CallFunctionValue(in, self, thisValue, rest);
}

// ASSetPropFlags(object, names, set, clear): names is a comma list, an
// array of names, or null for every property.
Value SetPropFlags(Interpreter& in, const Value&, std::vector<Value>& args) {
    Object* o = HolderOf(in, Arg(args, 0));
    if (!o) return Undefined();
    double setNumber = NumberArg(in, args, 2), clearNumber = NumberArg(in, args, 3);
    auto bits = [](double n) {
        return std::isfinite(n) ? static_cast<uint16_t>(static_cast<int64_t>(n) & 0xFFFF) : 0;
    };
    uint16_t set = bits(setNumber), clear = args.size() > 3 ? bits(clearNumber) : 0;
    auto apply = [&](Property& p) { p.flags = static_cast<uint16_t>((p.flags & ~clear) | set); };
    Value names = Arg(args, 1);
    if (names.type == ValueType::Null) {
        for (Property& p : o->members) apply(p);
        return Undefined();
    }
    std::vector<std::string> list;
    if (Object* array = ObjectOf(names); array && array->isArray) {
        for (const Value& v : ElementValues(array)) list.push_back(ToString(v, in.player.version));
    } else {
        std::string text = ToString(names, in.player.version);
        size_t start = 0;
        while (start <= text.size()) {
            size_t comma = text.find(',', start);
            if (comma == std::string::npos) comma = text.size();
            list.push_back(text.substr(start, comma - start));
            start = comma + 1;
        }
    }
    for (const std::string& name : list)
        if (Property* p = o->members.Find(name)) apply(*p);
    return Undefined();
}

}  // namespace

void InstallObjectMethods(Player& player, Object* global) {
    Object* object = player.objectPrototype;
    Method(player, object, "toString", ObjectToString);
    Method(player, object, "toLocaleString", ObjectToString);
    Method(player, object, "valueOf", ObjectValueOf);
    Method(player, object, "hasOwnProperty", HasOwnProperty);
    Method(player, object, "isPropertyEnumerable", IsPropertyEnumerable);
    Method(player, object, "isPrototypeOf", IsPrototypeOf);
    Method(player, object, "addProperty", AddProperty);
    Method(player, object, "watch", Watch);
    Method(player, object, "unwatch", Unwatch);
    Object* function = player.functionPrototype;
    Constructor(player, global, "Function", MakeFunction, function);
    Method(player, function, "call", FunctionCall);
    Method(player, function, "apply", FunctionApply);
    if (function) function->proto = object;
    Method(player, global, "ASSetPropFlags", SetPropFlags);
}

}  // namespace kelpo::player
