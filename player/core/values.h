// Script values and objects. Objects live in the player's arena until the
// player is freed, so values hold plain pointers; a movie clip reference
// holds the clip's path and is resolved at each use, so a removed clip is
// simply not found.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/core/movie_data.h"
#include "player/core/property_map.h"

namespace kelpo::player {

struct Object;
struct Interpreter;

enum class ValueType : uint8_t { Undefined, Null, Boolean, Number, String, Object, Clip };

struct Value {
    ValueType type = ValueType::Undefined;
    bool boolean = false;
    double number = 0;
    std::string text;  // strings; a clip's absolute dot path
    Object* object = nullptr;
};

Value Undefined();
Value Null();
Value Bool(bool b);
Value Number(double n);
Value String(std::string s);
Value ObjectValue(Object* o);
Value ClipValue(std::string path);

// Names compare without letter case before version 7.
bool SameName(const std::string& l, const std::string& r, bool caseSensitive);

using NativeFunction = Value (*)(Interpreter& in, const Value& self, std::vector<Value>& args);

// A function written in the movie: its code and how it was declared.
struct ScriptFunction {
    ActionBlock code;
    std::vector<std::string> params;
    std::vector<uint8_t> paramRegisters;  // DefineFunction2: 0 = a named local
    int registerCount = 0;
    uint16_t flags = 0;   // DefineFunction2 preload/suppress bits
    bool second = false;  // declared by DefineFunction2
    std::shared_ptr<const std::vector<std::string>> constants;
    std::string clipPath;       // the clip the function was defined on
    Object* closure = nullptr;  // the defining call's locals, if any
};

using PropertyMap = PropertyMapOf<Value>;
using Property = PropertyOf<Value>;

// A watch on one property: the function called with (name, old value, new
// value, user data) when it is set, whose result is stored instead.
struct Watcher {
    std::string name;
    Value callback;
    Value userData;
    int nesting = 0;  // calls of it running now, one inside another
};

// What `super` stands for in a method: lookups start above `home` (the
// prototype the running method was found on) and calls keep `thisValue`.
struct SuperBinding {
    Value thisValue;
    Object* home = nullptr;
    // How many __proto__ links lead from `thisValue` to `home` (0: not on
    // its chain). The home is found again this far up at each use, so a
    // method that changes this.__proto__ reaches the new chain's constructor.
    int depth = 0;
};

// Finds a super object's home again and points its prototype above it.
void RefreshSuper(Object* super);

struct Object {
    explicit Object(bool caseSensitive) : members(caseSensitive) {}
    PropertyMap members;
    std::vector<Watcher> watchers;
    std::unique_ptr<SuperBinding> superOf;  // the objects `super` names
    std::vector<Object*> interfaces;         // prototypes: the constructors ImplementsOp named
    Object* proto = nullptr;
    Object* scopeParent = nullptr;  // activation objects: the enclosing function's
    bool isArray = false;
    int32_t arrayLength = 0;  // arrays: elements are members "0".."length-1" (array_elements.h)
    std::unique_ptr<ScriptFunction> function;
    NativeFunction native = nullptr;
    const char* className = "Object";
    double time = 0;      // Date objects: milliseconds since 1970 (UTC)
    bool marked = false;  // collector's mark
};

// Methods that walk an array's indices stop at this bound.
constexpr size_t kMaxArrayLength = 1u << 20;
// Strings made by scripts are cut at this length so doubling loops stay small.
constexpr size_t kMaxStringLength = 4u << 20;

std::string NumberToString(double n);
double StringToNumber(const std::string& text, int version);
bool ToBoolean(const Value& v, int version);
double ToNumber(const Value& v, int version);
std::string ToString(const Value& v, int version);

}  // namespace kelpo::player
