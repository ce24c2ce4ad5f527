// Drawing traversal: every level in order, each display list in depth
// order, matrices and colour transforms composed on the way down; shapes go
// to the sink as device-space paths, masks as clips around the depths they
// cover; text fields as glyph fills clipped to their box, or as lines for
// the sink to draw in a system font.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "player/core/geometry.h"
#include "player/core/player_state.h"
#include "player/core/shape_builder.h"
#include "player/core/text_layout.h"

namespace kelpo::player {

namespace {

struct Tint {
    double mult[4] = {1, 1, 1, 1};
    double add[4] = {0, 0, 0, 0};
};

// `outer` applied after `inner`.
Tint Combine(const Tint& outer, const ColorTransform& inner) {
    Tint t;
    for (int i = 0; i < 4; ++i) {
        // Inner multipliers are in 256ths and outer ones are fractions, so an inner multiplier of
        // 128 under an identity outer gives 0.5. The add term runs the inner offset through the
        // outer multiplier: an inner add of 10 under an outer multiplier of 0.5 and add of 20
        // gives 25.
        t.mult[i] = outer.mult[i] * inner.mult[i] / 256.0;
        t.add[i] = outer.mult[i] * inner.add[i] + outer.add[i];
    }
    return t;
}

// Each channel is scaled, offset, clamped to 0..255 and rounded. For example, red 200 with a
// multiplier of 0.5 and an add of 10 becomes 110.
uint32_t Apply(const Tint& t, uint32_t argb) {
    // Channels in 0xAARRGGBB order; the transform is RGBA.
    const int shifts[4] = {16, 8, 0, 24};
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        double c = ((argb >> shifts[i]) & 0xFF) * t.mult[i] + t.add[i];
        long v = std::lround(std::fmin(255, std::fmax(0, c)));
        out |= static_cast<uint32_t>(v) << shifts[i];
    }
    return out;
}

// Works on a copy and moves every end point through `m`, and the control point too on curves; the
// input segments stay in shape space.
std::vector<PathSegment> ToDevice(const Matrix& m, const std::vector<PathSegment>& segments) {
    std::vector<PathSegment> out = segments;
    for (PathSegment& s : out) {
        s.to = Transform(m, s.to);
        if (s.curve) s.control = Transform(m, s.control);
    }
    return out;
}

// The paint in device space: gradient matrices follow the shape's, colours the tint.
Paint ToDevice(const Matrix& m, const Tint& tint, const Paint& paint) {
    Paint out = paint;
    out.argb = Apply(tint, paint.argb);
    // The paint's own matrix is applied first and the shape's after it, so a gradient or picture
    // moves, scales and rotates with its shape.
    out.matrix = Multiply(m, paint.matrix);
    for (int i = 0; i < out.stopCount; ++i) out.stops[i].argb = Apply(tint, paint.stops[i].argb);
    return out;
}

using Bitmaps = decltype(MovieDefinition::bitmaps);

// Uses exact comparison, so only an untouched transform counts; any other tint makes ResolveBitmap
// copy the pixels.
bool IsIdentity(const Tint& t) {
    for (int i = 0; i < 4; ++i)
        if (t.mult[i] != 1 || t.add[i] != 0) return false;
    return true;
}

// A bitmap fill gets its movie's pixels, tinted; a missing picture paints
// the fill's grey stand-in.
void ResolveBitmap(Paint& paint, const Tint& tint, const MovieDefinition* movie) {
    if (paint.kind != PaintKind::Bitmap) return;
    // Without a movie the default iterator is never compared, because the `!movie` test below
    // short-circuits first.
    auto found = movie ? movie->bitmaps.find(paint.bitmapId) : Bitmaps::const_iterator();
    if (!movie || found == movie->bitmaps.end()) {
        paint.kind = PaintKind::Solid;  // the grey stand-in in `argb`
        return;
    }
    if (IsIdentity(tint)) {
        paint.bitmap = found->second;
        return;
    }
    // The movie's bitmap is shared, so a tint works on a fresh copy; every tinted draw pays for
    // one full copy of the pixels.
    auto tinted = std::make_shared<Bitmap>(*found->second);
    for (uint32_t& pixel : tinted->argb) pixel = Apply(tint, pixel);
    paint.bitmap = std::move(tinted);
}

// Bitmaps never count as invisible, since their pixels carry their own alpha. A gradient is
// invisible only when every stop has zero alpha, which includes a gradient with no stops.
bool Invisible(const Paint& paint) {
    if (paint.kind == PaintKind::Solid) return (paint.argb >> 24) == 0;
    if (paint.kind == PaintKind::Bitmap) return false;
    for (int i = 0; i < paint.stopCount; ++i)
        if (paint.stops[i].argb >> 24) return false;
    return true;
}

void DrawFill(const ShapePath& fill, const Matrix& m, const Tint& tint,
              const MovieDefinition* movie, RenderSink& sink) {
    Paint paint = ToDevice(m, tint, fill.paint);
    ResolveBitmap(paint, tint, movie);
    if (Invisible(paint)) return;
    std::vector<PathSegment> device = ToDevice(m, fill.segments);
    sink.fillPath(sink.user, device.data(), device.size(), paint);
}

void DrawStroke(const ShapePath& path, const Matrix& m, const Tint& tint,
                const MovieDefinition* movie, RenderSink& sink) {
    Stroke stroke;
    // A line fill travels with its stand-in colour, for sinks that stroke
    // only in colours.
    stroke.argb = Apply(tint, path.paint.argb);
    Paint fill;
    if (path.paint.kind != PaintKind::Solid) {
        fill = ToDevice(m, tint, path.paint);
        ResolveBitmap(fill, tint, movie);
        if (Invisible(fill)) return;
        // `stroke.fill` points at this local paint, so it is valid only during the strokePath call
        // below.
        stroke.fill = &fill;
    } else if ((stroke.argb >> 24) == 0) {
        return;
    }
    // The square root of the absolute determinant is the average scale factor. A matrix halving
    // both axes has a determinant of 0.25 and a scale of 0.5, so a 20-twip line draws 10 units
    // wide; the floor of 1 keeps hairlines visible.
    double scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    stroke.width = std::fmax(1.0, path.width * scale);
    stroke.startCap = path.startCap;
    stroke.endCap = path.endCap;
    stroke.join = path.join;
    stroke.miterLimit = path.miterLimit;
    std::vector<PathSegment> device = ToDevice(m, path.segments);
    sink.strokePath(sink.user, device.data(), device.size(), stroke);
}

// Style set by style set: the set's fills, then its strokes.
void DrawShape(const ShapeDefinition& shape, const Matrix& m, const Tint& tint,
               const MovieDefinition* movie, RenderSink& sink) {
    // Merges the two lists by style set, assuming each list is grouped in rising set order. Fills
    // in sets [0,0,1] and strokes in sets [0,1] draw as fill 0, fill 0, stroke 0, fill 1, stroke
    // 1. Each pass consumes at least one head, so the loop ends.
    size_t f = 0, s = 0;
    while (f < shape.fills.size() || s < shape.strokes.size()) {
        uint32_t set = f < shape.fills.size() ? shape.fills[f].styleSet : UINT32_MAX;
        if (s < shape.strokes.size()) set = std::min(set, shape.strokes[s].styleSet);
        for (; f < shape.fills.size() && shape.fills[f].styleSet == set; ++f)
            if (sink.fillPath) DrawFill(shape.fills[f], m, tint, movie, sink);
        for (; s < shape.strokes.size() && shape.strokes[s].styleSet == set; ++s)
            if (sink.strokePath) DrawStroke(shape.strokes[s], m, tint, movie, sink);
    }
}

// A closed rectangle of five segments: it starts at (x0,y0), then runs along the four sides back
// to the start.
std::vector<PathSegment> Box(double x0, double y0, double x1, double y1) {
    return {{false, true, {0, 0}, {x0, y0}},
            {false, false, {0, 0}, {x1, y0}},
            {false, false, {0, 0}, {x1, y1}},
            {false, false, {0, 0}, {x0, y1}},
            {false, false, {0, 0}, {x0, y0}}};
}

DeviceText ToDeviceText(const FieldLayout& layout, const EditTextDefinition& field, const Matrix& m,
                        const Tint& tint) {
    DeviceText text;
    double scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    for (const TextLine& line : layout.lines) {
        // Only the left end's y is kept as the baseline, so the line comes out level even under
        // rotation or skew.
        Point left = Transform(m, Point{line.left, line.baseline});
        Point right = Transform(m, Point{line.right, line.baseline});
        text.lines.push_back(TextLine{line.text, left.x, right.x, left.y});
    }
    text.font = layout.font;
    // `size` is the height in device units and `twips` the unscaled height, so the sink has both.
    text.size = field.height * scale;
    text.twips = field.height;
    text.argb = Apply(tint, field.argb);
    text.bold = layout.bold;
    text.italic = layout.italic;
    // Alignment codes above 3 fall back to Left.
    text.align = field.align <= 3 ? static_cast<TextAlign>(field.align) : TextAlign::Left;
    // The clip box is the device-space bounding box of the field's rectangle.
    Bounds box = TransformBounds(m, Bounds{double(field.xMin), double(field.yMin),
                                           double(field.xMax), double(field.yMax), false});
    text.clipLeft = box.xMin;
    text.clipTop = box.yMin;
    text.clipRight = box.xMax;
    text.clipBottom = box.yMax;
    return text;
}

// A border is a white box outlined in black; embedded glyphs are clipped
// to the box.
void DrawField(const Instance& instance, const Matrix& m, const Tint& tint, RenderSink& sink) {
    // Nothing is drawn unless the field has both a definition and a layout.
    if (!instance.editText || !instance.layout) return;
    const EditTextDefinition& field = *instance.editText;
    const FieldLayout& layout = *instance.layout;
    std::vector<PathSegment> box = Box(field.xMin, field.yMin, field.xMax, field.yMax);
    if (field.border) {
        ShapeDefinition frame;
        ShapePath fill;
        fill.segments = box;
        fill.paint.argb = 0xFFFFFFFF;
        frame.fills.push_back(fill);
        ShapePath line = fill;
        line.paint.argb = 0xFF000000;
        line.width = 1;
        frame.strokes.push_back(line);
        // No movie is passed because the frame has no bitmap fills. The black outline is 1 twip
        // wide, which the stroke's floor widens to one device unit, and both colours take the
        // field's tint.
        DrawShape(frame, m, tint, nullptr, sink);
    }
    // Device text returns here even when the sink has no drawText, so the glyph path below is
    // never used as a fallback.
    if (layout.device) {
        if (sink.drawText && !layout.lines.empty())
            sink.drawText(sink.user, ToDeviceText(layout, field, m, tint));
        return;
    }
    if (layout.glyphs.fills.empty()) return;
    // A clip is pushed only when the sink can also pop it, keeping the two calls paired; otherwise
    // the glyphs draw unclipped.
    bool clip = sink.pushClip && sink.popClip;
    if (clip) {
        std::vector<PathSegment> device = ToDevice(m, box);
        ClipPath path{device.data(), device.size()};
        sink.pushClip(sink.user, &path, 1);
    }
    DrawShape(layout.glyphs, m, tint, instance.movie.get(), sink);
    if (clip) sink.popClip(sink.user);
}

// Any state other than the two over states, Up included, selects the up records.
uint8_t ButtonStateBit(ButtonState state) {
    switch (state) {
        case ButtonState::OverUp: return kButtonOver;
        case ButtonState::OverDown: return kButtonDown;
        default: return kButtonUp;
    }
}

// Declared ahead because DrawChildren and DrawInstance call each other.
void DrawInstance(const Instance& instance, const Matrix& parent, const Tint& parentTint,
                  RenderSink& sink);

// A mask's area: the fills of its shapes (and of its children's), in device space.
void CollectMask(const Instance& instance, const Matrix& parent,
                 std::vector<std::vector<PathSegment>>& out) {
    // Only shape fills make up the mask: strokes, text and pictures add nothing, and in buttons
    // only up-state shape records count. Visibility is not checked, so a hidden mask still clips.
    Matrix m = Multiply(parent, instance.matrix);
    if (instance.kind == InstanceKind::Shape && instance.shape) {
        for (const ShapePath& fill : instance.shape->fills)
            out.push_back(ToDevice(m, fill.segments));
    } else if (instance.kind == InstanceKind::Button && instance.button && instance.movie) {
        for (const ButtonRecord& record : instance.button->records) {
            if (!(record.states & kButtonUp)) continue;
            auto found = instance.movie->characters.find(record.character);
            if (found == instance.movie->characters.end() || !found->second.shape) continue;
            Matrix rm = Multiply(m, record.matrix);
            for (const ShapePath& fill : found->second.shape->fills)
                out.push_back(ToDevice(rm, fill.segments));
        }
    }
    for (const auto& [depth, child] : instance.children) CollectMask(*child, m, out);
}

// Children in depth order. A child with a clip depth is not drawn: it masks
// the children above it up to that depth.
void DrawChildren(const Instance& instance, const Matrix& m, const Tint& tint, RenderSink& sink) {
    // For example, children at depths 1 (clip depth 3), 2, 3 and 4: depth 1 pushes a clip, depths
    // 2 and 3 draw inside it, and reaching 4 pops it. Any clips still open are popped after the
    // loop.
    std::vector<int> masks;  // clip depths of the masks in force, innermost last
    bool clips = sink.pushClip && sink.popClip;
    for (const auto& [depth, child] : instance.children) {
        while (!masks.empty() && depth > masks.back()) {
            sink.popClip(sink.user);
            masks.pop_back();
        }
        if (child->clipDepth > 0) {
            // When the sink cannot clip, the mask is dropped and the children it covers draw
            // unclipped. A clip depth not above the mask's own depth covers nothing and is
            // ignored.
            if (!clips || child->clipDepth <= depth) continue;
            std::vector<std::vector<PathSegment>> paths;
            CollectMask(*child, m, paths);
            std::vector<ClipPath> clipPaths;
            // ClipPath holds pointers into `paths`, which lives only until this iteration ends.
            for (const auto& path : paths) clipPaths.push_back(ClipPath{path.data(), path.size()});
            sink.pushClip(sink.user, clipPaths.data(), clipPaths.size());
            masks.push_back(child->clipDepth);
            continue;
        }
        DrawInstance(*child, m, tint, sink);
    }
    for (; !masks.empty(); masks.pop_back()) sink.popClip(sink.user);
}

void DrawInstance(const Instance& instance, const Matrix& parent, const Tint& parentTint,
                  RenderSink& sink) {
    // A hidden instance hides its whole subtree.
    if (!instance.visible) return;
    Matrix m = Multiply(parent, instance.matrix);
    Tint tint = Combine(parentTint, instance.color);
    switch (instance.kind) {
        case InstanceKind::Shape:
            if (instance.shape) DrawShape(*instance.shape, m, tint, instance.movie.get(), sink);
            return;
        // A button draws only its records, and never goes through DrawChildren.
        case InstanceKind::Button: {
            if (!instance.button || !instance.movie) return;
            // Records in depth order: shapes, morphs at their start, and the
            // sprites the state shows (placed as the button's children).
            uint8_t bit = ButtonStateBit(instance.buttonState);
            for (const ButtonRecord& record : instance.button->records) {
                if (!(record.states & bit)) continue;
                auto found = instance.movie->characters.find(record.character);
                if (found == instance.movie->characters.end()) continue;
                const Character& character = found->second;
                Matrix rm = Multiply(m, record.matrix);
                Tint rt = Combine(tint, record.color);
                if (character.shape) {
                    DrawShape(*character.shape, rm, rt, instance.movie.get(), sink);
                } else if (character.morph) {
                    DrawShape(MorphAt(*character.morph, 0), rm, rt, instance.movie.get(), sink);
                } else if (character.kind == CharacterKind::Sprite) {
                    // The sprite is drawn only if the child at the record's depth is the same
                    // character. It takes the button's matrix and tint, without the record's own.
                    auto child = instance.children.find(record.depth);
                    if (child != instance.children.end() &&
                        child->second->character == record.character)
                        DrawInstance(*child->second, m, tint, sink);
                }
            }
            return;
        }
        case InstanceKind::Picture:
            // Pictures take no tint. The case breaks rather than returns, so a picture's children
            // are still drawn.
            if (sink.drawImage && !instance.pixels.empty()) {
                // Picture pixels are one movie pixel (20 twips) each.
                Matrix pixelToTwips{20, 0, 0, 20, 0, 0};
                sink.drawImage(sink.user, instance.pixels.data(), instance.pictureWidth,
                               instance.pictureHeight, Multiply(m, pixelToTwips));
            }
            break;
        case InstanceKind::EditText: DrawField(instance, m, tint, sink); return;
        // Every other kind (sprites, for example) draws only its children.
        default: break;
    }
    DrawChildren(instance, m, tint, sink);
}

}  // namespace

void RenderFrame(Player* player, const Matrix& toDevice, RenderSink& sink) {
    if (!player) return;
    // Without a movie in level 0 the background is white; the alpha is then forced opaque.
    uint32_t background = 0xFFFFFF;
    auto level0 = player->levels.find(0);
    if (level0 != player->levels.end() && level0->second->movie)
        background = level0->second->movie->info.background;
    if (sink.clear) sink.clear(sink.user, 0xFF000000u | background);
    // Levels draw in the map's iteration order, each starting from the device matrix and an
    // identity tint.
    for (const auto& [number, level] : player->levels) DrawInstance(*level, toDevice, Tint(), sink);
}

}  // namespace kelpo::player
