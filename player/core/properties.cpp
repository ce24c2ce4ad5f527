// Clip properties; see properties.h. Scale and rotation are read from the
// matrix and written back into it (a skewed matrix loses its skew).
#include "player/core/properties.h"

#include <cmath>

#include "player/core/display_list.h"
#include "player/core/targets.h"

namespace kelpo::player {

// The position of a name in this table is the property number that GetProperty and SetProperty
// switch on: "_x" is 0, "_rotation" 10, "_xmouse" 20 and "_ymouse" 21.
const char* const kPropertyNames[kPropertyCount] = {
    "_x",           "_y",           "_xscale",       "_yscale",       "_currentframe",
    "_totalframes", "_alpha",       "_visible",      "_width",        "_height",
    "_rotation",    "_target",      "_framesloaded", "_name",         "_droptarget",
    "_url",         "_highquality", "_focusrect",    "_soundbuftime", "_quality",
    "_xmouse",      "_ymouse",
};

namespace {

constexpr double kPi = 3.14159265358979323846;

// The length of the matrix's first column, so a pure rotation leaves it at 1: a = cos 30°, b = sin
// 30° gives 1.0.
double ScaleX(const Matrix& m) { return std::sqrt(m.a * m.a + m.b * m.b); }
double ScaleY(const Matrix& m) { return std::sqrt(m.c * m.c + m.d * m.d); }
// The angle of the x axis in degrees, from -180 to 180: a = 0, b = 1 gives 90.
double Rotation(const Matrix& m) { return std::atan2(m.b, m.a) * 180 / kPi; }

// Rebuilds the four linear entries from two scales and one angle and leaves tx and ty alone; both
// axes take the same angle, so any skew is lost. For example, sx 2, sy 1 and 90 degrees give a ≈
// 0, b = 2, c = -1, d ≈ 0.
void Compose(Matrix& m, double sx, double sy, double degrees) {
    double r = degrees * kPi / 180;
    m.a = sx * std::cos(r);
    m.b = sx * std::sin(r);
    m.c = -sy * std::sin(r);
    m.d = sy * std::cos(r);
}

// The clip's own bounds carried through its matrix into its parent's space, which is where _width
// and _height are measured.
Bounds ParentBounds(const Instance& clip) {
    return TransformBounds(clip.matrix, LocalBounds(clip));
}

// Only a level whose movie is still loading reports fewer than all its frames: 10 frames with 4
// loaded gives 4.
int FramesLoaded(const Instance& clip) {
    if (clip.kind == InstanceKind::Level && clip.movie && !clip.movie->complete)
        return std::min(FrameCount(clip), clip.movie->framesLoaded);
    return FrameCount(clip);
}

// Movies before version 5 get the numbers 1 and 0 instead of a boolean.
Value Flag(const Player& player, bool on) {
    return player.version >= 5 ? Bool(on) : Number(on ? 1 : 0);
}

}  // namespace

// Returns -1 for a name that is not in the table.
int PropertyIndex(const std::string& name) {
    for (int i = 0; i < kPropertyCount; ++i)
        if (SameName(name, kPropertyNames[i], false)) return i;
    return -1;
}

// Composes the matrix of every ancestor with the clip's own, recursing up to the root.
Matrix WorldMatrix(const Instance& clip) {
    return clip.parent ? Multiply(WorldMatrix(*clip.parent), clip.matrix) : clip.matrix;
}

// The union, in the clip's own space, of its shape, its button's up-state shapes placed by their
// record matrices, a picture's pixel area and the bounds of each child; the union stays empty when
// none of these is present.
Bounds LocalBounds(const Instance& clip) {
    Bounds bounds;
    if (clip.shape) {
        bounds = Bounds{double(clip.shape->xMin), double(clip.shape->yMin),
                        double(clip.shape->xMax), double(clip.shape->yMax), false};
    }
    if (clip.button && clip.movie) {
        for (const ButtonRecord& record : clip.button->records) {
            // Only characters shown in the up state count toward a button's bounds.
            if (!(record.states & kButtonUp)) continue;
            auto found = clip.movie->characters.find(record.character);
            if (found == clip.movie->characters.end() || !found->second.shape) continue;
            const ShapeDefinition& s = *found->second.shape;
            AddBounds(bounds, TransformBounds(record.matrix,
                                              Bounds{double(s.xMin), double(s.yMin), double(s.xMax),
                                                     double(s.yMax), false}));
        }
    }
    // Pixels become twips at 20 apiece, so a 100-pixel-wide picture spans 2000.
    if (clip.kind == InstanceKind::Picture)
        AddBounds(bounds, Bounds{0, 0, clip.pictureWidth * 20.0, clip.pictureHeight * 20.0, false});
    // Recurses through every descendant, each carried by its own matrix.
    for (auto& [depth, child] : clip.children) AddBounds(bounds, ParentBounds(*child));
    return bounds;
}

Value GetProperty(Player& player, Instance& clip, int index) {
    const Matrix& m = clip.matrix;
    switch (index) {
        // Twips to pixels: tx 200 reads as 10.
        case 0: return Number(m.tx / 20);
        case 1: return Number(m.ty / 20);
        case 2: return Number(ScaleX(m) * 100);
        case 3: return Number(ScaleY(m) * 100);
        case 4: return Number(clip.frame + 1);
        case 5: return Number(FrameCount(clip));
        // A multiplier of 256 is full opacity: 128 reads as 50.
        case 6: return Number(clip.color.mult[3] * 100.0 / 256);
        case 7: return Flag(player, clip.visible);
        case 8: {
            Bounds b = ParentBounds(clip);
            return Number(b.empty ? 0 : (b.xMax - b.xMin) / 20);
        }
        case 9: {
            Bounds b = ParentBounds(clip);
            return Number(b.empty ? 0 : (b.yMax - b.yMin) / 20);
        }
        case 10: return Number(Rotation(m));
        case 11: return String(SlashPath(clip));
        case 12: return Number(FramesLoaded(clip));
        // A level has no parent and reports an empty name.
        case 13: return String(clip.parent ? clip.name : "");
        case 14: return String("");
        case 15: return String("");
        case 16: return Number(player.highQuality ? 1 : 0);
        case 17: return Number(player.focusRect ? 1 : 0);
        case 18: return Number(player.soundBufferTime);
        case 19: return String(player.quality);
        case 20:
        case 21: {
            Matrix inverse;
            // A matrix that cannot be inverted, such as one scaled to 0, gives 0 for both
            // coordinates.
            if (!Invert(WorldMatrix(clip), inverse)) return Number(0);
            Point local = Transform(inverse, Point{player.mouseX, player.mouseY});
            // The mouse is taken into the clip's local space and rounded to whole pixels.
            return Number(std::round(index == 20 ? local.x / 20 : local.y / 20));
        }
        default: return Undefined();
    }
}

void SetProperty(Player& player, Instance& clip, int index, const Value& value) {
    double n = ToNumber(value, player.version);
    // Most cases ignore a value that is not a finite number.
    bool numeric = std::isfinite(n);
    Matrix& m = clip.matrix;
    switch (index) {
        case 0:
        case 1:
            if (!numeric) return;
            (index == 0 ? m.tx : m.ty) = n * 20;
            break;
        case 2:
        case 3:
            if (!numeric) return;
            // Setting one axis keeps the other axis's scale and the rotation as read back from the
            // matrix: _xscale 50 gives sx 0.5.
            Compose(m, index == 2 ? n / 100 : ScaleX(m), index == 3 ? n / 100 : ScaleY(m),
                    Rotation(m));
            break;
        case 6:
            if (!numeric) return;
            // Percent to 256ths, clamped to the int16 range: 50 gives 128, and 20000 gives 32767.
            clip.color.mult[3] =
                static_cast<int16_t>(std::fmax(-32768, std::fmin(32767, n * 2.56)));
            break;
        case 7:
            // A string also counts as true when it reads as a nonzero number, whatever ToBoolean
            // makes of it.
            clip.visible =
                ToBoolean(value, player.version) ||
                (value.type == ValueType::String && ToNumber(value, player.version) != 0);
            break;
        case 8:
        case 9: {
            // The new size is a factor on the current one: a width of 50 set to 100 doubles the x
            // scale. A clip with no extent cannot be sized, so it returns early and nothing is
            // divided by zero.
            if (!numeric || n < 0) return;
            Bounds b = ParentBounds(clip);
            double current = b.empty ? 0 : (index == 8 ? b.xMax - b.xMin : b.yMax - b.yMin) / 20;
            if (current <= 0) return;
            double factor = n / current;
            if (index == 8)
                Compose(m, ScaleX(m) * factor, ScaleY(m), Rotation(m));
            else
                Compose(m, ScaleX(m), ScaleY(m) * factor, Rotation(m));
            break;
        }
        case 10:
            if (!numeric) return;
            // fmod keeps the sign: 370 becomes 10 and -450 becomes -90.
            Compose(m, ScaleX(m), ScaleY(m), std::fmod(n, 360));
            break;
        case 13:
            if (clip.parent) clip.name = ToString(value, player.version);
            // Cases that return instead of breaking leave scripted and displayChanged as they
            // were.
            return;
        // These set player-wide settings, not anything on the clip.
        case 16: player.highQuality = n != 0; return;
        case 17: player.focusRect = n != 0; return;
        case 18:
            if (numeric) player.soundBufferTime = n;
            return;
        case 19: {
            // Only the four qualities are taken, in any letter case.
            std::string quality = ToString(value, player.version);
            for (const char* known : {"LOW", "MEDIUM", "HIGH", "BEST"})
                if (SameName(quality, known, false)) player.quality = known;
            return;
        }
        default: return;  // read-only
    }
    // Marking the clip as scripted stops the timeline from overwriting its matrix.
    clip.scripted = true;
    player.displayChanged = true;
}

}  // namespace kelpo::player
