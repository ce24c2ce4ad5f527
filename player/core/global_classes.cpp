// The names of the player's classes and singleton objects in _global, with
// the versions that see them. A class the player core does not implement
// yet is still a function with a prototype (`new Camera()` makes a plain
// object), so scripts that test for it or extend it find what they expect.
// Runs after the groups that implement classes: a name already defined only
// gets its version flags.
#include "player/core/builtins.h"

namespace kelpo::player {

namespace {

enum class GlobalKind { Class, Object };

struct GlobalName {
    const char* path;  // dotted: "flash.geom.Point" lives in the package objects
    GlobalKind kind;
    uint16_t flags;           // version flags of the name itself
    uint16_t prototypeFlags;  // version flags of a class's `prototype`
};

constexpr uint16_t k6 = kVersion6Up, k7 = kVersion7Up, k8 = kVersion8Up;

constexpr GlobalName kGlobalNames[] = {
    {"Accessibility", GlobalKind::Object, 0, 0},
    {"AsBroadcaster", GlobalKind::Class, 0, k6},
    {"Button", GlobalKind::Class, 0, 0},
    {"Camera", GlobalKind::Class, 0, 0},
    {"Color", GlobalKind::Class, 0, 0},
    {"ContextMenu", GlobalKind::Class, 0, 0},
    {"ContextMenuItem", GlobalKind::Class, 0, 0},
    {"Function", GlobalKind::Class, k6, 0},
    {"LoadVars", GlobalKind::Class, 0, 0},
    {"LocalConnection", GlobalKind::Class, 0, 0},
    {"Microphone", GlobalKind::Class, 0, 0},
    {"MovieClip", GlobalKind::Class, 0, 0},
    {"MovieClipLoader", GlobalKind::Class, 0, 0},
    {"NetConnection", GlobalKind::Class, 0, 0},
    {"NetStream", GlobalKind::Class, 0, 0},
    {"PrintJob", GlobalKind::Class, 0, 0},
    {"Selection", GlobalKind::Object, 0, 0},
    {"SharedObject", GlobalKind::Class, 0, 0},
    {"Sound", GlobalKind::Class, 0, 0},
    {"Stage", GlobalKind::Object, 0, 0},
    {"System", GlobalKind::Object, 0, 0},
    {"System.capabilities", GlobalKind::Object, 0, 0},
    {"System.IME", GlobalKind::Object, 0, 0},
    {"System.security", GlobalKind::Object, 0, 0},
    {"TextField", GlobalKind::Class, 0, k6},
    {"TextField.StyleSheet", GlobalKind::Class, k7, 0},
    {"TextFormat", GlobalKind::Class, 0, 0},
    {"TextSnapshot", GlobalKind::Class, 0, 0},
    {"Video", GlobalKind::Class, 0, 0},
    {"XML", GlobalKind::Class, 0, 0},
    {"XMLNode", GlobalKind::Class, 0, 0},
    {"XMLSocket", GlobalKind::Class, 0, 0},
    {"flash", GlobalKind::Object, k8, 0},
    {"flash.display", GlobalKind::Object, 0, 0},
    {"flash.display.BitmapData", GlobalKind::Class, 0, 0},
    {"flash.external", GlobalKind::Object, 0, 0},
    {"flash.external.ExternalInterface", GlobalKind::Class, 0, 0},
    {"flash.filters", GlobalKind::Object, 0, 0},
    {"flash.filters.BevelFilter", GlobalKind::Class, 0, 0},
    {"flash.filters.BitmapFilter", GlobalKind::Class, 0, 0},
    {"flash.filters.BlurFilter", GlobalKind::Class, 0, 0},
    {"flash.filters.ColorMatrixFilter", GlobalKind::Class, 0, 0},
    {"flash.filters.ConvolutionFilter", GlobalKind::Class, 0, 0},
    {"flash.filters.DisplacementMapFilter", GlobalKind::Class, 0, 0},
    {"flash.filters.DropShadowFilter", GlobalKind::Class, 0, 0},
    {"flash.filters.GlowFilter", GlobalKind::Class, 0, 0},
    {"flash.filters.GradientBevelFilter", GlobalKind::Class, 0, 0},
    {"flash.filters.GradientGlowFilter", GlobalKind::Class, 0, 0},
    {"flash.geom", GlobalKind::Object, 0, 0},
    {"flash.geom.ColorTransform", GlobalKind::Class, 0, 0},
    {"flash.geom.Matrix", GlobalKind::Class, 0, 0},
    {"flash.geom.Point", GlobalKind::Class, 0, 0},
    {"flash.geom.Rectangle", GlobalKind::Class, 0, 0},
    {"flash.geom.Transform", GlobalKind::Class, 0, 0},
    {"flash.net", GlobalKind::Object, 0, 0},
    {"flash.net.FileReference", GlobalKind::Class, 0, 0},
    {"flash.net.FileReferenceList", GlobalKind::Class, 0, 0},
    {"flash.text", GlobalKind::Object, 0, 0},
    {"flash.text.TextRenderer", GlobalKind::Class, 0, 0},
};

// A class not implemented yet: `new` gives the object it was handed.
Value PlainConstructor(Interpreter&, const Value&, std::vector<Value>&) { return Undefined(); }

// The prototype a class that the core knows by another name already has.
Object* KnownPrototype(Player& player, const std::string& path) {
    if (path == "MovieClip") return player.clipPrototype;
    if (path == "Function") return player.functionPrototype;
    return nullptr;
}

// The object at a dotted path from `global`, or null.
Object* ObjectAt(Object* global, const std::string& path) {
    Object* at = global;
    for (size_t from = 0; at && from <= path.size();) {
        size_t dot = path.find('.', from);
        if (dot == std::string::npos) dot = path.size();
        const Property* p = at->members.Find(path.substr(from, dot - from));
        at = p && p->second.type == ValueType::Object ? p->second.object : nullptr;
        from = dot + 1;
    }
    return at;
}

// The broadcasting objects among them share AsBroadcaster's methods.
void MakeBroadcasters(Player& player, Object* global) {
    for (const char* path : {"Stage", "System.IME"}) {
        Object* o = ObjectAt(global, path);
        if (o && !o->members.Find("_listeners")) MakeBroadcaster(player, o);
    }
    if (Object* loader = ObjectAt(global, "MovieClipLoader.prototype"))
        if (!loader->members.Find("addListener")) AddBroadcasterMethods(player, loader);
}

}  // namespace

void InstallGlobalClasses(Player& player, Object* global) {
    for (const GlobalName& entry : kGlobalNames) {
        // The package objects come before their members in the table.
        std::string path = entry.path, name;
        Object* holder = global;
        for (size_t from = 0; holder;) {
            size_t dot = path.find('.', from);
            name = path.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
            if (dot == std::string::npos) break;
            const Property* inner = holder->members.Find(name);
            holder =
                inner && inner->second.type == ValueType::Object ? inner->second.object : nullptr;
            from = dot + 1;
        }
        if (!holder) continue;
        if (!holder->members.Find(name)) {
            if (entry.kind == GlobalKind::Object) {
                Object* object = NewObject(player);
                if (!object) continue;
                object->proto = player.objectPrototype;
                Hidden(holder, name.c_str(), ObjectValue(object));
            } else {
                Object* prototype = KnownPrototype(player, path);
                if (!prototype && (prototype = NewObject(player)))
                    prototype->proto = player.objectPrototype;
                Constructor(player, holder, name.c_str(), PlainConstructor, prototype);
            }
        }
        Property* defined = holder->members.Find(name);
        if (!defined) continue;
        defined->flags |= entry.flags;
        if (entry.prototypeFlags && defined->second.type == ValueType::Object)
            if (Property* prototype = defined->second.object->members.Find("prototype"))
                prototype->flags |= entry.prototypeFlags;
    }
    MakeBroadcasters(player, global);
}

}  // namespace kelpo::player
