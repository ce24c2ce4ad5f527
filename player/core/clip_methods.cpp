// Movie clip methods about geometry and depths: hitTest against a point or
// another clip (by bounds), getBounds, localToGlobal and globalToLocal,
// getDepth, swapDepths, getInstanceAtDepth, getNextHighestDepth, and
// making and removing clips (createEmptyMovieClip, attachMovie,
// duplicateMovieClip, removeMovieClip). Points are pixels; the core keeps
// twips (20 to a pixel).
#include <cmath>

#include "player/core/action_operators.h"
#include "player/core/builtins.h"
#include "player/core/clip_classes.h"
#include "player/core/display_list.h"
#include "player/core/geometry.h"
#include "player/core/properties.h"
#include "player/core/targets.h"

namespace kelpo::player {

namespace {

constexpr double kTwips = 20;

Instance* SelfClip(Interpreter& in, const Value& self) { return ClipOf(in.player, self); }

// A clip named by a clip reference or a target path (from the clip, else
// from its parent, so a sibling's name will do).
Instance* ClipArg(Interpreter& in, Instance& base, std::vector<Value>& args, size_t i) {
    Value v = Arg(args, i);
    if (v.type == ValueType::Clip) return ClipOf(in.player, v);
    if (v.type != ValueType::String) return nullptr;
    Instance* found = ResolveTarget(in.player, &base, v.text);
    if (!found && base.parent) found = ResolveTarget(in.player, base.parent, v.text);
    return found;
}

Bounds StageBounds(const Instance& clip) {
    return TransformBounds(WorldMatrix(clip), LocalBounds(clip));
}

bool Inside(const Bounds& b, double x, double y) {
    return !b.empty && x >= b.xMin && x <= b.xMax && y >= b.yMin && y <= b.yMax;
}

// hitTest(x, y[, shapeFlag]) in stage pixels, or hitTest(target): by bounds.
Value ClipHitTest(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Instance* clip = SelfClip(in, self);
    if (!clip) return Bool(false);
    Bounds mine = StageBounds(*clip);
    if (args.size() >= 2) {
        double x = NumberArg(in, args, 0), y = NumberArg(in, args, 1);
        return Bool(std::isfinite(x) && std::isfinite(y) && Inside(mine, x * kTwips, y * kTwips));
    }
    Instance* other = ClipArg(in, *clip, args, 0);
    if (!other || mine.empty) return Bool(false);
    Bounds theirs = StageBounds(*other);
    return Bool(!theirs.empty && mine.xMin <= theirs.xMax && theirs.xMin <= mine.xMax &&
                mine.yMin <= theirs.yMax && theirs.yMin <= mine.yMax);
}

// getBounds([target]): {xMin, xMax, yMin, yMax} in the target's space (the
// clip's own without one).
Value ClipGetBounds(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Instance* clip = SelfClip(in, self);
    Object* out = NewObject(in.player);
    if (!clip || !out) return ObjectValue(out);
    out->proto = in.player.objectPrototype;
    Instance* space = args.empty() ? clip : ClipArg(in, *clip, args, 0);
    Matrix toSpace;
    if (!space) space = clip;
    Bounds b;
    if (Invert(WorldMatrix(*space), toSpace))
        b = TransformBounds(Multiply(toSpace, WorldMatrix(*clip)), LocalBounds(*clip));
    // An empty clip reports this far-away box.
    const double kNowhere = 6710886.4;
    out->members["xMin"] = Number(b.empty ? kNowhere : b.xMin / kTwips);
    out->members["xMax"] = Number(b.empty ? kNowhere : b.xMax / kTwips);
    out->members["yMin"] = Number(b.empty ? kNowhere : b.yMin / kTwips);
    out->members["yMax"] = Number(b.empty ? kNowhere : b.yMax / kTwips);
    return ObjectValue(out);
}

// localToGlobal(point) and globalToLocal(point) change the point's x and y in place.
void MapPoint(Interpreter& in, const Value& self, std::vector<Value>& args, bool toStage) {
    Instance* clip = SelfClip(in, self);
    Value point = Arg(args, 0);
    if (!clip || point.type != ValueType::Object) return;
    Matrix m = WorldMatrix(*clip);
    if (!toStage && !Invert(WorldMatrix(*clip), m)) return;
    double x = ToNumber(GetMemberValue(in, point, "x"), 7);
    double y = ToNumber(GetMemberValue(in, point, "y"), 7);
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    Point mapped = Transform(m, Point{x * kTwips, y * kTwips});
    point.object->members["x"] = Number(mapped.x / kTwips);
    point.object->members["y"] = Number(mapped.y / kTwips);
}

Value ClipLocalToGlobal(Interpreter& in, const Value& self, std::vector<Value>& args) {
    MapPoint(in, self, args, true);
    return Undefined();
}

Value ClipGlobalToLocal(Interpreter& in, const Value& self, std::vector<Value>& args) {
    MapPoint(in, self, args, false);
    return Undefined();
}

Value ClipGetDepth(Interpreter& in, const Value& self, std::vector<Value>&) {
    Instance* clip = SelfClip(in, self);
    return clip ? Number(ScriptDepth(*clip)) : Undefined();
}

// swapDepths(depth) or swapDepths(sibling).
Value ClipSwapDepths(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Instance* clip = SelfClip(in, self);
    if (!clip || !clip->parent || args.empty() || args[0].type == ValueType::Undefined)
        return Undefined();
    Value v = args[0];
    if (v.type == ValueType::Clip || v.type == ValueType::String) {
        Instance* other = ClipArg(in, *clip, args, 0);
        if (other && other->parent == clip->parent) {
            SwapDepths(in.player, *clip, other->depth);
            return Undefined();
        }
        if (v.type == ValueType::Clip) return Undefined();
    }
    // A number wraps to 32 bits (NaN is 0); depths outside the script range are refused.
    int32_t depth = ToInt32(NumberArg(in, args, 0));
    if (depth >= -kDepthOffset && depth <= kHighestSwapDepth)
        SwapDepths(in.player, *clip, InternalDepth(depth));
    return Undefined();
}

// getInstanceAtDepth(depth).
Value ClipGetInstanceAtDepth(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Instance* clip = SelfClip(in, self);
    double depth = NumberArg(in, args, 0);
    if (!clip || !std::isfinite(depth)) return Undefined();
    auto found = clip->children.find(InternalDepth(depth));
    return found == clip->children.end() ? Undefined() : InstanceValue(*found->second);
}

// getNextHighestDepth(): one above the highest depth in use, at least 0.
Value ClipGetNextHighestDepth(Interpreter& in, const Value& self, std::vector<Value>&) {
    Instance* clip = SelfClip(in, self);
    if (!clip) return Undefined();
    if (clip->children.empty()) return Number(0);
    int highest = clip->children.rbegin()->first - kDepthOffset;
    return Number(highest < 0 ? 0 : static_cast<double>(highest) + 1);
}

// duplicateMovieClip(name, depth[, initObject]): the copy takes the
// placement, not the variables; it is constructed with the init object.
Value ClipDuplicate(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Instance* clip = SelfClip(in, self);
    if (!clip || args.size() < 2) return Undefined();
    std::string name = TextArg(in, args, 0);  // converted before the depth
    double depth = NumberArg(in, args, 1);
    if (!std::isfinite(depth)) return Undefined();
    Instance* copy = DuplicateClip(in.player, *clip, name, InternalDepth(depth));
    if (!copy) return Undefined();
    ConstructClip(in, *copy, Arg(args, 2));
    return ClipReference(*copy);
}

// removeMovieClip(): only what removeMovieClip may remove (ScriptMayRemove).
Value ClipRemove(Interpreter& in, const Value& self, std::vector<Value>&) {
    Instance* clip = SelfClip(in, self);
    if (clip && ScriptMayRemove(*clip)) RemoveInstance(in.player, *clip);
    return Undefined();
}

// createEmptyMovieClip(name, depth).
Value ClipCreateEmptyMovieClip(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Instance* clip = SelfClip(in, self);
    if (!clip || args.size() < 2) return Undefined();
    std::string name = TextArg(in, args, 0);
    double depth = NumberArg(in, args, 1);
    if (!std::isfinite(depth)) return Undefined();
    Instance* made = MakeEmptyClip(in.player, *clip, name, InternalDepth(depth));
    if (!made) return Undefined();
    ConstructClip(in, *made);
    return ClipReference(*made);
}

// attachMovie(exportName, newName, depth[, initObject]).
Value ClipAttachMovie(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Instance* clip = SelfClip(in, self);
    if (!clip || !clip->movie) return Undefined();
    // Arguments convert in their order.
    std::string wanted = TextArg(in, args, 0);
    std::string name = TextArg(in, args, 1);
    double depth = NumberArg(in, args, 2);
    if (!std::isfinite(depth)) return Undefined();
    const auto& exports = clip->movie->exports;
    auto found = exports.find(wanted);
    if (found == exports.end())
        for (found = exports.begin(); found != exports.end(); ++found)
            if (SameName(found->first, wanted, false)) break;
    if (found == exports.end()) return Undefined();
    auto frame = clip->movie->exportFrames.find(found->first);
    if (frame != clip->movie->exportFrames.end() && frame->second > LevelRoot(*clip)->furthestFrame)
        return Undefined();
    Instance* made =
        AttachClip(in.player, *clip, found->second, name, InternalDepth(depth));
    if (!made) return Undefined();
    ConstructClip(in, *made, Arg(args, 3));
    return ClipReference(*made);
}

}  // namespace

void InstallClipMethods(Player& player, Object* clip) {
    Method(player, clip, "hitTest", ClipHitTest);
    Method(player, clip, "getBounds", ClipGetBounds);
    Method(player, clip, "localToGlobal", ClipLocalToGlobal);
    Method(player, clip, "globalToLocal", ClipGlobalToLocal);
    Method(player, clip, "getDepth", ClipGetDepth);
    Method(player, clip, "swapDepths", ClipSwapDepths);
    Method(player, clip, "attachMovie", ClipAttachMovie);
    Method(player, clip, "duplicateMovieClip", ClipDuplicate);
    Method(player, clip, "removeMovieClip", ClipRemove);
    Method(player, clip, "getInstanceAtDepth", ClipGetInstanceAtDepth);
    Method(player, clip, "getNextHighestDepth", ClipGetNextHighestDepth);
    Method(player, clip, "createEmptyMovieClip", ClipCreateEmptyMovieClip);
}

}  // namespace kelpo::player
