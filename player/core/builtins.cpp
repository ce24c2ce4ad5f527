// The built-in objects' shared helpers (arguments, methods, constructors,
// boxed primitives) and InstallBuiltins, which makes _global and the
// prototypes and calls each group's installer. Object and the movie clip
// methods that move timelines live here; arrays, strings, Math and
// numbers, the global functions, timers, errors, clip geometry, Key,
// Mouse and Date have their own files.
#include <cmath>

#include "player/core/action_operators.h"
#include "player/core/builtins.h"
#include "player/core/clip_classes.h"
#include "player/core/display_list.h"
#include "player/core/targets.h"

namespace kelpo::player {

// A missing argument reads as undefined, so callers may ask for any index without checking the
// vector's size.
Value Arg(std::vector<Value>& args, size_t i) { return i < args.size() ? args[i] : Undefined(); }

double NumberArg(Interpreter& in, std::vector<Value>& args, size_t i) {
    return NumberOf(in, Arg(args, i));
}

std::string TextArg(Interpreter& in, std::vector<Value>& args, size_t i) {
    return TextOf(in, Arg(args, i));
}

bool Given(const std::vector<Value>& args, size_t i) {
    return i < args.size() && args[i].type != ValueType::Undefined;
}

int32_t IntArg(Interpreter& in, std::vector<Value>& args, size_t i) {
    return ToInt32(NumberArg(in, args, i));
}

// Insert overwrites a member that already exists, and ORing kDontEnum in keeps any flags it
// already had (such as kDontDelete). A null holder is ignored.
void Hidden(Object* holder, const char* name, const Value& value) {
    if (!holder) return;
    Property& property = holder->members.Insert(name);
    property.second = value;
    property.flags |= kDontEnum;
}

// The function's proto is functionPrototype, so that prototype has to exist before any Method
// call; InstallBuiltins creates it first. Returns null when NewObject fails or the holder is null.
Object* Method(Player& player, Object* holder, const char* name, NativeFunction native) {
    Object* fn = NewObject(player);
    if (!fn || !holder) return nullptr;
    fn->className = "Function";
    fn->native = native;
    fn->proto = player.functionPrototype;
    Hidden(holder, name, ObjectValue(fn));
    return fn;
}

// With a null prototype, this adds only a plain method. Otherwise the function and the prototype
// point at each other through `prototype` and `constructor`.
Object* Constructor(Player& player, Object* global, const char* name, NativeFunction native,
                    Object* prototype) {
    Object* fn = Method(player, global, name, native);
    if (!fn || !prototype) return fn;
    Hidden(fn, "prototype", ObjectValue(prototype));
    // Find cannot miss here: Hidden has just inserted `prototype` on a non-null fn. The prototype
    // link is made undeletable, but it can still be enumerated? No: Hidden made it hidden, and
    // this adds only kDontDelete.
    fn->members.Find("prototype")->flags |= kDontDelete;
    Hidden(prototype, "constructor", ObjectValue(fn));
    return fn;
}

namespace {

// The member that holds a box's primitive: a name no script can write, as
// movie strings end at a zero byte.
const std::string kPrimitiveName("\0primitive", 10);

}  // namespace

// `box` is not checked for null. The flags keep scripts from seeing, deleting or overwriting the
// boxed value.
void SetPrimitive(Object* box, const Value& value) {
    Property& property = box->members.Insert(kPrimitiveName);
    property.second = value;
    property.flags |= kDontEnum | kDontDelete | kReadOnly;
}

// A bare primitive of the asked type is its own primitive. For example, the number 5 asked as
// Number gives 5. A String box asked as Number gives false, and so does a plain object with no
// primitive member.
bool PrimitiveOf(const Value& value, ValueType type, Value& primitive) {
    if (value.type == type) {
        primitive = value;
        return true;
    }
    if (value.type != ValueType::Object) return false;
    const Property* found = value.object->members.Find(kPrimitiveName);
    if (!found || found->second.type != type) return false;
    primitive = found->second;
    return true;
}

namespace {

int Version(Interpreter& in) { return in.player.version; }

// Object(value): an object is itself, a string, number or boolean is boxed
// by its class; nothing (or undefined or null) makes a new object, which
// called as a function has no prototype at all.
Value MakeObject(Interpreter& in, const Value&, std::vector<Value>& args) {
    Value given = Arg(args, 0);
    switch (given.type) {
        case ValueType::Object:
        case ValueType::Clip: return given;
        case ValueType::String:
        case ValueType::Number:
        case ValueType::Boolean: {
            // The box class is looked up on _global at call time, so a script that replaces
            // String, Number or Boolean changes what Object(value) returns.
            const char* box = given.type == ValueType::String   ? "String"
                              : given.type == ValueType::Number ? "Number"
                                                                : "Boolean";
            std::vector<Value> inner = {given};
            return Construct(in, GetMemberValue(in, ObjectValue(in.player.global), box), inner);
        }
        default: break;
    }
    Object* o = NewObject(in.player);
    // `in.constructing` tells `new Object()` apart from `Object()`. Only the first form links the
    // new object to Object.prototype.
    if (o && in.constructing) o->proto = in.player.objectPrototype;
    return ObjectValue(o);
}

Instance* SelfClip(Interpreter& in, const Value& self) { return ClipOf(in.player, self); }

// Text and objects (converted to text) go to FrameOfText. Any other value is converted to a number
// using the movie's version rules. A negative result means no frame was found.
int FrameArg(Interpreter& in, Instance& clip, std::vector<Value>& args) {
    Value v = Arg(args, 0);
    if (v.type == ValueType::String) return FrameOfText(clip, v.text);
    if (v.type == ValueType::Object) return FrameOfText(clip, TextArg(in, args, 0));
    return FrameOfNumber(ToNumber(v, Version(in)));
}

void ClipGoto(Interpreter& in, const Value& self, std::vector<Value>& args, bool play) {
    Instance* clip = SelfClip(in, self);
    if (!clip) return;
    int frame = FrameArg(in, *clip, args);
    // An unresolved frame leaves the clip where it was, and its playing state is unchanged.
    if (frame < 0) return;
    // The steps the jump took are added to the interpreter's count. `playing` is set after the
    // jump, so it overrides any change made during it.
    in.steps += GotoFrameOf(in.player, *clip, frame);
    clip->playing = play;
}

Value ClipGotoAndPlay(Interpreter& in, const Value& self, std::vector<Value>& args) {
    ClipGoto(in, self, args, true);
    return Undefined();
}

Value ClipGotoAndStop(Interpreter& in, const Value& self, std::vector<Value>& args) {
    ClipGoto(in, self, args, false);
    return Undefined();
}

Value ClipPlay(Interpreter& in, const Value& self, std::vector<Value>&) {
    if (Instance* clip = SelfClip(in, self)) clip->playing = true;
    return Undefined();
}

Value ClipStop(Interpreter& in, const Value& self, std::vector<Value>&) {
    if (Instance* clip = SelfClip(in, self)) clip->playing = false;
    return Undefined();
}

// nextFrame and prevFrame always leave the clip stopped. frame ± 1 is passed on as is, and range
// handling is left to GotoFrameOf.
Value ClipNextFrame(Interpreter& in, const Value& self, std::vector<Value>&) {
    if (Instance* clip = SelfClip(in, self)) {
        in.steps += GotoFrameOf(in.player, *clip, clip->frame + 1);
        clip->playing = false;
    }
    return Undefined();
}

Value ClipPrevFrame(Interpreter& in, const Value& self, std::vector<Value>&) {
    if (Instance* clip = SelfClip(in, self)) {
        in.steps += GotoFrameOf(in.player, *clip, clip->frame - 1);
        clip->playing = false;
    }
    return Undefined();
}

// Both getBytesLoaded and getBytesTotal report the size of the whole movie, so a clip always reads
// as fully loaded. The result is 0 when `self` is no clip or the clip has no movie bytes.
Value ClipBytes(Interpreter& in, const Value& self, std::vector<Value>&) {
    Instance* clip = SelfClip(in, self);
    return Number(clip && clip->movie && clip->movie->bytes
                      ? static_cast<double>(clip->movie->bytes->size())
                      : 0);
}

}  // namespace

// The prototypes are created before any installer because Method needs functionPrototype.
// AsBroadcaster is installed before Key and Mouse, which copy its methods from _global.
// InstallClipClasses comes last because it looks up _global.Object and Button's prototype.
void InstallBuiltins(Player& player) {
    player.global = NewObject(player);
    player.objectPrototype = NewObject(player);
    player.arrayPrototype = NewObject(player);
    player.functionPrototype = NewObject(player);
    player.stringPrototype = NewObject(player);
    player.clipPrototype = NewObject(player);
    Object* global = player.global;
    // NewObject may return null, so each prototype is checked before it is chained to
    // Object.prototype.
    if (player.stringPrototype) player.stringPrototype->proto = player.objectPrototype;
    if (player.clipPrototype) player.clipPrototype->proto = player.objectPrototype;

    Constructor(player, global, "Object", MakeObject, player.objectPrototype);
    InstallArrayMethods(player, global);
    InstallStringMethods(player, global);
    InstallMathAndNumbers(player, global);
    InstallGlobalFunctions(player, global);
    InstallTimers(player, global);
    InstallErrors(player, global);

    Object* clip = player.clipPrototype;
    Method(player, clip, "gotoAndPlay", ClipGotoAndPlay);
    Method(player, clip, "gotoAndStop", ClipGotoAndStop);
    Method(player, clip, "play", ClipPlay);
    Method(player, clip, "stop", ClipStop);
    Method(player, clip, "nextFrame", ClipNextFrame);
    Method(player, clip, "prevFrame", ClipPrevFrame);
    Method(player, clip, "getBytesLoaded", ClipBytes);
    Method(player, clip, "getBytesTotal", ClipBytes);
    InstallClipMethods(player, clip);
    InstallAsBroadcaster(player, global);
    InstallKeyAndMouse(player, global);
    InstallDate(player, global);
    InstallObjectMethods(player, global);
    InstallGlobalClasses(player, global);
    InstallClipClasses(player, global);
}

}  // namespace kelpo::player
