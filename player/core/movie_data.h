// What a movie file defines, as read: the character dictionary (shapes,
// sprites, buttons) and the timelines (per frame: display operations, action
// blocks, label). Read once, shared read-only by every instance; action
// blocks point into the movie's bytes, which they keep alive.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "player/core/player.h"

namespace kelpo::player {

using MovieBytes = std::shared_ptr<const std::vector<uint8_t>>;

// A run of action byte code inside the movie's bytes.
struct ActionBlock {
    MovieBytes bytes;
    size_t offset = 0;
    size_t length = 0;
};

// Colour transform: channel' = channel * mult / 256 + add (RGBA order).
struct ColorTransform {
    int16_t mult[4] = {256, 256, 256, 256};
    int16_t add[4] = {0, 0, 0, 0};
};

// Clip event bits, as PlaceObject2's clip action records store them (the
// 16-bit form of version 5 movies is the low half).
enum ClipEvent : uint32_t {
    kClipLoad = 0x1,
    kClipEnterFrame = 0x2,
    kClipUnload = 0x4,
    kClipMouseMove = 0x8,
    kClipMouseDown = 0x10,
    kClipMouseUp = 0x20,
    kClipKeyDown = 0x40,
    kClipKeyUp = 0x80,
    kClipData = 0x100,
    kClipInitialize = 0x200,
    kClipPress = 0x400,
    kClipRelease = 0x800,
    kClipReleaseOutside = 0x1000,
    kClipRollOver = 0x2000,
    kClipRollOut = 0x4000,
    kClipDragOver = 0x8000,
    kClipDragOut = 0x10000,
    kClipKeyPress = 0x20000,
    kClipConstruct = 0x40000,
};

// One clip action record: the events that run `actions` on the placed clip
// (`key` is the key code of a key press event).
struct ClipAction {
    uint32_t events = 0;
    uint8_t key = 0;
    ActionBlock actions;
};

using ClipActions = std::shared_ptr<const std::vector<ClipAction>>;

// PlaceObject / PlaceObject2: `move` modifies the object at `depth`.
struct PlaceOperation {
    int depth = 0;
    bool move = false;
    bool hasCharacter = false;
    uint16_t character = 0;
    bool hasMatrix = false;
    Matrix matrix;
    bool hasColor = false;
    ColorTransform color;
    bool hasName = false;
    std::string name;
    bool hasRatio = false;
    uint16_t ratio = 0;  // morph shapes: 0 start to 65535 end
    bool hasClipDepth = false;
    uint16_t clipDepth = 0;   // a mask over the depths above it up to this one
    ClipActions clipActions;  // null without clip actions
};

struct DisplayOperation {
    bool remove = false;  // RemoveObject(2) at `place.depth`
    PlaceOperation place;
};

struct FrameDefinition {
    std::vector<DisplayOperation> operations;
    std::vector<ActionBlock> initActions;  // DoInitAction: once per player
    std::vector<ActionBlock> actions;      // DoAction, in tag order
    // For each DoAction, how many of `operations` come before it: a frame's
    // tags take effect in their order, so a clip placed after a DoAction
    // runs its first frame after that block.
    std::vector<size_t> actionPlaces;
    std::string label;
};

struct TimelineDefinition {
    // Frames read; tags after the last ShowFrame make a last, unfinished frame.
    std::vector<FrameDefinition> frames;
    int frameCount = 1;   // declared, at least the frames read
    int shownFrames = 0;  // ShowFrame tags read
    bool complete = false;  // the End tag was read: only then does the timeline loop
};

// One filled or stroked path of a shape, in the shape's twips. A fill's
// gradient matrix maps gradient space (-1 to 1) to the shape's twips.
struct ShapePath {
    std::vector<PathSegment> segments;
    Paint paint;
    double width = 0;  // stroke width in twips (strokes only)
    LineCap startCap = LineCap::Round, endCap = LineCap::Round;
    LineJoin join = LineJoin::Round;
    double miterLimit = 3;
    uint32_t styleSet = 0;  // paths of later style sets paint over earlier ones
};

struct ShapeDefinition {
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    // By style set; within a set fills are painted first, in style order.
    std::vector<ShapePath> fills;
    std::vector<ShapePath> strokes;
};

// A line style: its paint (gradient line fills paint as their stand-in colour).
struct LineStyle {
    double width = 0;
    Paint paint;
    LineCap startCap = LineCap::Round, endCap = LineCap::Round;
    LineJoin join = LineJoin::Round;
    double miterLimit = 3;
};

// The fill and line styles in force for a run of edges; StyleChange records
// with new styles start another set.
struct StyleSet {
    std::vector<Paint> fills;
    std::vector<LineStyle> lines;
};

// An edge with absolute coordinates and the styles on its sides (1-based, 0 none).
struct OutlineEdge {
    double x0, y0, cx, cy, x1, y1;
    bool curve;
    uint32_t fill0, fill1, line;
    uint32_t styleSet;  // index into the shape's style sets
};

struct ShapeOutline {
    std::vector<StyleSet> styles;
    std::vector<OutlineEdge> edges;
};

// DefineMorphShape(2): start and end outlines with paired edges and styles;
// a placement's ratio (0 to 65535) picks the shape in between.
struct MorphDefinition {
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // the union of both bounds
    ShapeOutline start, end;
};

// An embedded font's glyphs, in units of 1/1024 em (DefineFont3's 20480 are scaled down).
struct FontDefinition {
    std::vector<std::vector<PathSegment>> glyphs;
    std::vector<double> advances;  // empty without layout
    std::vector<uint16_t> codes;   // character code of each glyph, when given
    std::string name;              // the family the movie names ("_sans" for a device font)
    bool bold = false, italic = false;
    bool hasMetrics = false;  // ascent and descent were given (1/1024 em)
    double ascent = 0, descent = 0;
};

// DefineEditText: a text field. Measures are twips; `align` is 0 left,
// 1 right, 2 centre, 3 justify; a `maxLength` of 0 sets no limit.
struct EditTextDefinition {
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool wordWrap = false, multiline = false, password = false, readOnly = false;
    bool autoSize = false, noSelect = false, border = false, wasStatic = false;
    bool html = false, useOutlines = false;
    bool hasFont = false;
    uint16_t font = 0;
    uint16_t height = 240;
    uint32_t argb = 0xFF000000;
    uint16_t maxLength = 0;
    uint8_t align = 0;
    uint16_t leftMargin = 0, rightMargin = 0, indent = 0;
    int16_t leading = 0;
    std::string variable;  // resolved from the timeline the field is placed on
    std::string initialText;
};

// FileAttributes: the flags kept; they change nothing in this player.
struct FileAttributes {
    bool present = false;
    bool useNetwork = false, hasMetadata = false, actionScript3 = false;
};

enum ButtonStateBit : uint8_t {
    kButtonUp = 1,
    kButtonOver = 2,
    kButtonDown = 4,
    kButtonHitTest = 8
};

// Conditions of a button action (DefineButton2's condition bits).
enum ButtonCondition : uint16_t {
    kIdleToOverUp = 0x01,
    kOverUpToIdle = 0x02,
    kOverUpToOverDown = 0x04,
    kOverDownToOverUp = 0x08,
    kOverDownToOutDown = 0x10,
    kOutDownToOverDown = 0x20,
    kOutDownToIdle = 0x40,
    kIdleToOverDown = 0x80,
    kOverDownToIdle = 0x100,
};

struct ButtonRecord {
    uint8_t states = 0;
    uint16_t character = 0;
    int depth = 0;
    Matrix matrix;
    ColorTransform color;
};

struct ButtonAction {
    uint16_t conditions = 0;
    ActionBlock actions;
};

struct ButtonDefinition {
    std::vector<ButtonRecord> records;  // in depth order
    std::vector<ButtonAction> actions;
    bool trackAsMenu = false;
};

// Static texts are shapes: their glyphs are laid out when read. Edit texts
// are laid out when placed and whenever the text they show changes.
enum class CharacterKind { Shape, Sprite, Button, Morph, EditText };

struct Character {
    CharacterKind kind = CharacterKind::Shape;
    std::shared_ptr<const ShapeDefinition> shape;
    std::shared_ptr<const TimelineDefinition> sprite;
    std::shared_ptr<const ButtonDefinition> button;
    std::shared_ptr<const MorphDefinition> morph;
    std::shared_ptr<const EditTextDefinition> editText;
};

// What a movie's ScriptLimits tag says; a zero keeps the player's default.
struct MovieScriptLimits {
    bool present = false;
    int callDepth = 0;
    int seconds = 0;
};

struct MovieDefinition {
    MovieInfo info;
    FileAttributes attributes;
    MovieScriptLimits scriptLimits;
    MovieBytes bytes;  // the uncompressed file (action blocks point here)
    TimelineDefinition root;
    std::map<uint16_t, Character> characters;
    // ExportAssets: names scripts attach by (attachMovie), to character ids.
    std::map<std::string, uint16_t> exports;
    // The same names by character: the symbols a class may be registered to.
    std::multimap<uint16_t, std::string> exportNames;
    // The frame (from 0) of the main timeline whose ExportAssets named each:
    // a name is attached by only once its level has entered that frame.
    std::map<std::string, int> exportFrames;
    std::map<uint16_t, std::shared_ptr<FontDefinition>> fonts;
    std::map<uint16_t, std::shared_ptr<const Bitmap>> bitmaps;
    std::vector<uint8_t> jpegTables;  // JPEGTables: shared by DefineBits pictures
    size_t bitmapPixels = 0;          // of all pictures read, against kMaxMoviePixels
    int framesLoaded = 0;             // ShowFrame tags read on the main timeline
    bool complete = false;            // the End tag was reached
};

}  // namespace kelpo::player
