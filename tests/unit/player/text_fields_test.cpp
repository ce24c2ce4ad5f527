// Text fields (DefineEditText): the variable a field shows and starts,
// scripts changing what is drawn, embedded glyphs laid out with alignment,
// margins and word wrap, system-font lines for the sink, HTML and password
// text, typing into input fields, damaged definitions and FileAttributes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "player/core/bit_reader.h"
#include "player/core/edit_text_reader.h"
#include "player/core/geometry.h"
#include "player/core/movie_reader.h"
#include "player/core/text_layout.h"
#include "player/core/text_reader.h"
#include "tests/unit/player/player_test_support.h"

namespace kelpo::player::testing {
namespace {

using Lines = std::vector<std::string>;

// Renders the current frame with an identity matrix into a new RecordingSink and returns it. Each
// call starts with an empty recording, so a test can draw twice and compare the results. Repaint
// counts are read separately through fixture.recorded().
RecordingSink Draw(PlayerFixture& fixture) {
    RecordingSink sink;
    RenderFrame(fixture.get(), Matrix(), sink.sink);
    return sink;
}

// The lines of the first system-font text drawn.
Lines DrawnLines(PlayerFixture& fixture) {
    RecordingSink sink = Draw(fixture);
    // Returns a one-element sentinel instead of indexing an empty list. A test expecting real
    // lines then fails with a readable message that nothing reached the sink, rather than crashing
    // on texts[0].
    if (sink.texts.empty()) return {"<no text>"};
    Lines lines;
    for (const TextLine& line : sink.texts[0].lines) lines.push_back(line.text);
    return lines;
}

// The bodies of the tags in a run of tags.
std::vector<std::vector<uint8_t>> TagBodies(const std::vector<uint8_t>& tags) {
    std::vector<std::vector<uint8_t>> bodies;
    // Each record header is two little-endian bytes, and the low six bits of the first byte give
    // the body length. A length of 0x3F means a 32-bit little-endian length follows the header.
    // For example, a first header byte of 0x43 gives a 3-byte body starting two bytes after the
    // header.
    for (size_t at = 0; at + 2 <= tags.size();) {
        size_t length = tags[at] & 0x3F;
        at += 2;
        if (length == 0x3F) {
            length = tags[at] | tags[at + 1] << 8 | tags[at + 2] << 16 | size_t(tags[at + 3]) << 24;
            at += 4;
        }
        bodies.emplace_back(tags.begin() + static_cast<long>(at),
                            tags.begin() + static_cast<long>(at + length));
        at += length;
    }
    return bodies;
}

// Glyph fills (the border's white box left out).
std::vector<Bounds> Glyphs(const RecordingSink& sink) {
    // Keeps only filled paths that are not opaque white, which drops the border's white background
    // box. Every kept path is measured into its bounds in drawing order, so index 0 is the first
    // glyph laid out.
    std::vector<Bounds> glyphs;
    for (const DrawnPath& path : sink.paths)
        if (path.fill && path.argb != 0xFFFFFFFF) glyphs.push_back(PathBounds(path));
    return glyphs;
}

// Builds a system-font field spec: 200 twips high, multiline so that line breaks in the text start
// new lines, and bound to the given variable. Its bounds are left at the builder's defaults, which
// the border test measures as 4000 by 1000.
movies::EditTextField DeviceField(uint16_t font, const std::string& variable,
                                  const std::string& text) {
    movies::EditTextField field;
    field.font = font;
    field.height = 200;
    field.variable = variable;
    field.text = text;
    field.multiline = true;
    return field;
}

// One variable-binding case. name is the field's variable as written in the definition. inSprite
// puts the field inside a sprite placed as "clip". variablePath is where the test reads the value
// back. shown is the text the field is expected to draw.
struct VariableCase {
    const char* name;
    bool inSprite;
    const char* setBefore;  // root actions before the field is placed, or null
    const char* variablePath;
    const char* shown;
};

// Expected resolutions: a plain "v" inside the sprite lives on the clip ("/clip:v"), while
// "_root.v" and "/:v" both name the root's v. A variable set before the field appears keeps its
// value, and the field draws it instead of its own text. A path through a clip that does not exist
// leaves the root's v unset, yet the field still draws its initial text.
TEST(TextFieldsTest, AFieldStartsItsVariableOrShowsItsValue) {
    const VariableCase cases[] = {
        {"v", false, nullptr, "v", "START"},
        {"v", true, nullptr, "/clip:v", "START"},
        {"_root.v", true, nullptr, "v", "START"},
        {"/:v", true, nullptr, "v", "START"},
        {"v", false, "push 'v', 'SET'; setVariable", "v", "SET"},
        {"_root.clip.v", false, nullptr, "<missing>", "START"},  // no such clip: shown, not set
    };
    for (const VariableCase& c : cases) {
        SCOPED_TRACE(c.name);
        movies::MovieBuilder movie;
        uint16_t font = movie.DeviceFont("_sans");
        uint16_t field = movie.EditText(DeviceField(font, c.name, "START"));
        // The setting actions get their own first frame, so the field is only placed in the
        // following frame.
        if (c.setBefore) movie.Actions(c.setBefore).ShowFrame();
        if (c.inSprite) {
            movies::TimelineBuilder sprite;
            sprite.Place(1, field).ShowFrame();
            movie.Place(1, movie.Sprite(sprite), "clip");
        } else {
            movie.Place(1, field);
        }
        movie.Actions("stop").ShowFrame();
        PlayerFixture fixture;
        ASSERT_TRUE(fixture.Load(movie.Bytes()));
        // The field exists only from the second frame, so the player must step once before the
        // variable and the drawing can be checked.
        if (c.setBefore) AdvanceFrame(fixture.get());
        // For the missing-clip case, the root must not have gained a v from the field.
        if (std::string(c.variablePath) == "<missing>")
            EXPECT_EQ("<missing>", fixture.Var("v"));
        else
            EXPECT_EQ(c.shown, fixture.Var(c.variablePath));
        EXPECT_EQ(Lines{c.shown}, DrawnLines(fixture));
    }
}

// An outline-font field bound to "msg" shows "HI" in a box at (1000, 2000)-(9000, 4000). The
// script in frame 2 rewrites msg to "BYE", and the drawn glyphs must follow.
TEST(TextFieldsTest, AScriptChangingTheVariableChangesTheGlyphsDrawn) {
    movies::MovieBuilder movie;
    uint16_t font = movie.Font(" BEHIY");
    movies::EditTextField spec;
    spec.font = font;
    spec.height = 1024;
    spec.useOutlines = true;
    spec.hasColor = true;
    spec.argb = 0xFF204060;
    spec.variable = "msg";
    spec.text = "HI";
    spec.xMin = 1000;
    spec.yMin = 2000;
    spec.xMax = 9000;
    spec.yMax = 4000;
    movie.Place(1, movie.EditText(spec)).ShowFrame();
    movie.Actions("push 'msg', 'BYE'; setVariable; stop").ShowFrame();
    PlayerFixture fixture;
    ASSERT_TRUE(fixture.Load(movie.Bytes()));

    RecordingSink first = Draw(fixture);
    std::vector<Bounds> hi = Glyphs(first);
    ASSERT_EQ(2u, hi.size());
    // Inside the 40-twip gutter; capitals rise 700 units above the baseline.
    EXPECT_NEAR(1040, hi[0].xMin, 1e-6);
    // The top of the first glyph is 2000 plus the 40-twip gutter, and 700 further down is its
    // baseline at 2740.
    EXPECT_NEAR(2040, hi[0].yMin, 1e-6);
    EXPECT_NEAR(2740, hi[0].yMax, 1e-6);
    EXPECT_NEAR(1740, hi[1].xMin, 1e-6);  // I's cells start a column in
    // Every path carries the field's colour, since the field has no border and nothing else is
    // drawn.
    for (const DrawnPath& path : first.paths) EXPECT_EQ(0xFF204060u, path.argb);
    // The field's drawing is wrapped in a matching push and pop in the sink's event list.
    EXPECT_EQ("push 1", first.events.front());
    EXPECT_EQ("pop", first.events.back());

    // Advancing runs the frame-2 setVariable, which must both change the text and request at least
    // one repaint.
    int before = fixture.recorded().invalidations;
    AdvanceFrame(fixture.get());
    EXPECT_EQ("BYE", fixture.Var("msg"));
    EXPECT_GT(fixture.recorded().invalidations, before);
    std::vector<Bounds> bye = Glyphs(Draw(fixture));
    ASSERT_EQ(3u, bye.size());
    // B is not H: the first glyph's outline differs, in the same place.
    EXPECT_NE(Draw(fixture).paths[0].segments.size(), first.paths[0].segments.size());
    EXPECT_NEAR(1040, bye[0].xMin, 1e-6);

    // The same text asks for no repaint; another text does.
    before = fixture.recorded().invalidations;
    // Writing the value the variable already holds must not request a repaint. A different value
    // must request exactly one.
    SetVariable(fixture.get(), "msg", "BYE");
    EXPECT_EQ(before, fixture.recorded().invalidations);
    SetVariable(fixture.get(), "msg", "HEY");
    EXPECT_EQ(before + 1, fixture.recorded().invalidations);
    EXPECT_EQ(3u, Glyphs(Draw(fixture)).size());
}

// firstX is the expected left edge of the first glyph, for the given align code, left and right
// margins and indent.
struct AlignCase {
    uint8_t align;
    uint16_t left, right, indent;
    double firstX;  // the first glyph's left edge
};

// Traces: left-aligned text starts at the 40 gutter. Adding margin 300 and indent 200 gives 540.
// Right alignment gives 6000 - 40 - 1200 = 4760, and 4260 with a 500 right margin. Centring gives
// 40 + (5920 - 1200) / 2 = 2400. Align code 3 with a 100 margin lays out as left, at 140.
TEST(TextFieldsTest, GlyphsAreAlignedBetweenTheMargins) {
    // A 6000-twip box; "HI" is 1200 wide at 1024 twips (the last cell ends 100 early).
    const AlignCase cases[] = {
        {0, 0, 0, 0, 40},
        {0, 300, 0, 200, 540},
        {1, 0, 0, 0, 6000 - 40 - 1200},
        {1, 0, 500, 0, 6000 - 40 - 500 - 1200},
        {2, 0, 0, 0, 40 + (6000 - 80 - 1200) / 2.0},
        {3, 100, 0, 0, 140},  // justify lays out as left
    };
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.align) << " " << c.left << " " << c.right);
        movies::MovieBuilder movie;
        movies::EditTextField spec;
        spec.font = movie.Font("HI");
        spec.height = 1024;
        spec.useOutlines = true;
        spec.hasLayout = true;
        spec.align = c.align;
        spec.leftMargin = c.left;
        spec.rightMargin = c.right;
        spec.indent = c.indent;
        spec.xMax = 6000;
        spec.yMax = 2000;
        spec.text = "HI";
        movie.Place(1, movie.EditText(spec)).ShowFrame();
        PlayerFixture fixture;
        ASSERT_TRUE(fixture.Load(movie.Bytes()));
        std::vector<Bounds> glyphs = Glyphs(Draw(fixture));
        ASSERT_EQ(2u, glyphs.size());
        EXPECT_NEAR(c.firstX, glyphs[0].xMin, 1e-6);
    }
}

// glyphsPerLine counts the filled glyphs on each line from top to bottom. Spaces draw no fill and
// are not counted.
struct WrapCase {
    const char* text;
    bool wordWrap;
    std::vector<size_t> glyphsPerLine;
};

// Traces for the 3000 twips between gutters: "AB CD" is exactly five cells, so it fits as 4
// glyphs. "EFGH IJ" needs seven cells and breaks at the space. An unbroken word is cut every five
// glyphs. \r, \n and \r\n each end exactly one line. Without word wrap all ten glyphs stay on one
// line.
TEST(TextFieldsTest, WordWrapBreaksLinesAtTheFieldsWidth) {
    // Five 600-twip glyphs fit between the gutters of a 3080-twip field.
    const WrapCase cases[] = {
        {"AB CD EFGH IJ", true, {4, 4, 2}}, {"ABCDEFGHIJKL", true, {5, 5, 2}},
        {"ABCDE FG", true, {5, 2}},         {"AB\rCD\nE\r\nF", true, {2, 2, 1, 1}},
        {"AB CD EFGH IJ", false, {10}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.text);
        movies::MovieBuilder movie;
        movies::EditTextField spec;
        spec.font = movie.Font(" ABCDEFGHIJKL");
        spec.height = 1024;
        spec.useOutlines = true;
        spec.wordWrap = c.wordWrap;
        spec.multiline = true;
        spec.hasLayout = true;
        spec.leading = 100;
        spec.xMax = 3080;
        spec.yMax = 20000;
        spec.text = c.text;
        movie.Place(1, movie.EditText(spec)).ShowFrame();
        PlayerFixture fixture;
        ASSERT_TRUE(fixture.Load(movie.Bytes()));
        // Glyphs by baseline (the bottom of capitals); lines 900 + 100 leading apart.
        std::map<double, size_t> perLine;
        // Keying by the glyph bottom groups glyphs by line. std::map orders the keys, so counts
        // come out top to bottom.
        for (const Bounds& glyph : Glyphs(Draw(fixture))) ++perLine[glyph.yMax];
        std::vector<size_t> counts;
        // The first baseline is the 40 gutter plus the 700 capital height. Each later line adds
        // 900 plus the 100 leading.
        double expected = 40 + 700;
        for (const auto& [baseline, count] : perLine) {
            EXPECT_NEAR(expected, baseline, 1e-6);
            expected += 1000;
            counts.push_back(count);
        }
        EXPECT_EQ(c.glyphsPerLine, counts);
    }
}

// Six lines hold an "A", and a thousand empty lines sit before the last one. The 2000-twip box
// shows two 900-twip lines fully and a third in part. Only those three glyphs may be drawn; lines
// wholly below the box are skipped.
TEST(TextFieldsTest, GlyphsBelowTheFieldAreNotLaidOut) {
    movies::MovieBuilder movie;
    movies::EditTextField spec;
    spec.font = movie.Font("A");
    spec.height = 1024;
    spec.useOutlines = true;
    spec.multiline = true;
    spec.yMax = 2000;  // two lines are seen, a third in part
    spec.text = std::string(1000, '\r') + "A";
    for (int i = 0; i < 5; ++i) spec.text = "A\r" + spec.text;
    movie.Place(1, movie.EditText(spec)).ShowFrame();
    PlayerFixture fixture;
    ASSERT_TRUE(fixture.Load(movie.Bytes()));
    EXPECT_EQ(3u, Glyphs(Draw(fixture)).size());
}

// Three system-font cases: a bold typewriter font with centre alignment and leading, an italic
// font whose outlines were asked for but are absent, and font id 0, which no definition names. The
// frame is drawn at 0.05 pixels per twip.
TEST(TextFieldsTest, SystemFontFieldsReachTheSinkWithTheirLinesFontAndColour) {
    movies::MovieBuilder movie;
    uint16_t typewriter = movie.DeviceFont("_typewriter", true, false);
    uint16_t outlinesMissing = movie.DeviceFont("Georgia", false, true);
    movies::EditTextField spec = DeviceField(typewriter, "", "ONE\rTWO\nTHREE");
    spec.hasColor = true;
    spec.argb = 0x80336699;
    spec.hasLayout = true;
    spec.align = 2;
    spec.leading = 40;
    spec.xMin = 100;
    spec.yMin = 200;
    spec.xMax = 4100;
    spec.yMax = 2200;
    movie.PlaceAt(1, movie.EditText(spec), movies::Translate(1000, 0));
    movies::EditTextField second = DeviceField(outlinesMissing, "", "X");
    second.useOutlines = true;  // a font without glyphs is drawn by the system
    movie.Place(2, movie.EditText(second));
    movies::EditTextField third = DeviceField(0, "", "Y");
    movie.Place(3, movie.EditText(third)).ShowFrame();
    PlayerFixture fixture;
    ASSERT_TRUE(fixture.Load(movie.Bytes()));
    RecordingSink sink;
    // At scale 0.05, the 200-twip height becomes the 10-pixel size checked below.
    RenderFrame(fixture.get(), Matrix{0.05, 0, 0, 0.05, 0, 0}, sink.sink);  // twips to pixels
    ASSERT_EQ(3u, sink.texts.size());
    const DeviceText& text = sink.texts[0];
    ASSERT_EQ((Lines{"ONE", "TWO", "THREE"}),
              (Lines{text.lines[0].text, text.lines[1].text, text.lines[2].text}));
    EXPECT_EQ("_typewriter", text.font);
    EXPECT_TRUE(text.bold);
    EXPECT_FALSE(text.italic);
    EXPECT_EQ(0x80336699u, text.argb);
    EXPECT_EQ(TextAlign::Center, text.align);
    EXPECT_DOUBLE_EQ(200, text.twips);
    EXPECT_DOUBLE_EQ(10, text.size);
    // The field is at x 100 and is moved by 1000, so it starts at 1100. Adding the 40 gutter gives
    // the line's left edge, 1140 * 0.05 = 57. The right edge is 5100 - 40, giving 253.
    EXPECT_DOUBLE_EQ((1100 + 40) * 0.05, text.lines[0].left);
    EXPECT_DOUBLE_EQ((5100 - 40) * 0.05, text.lines[0].right);
    // Baselines: gutter and ascent (0.8 em), then ascent, descent and leading apart.
    EXPECT_DOUBLE_EQ((200 + 40 + 160) * 0.05, text.lines[0].baseline);
    EXPECT_DOUBLE_EQ(240 * 0.05, text.lines[1].baseline - text.lines[0].baseline);
    // The clip is the moved field box without gutters: 1100, 200, 5100 and 2200 twips, times 0.05.
    EXPECT_DOUBLE_EQ(55, text.clipLeft);
    EXPECT_DOUBLE_EQ(10, text.clipTop);
    EXPECT_DOUBLE_EQ(255, text.clipRight);
    EXPECT_DOUBLE_EQ(110, text.clipBottom);
    EXPECT_EQ("Georgia", sink.texts[1].font);
    EXPECT_TRUE(sink.texts[1].italic);
    // The field with font id 0 falls back to "_sans" drawn in opaque black.
    EXPECT_EQ("_sans", sink.texts[2].font);
    EXPECT_EQ(0xFF000000u, sink.texts[2].argb);
}

// body is the record after the font id: a name length, the name bytes, a style flags byte, then
// one more byte. The font is given one glyph before reading. Trailing zero bytes are dropped from
// the name, so "Cour\0\0" reads as "Cour". Flag 0x02 sets bold and 0x04 sets italic. A name length
// that runs past the body leaves the old name "Kept" and sets no style.
TEST(TextFieldsTest, FontInfoNamesTheFontAndItsStyle) {
    struct Case {
        std::vector<uint8_t> body;  // after the font id
        const char* name;
        bool bold, italic;
    } const cases[] = {
        {{6, 'C', 'o', 'u', 'r', 0, 0, 0x02, 'x'}, "Cour", true, false},
        {{1, 'S', 0x04, 'x'}, "S", false, true},
        {{9, 'S', 0x04, 'x'}, "Kept", false, false},  // a name longer than the body
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FontDefinition font;
        font.name = "Kept";
        font.glyphs.resize(1);
        ByteReader reader = MakeReader(c.body.data(), c.body.size());
        ReadFontInfo(reader, 13, font);
        EXPECT_EQ(c.name, font.name);
        EXPECT_EQ(c.bold, font.bold);
        EXPECT_EQ(c.italic, font.italic);
    }
}

// A bordered field draws events in this order: a white fill, a black stroke of width 1, then its
// text. The stroke's box reaches the field's default far corner at (4000, 1000).
TEST(TextFieldsTest, ABorderIsAWhiteBoxOutlinedInBlack) {
    movies::MovieBuilder movie;
    movies::EditTextField spec = DeviceField(movie.DeviceFont("_sans"), "", "A");
    spec.border = true;
    movie.Place(1, movie.EditText(spec)).ShowFrame();
    PlayerFixture fixture;
    ASSERT_TRUE(fixture.Load(movie.Bytes()));
    RecordingSink sink = Draw(fixture);
    EXPECT_EQ((Lines{"fill FFFFFFFF", "stroke", "text"}), sink.events);
    ASSERT_EQ(2u, sink.paths.size());
    EXPECT_EQ(0xFF000000u, sink.paths[1].argb);
    EXPECT_DOUBLE_EQ(1, sink.paths[1].width);
    Bounds box = PathBounds(sink.paths[1]);
    EXPECT_DOUBLE_EQ(4000, box.xMax);
    EXPECT_DOUBLE_EQ(1000, box.yMax);
}

struct HtmlCase {
    const char* html;
    const char* plain;
};

// The cases show the reduction rules. Closing a paragraph gives \r. Every spelling of br gives \r.
// Named entities decode, and &nbsp; becomes its UTF-8 bytes. Decimal and hex character references
// decode. &#0;, unknown names and an entity without its semicolon stay as written. Unknown tags
// vanish, and an unclosed "<" drops everything after it.
TEST(TextFieldsTest, HtmlIsReducedToPlainText) {
    const HtmlCase cases[] = {
        {"<p align=\"left\"><font face=\"x\">Hi</font></p>", "Hi\r"},
        {"a<br>b<BR/>c<br />d", "a\rb\rc\rd"},
        {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
        {"a&nbsp;b",
         "a\xC2\xA0"
         "b"},
        {"&#65;&#x42;&#0;&bogus;&amp", "AB&#0;&bogus;&amp"},
        {"<b>bold</b> <i>it</i><u>", "bold it"},
        {"1 < 2", "1 "},  // an unfinished tag hides the rest
    };
    for (const HtmlCase& c : cases) EXPECT_EQ(c.plain, PlainTextFromHtml(c.html)) << c.html;

    movies::MovieBuilder movie;
    movies::EditTextField spec =
        DeviceField(movie.DeviceFont("_sans"), "page", "<p>A &amp; B</p><p>C&lt;D&gt;</p>x<br>y");
    spec.html = true;
    movie.Place(1, movie.EditText(spec)).ShowFrame();
    PlayerFixture fixture;
    ASSERT_TRUE(fixture.Load(movie.Bytes()));
    // The drawn field shows the reduced text split at its paragraph and br breaks. Its variable
    // keeps the raw HTML.
    EXPECT_EQ((Lines{"A & B", "C<D>", "x", "y"}), DrawnLines(fixture));
    EXPECT_EQ("<p>A &amp; B</p><p>C&lt;D&gt;</p>x<br>y", fixture.Var("page"));
}

// The star count is per UTF-8 character and per line: "ab" plus the two-byte é gives three stars,
// and the \r starts a new line. The variable still holds the real text.
TEST(TextFieldsTest, PasswordsShowOneStarPerCharacter) {
    movies::MovieBuilder movie;
    movies::EditTextField spec = DeviceField(movie.DeviceFont("_sans"), "secret", "ab\xC3\xA9\rde");
    spec.password = true;
    movie.Place(1, movie.EditText(spec)).ShowFrame();
    PlayerFixture fixture;
    ASSERT_TRUE(fixture.Load(movie.Bytes()));
    EXPECT_EQ((Lines{"***", "**"}), DrawnLines(fixture));
    EXPECT_EQ("ab\xC3\xA9\rde", fixture.Var("secret"));
    // One 4-byte character, one stray byte and two letters give four stars.
    EXPECT_EQ("****", MaskPassword("a\xF0\x9F\x98\x80\xFF"
                                   "b"));  // stray bytes count one each
}

// An input field at (1000, 1000)-(5000, 2000) and a read-only one below it.
std::vector<uint8_t> InputMovie(uint16_t maxLength, bool multiline) {
    // The input field has maxLength 0, which the cases below show places no limit. The read-only
    // field below it is used to check where the focus goes.
    movies::MovieBuilder movie;
    uint16_t font = movie.DeviceFont("_sans");
    movies::EditTextField input = DeviceField(font, "name", "");
    input.multiline = multiline;
    input.maxLength = maxLength;
    input.xMin = input.yMin = 1000;
    input.xMax = 5000;
    input.yMax = 2000;
    movies::EditTextField fixed = DeviceField(font, "label", "FIXED");
    fixed.readOnly = true;
    fixed.xMin = 1000;
    fixed.yMin = 3000;
    fixed.xMax = 5000;
    fixed.yMax = 4000;
    movie.Place(1, movie.EditText(input)).Place(2, movie.EditText(fixed)).ShowFrame();
    return movie.Bytes();
}

// Presses and releases at one point, given in the same units as the field boxes above.
void Click(Player* player, double x, double y) {
    MouseDown(player, x, y);
    MouseUp(player, x, y);
}

void Type(Player* player, const std::string& text) {
    // Sends each byte as its own character, so only ASCII text types as written. The tests pass
    // other characters to TypeCharacter as code points, such as 0xE9.
    for (unsigned char c : text) TypeCharacter(player, c);
}

TEST(TextFieldsTest, TypingIntoAFocusedInputFieldWritesItsVariable) {
    PlayerFixture fixture;
    ASSERT_TRUE(fixture.Load(InputMovie(0, false)));
    EXPECT_EQ("", fixture.Var("name"));
    // Keys typed before any field has the focus are dropped.
    Type(fixture.get(), "no");  // no field has the focus yet
    EXPECT_EQ("", fixture.Var("name"));

    Click(fixture.get(), 2000, 1500);
    int before = fixture.recorded().invalidations;
    Type(fixture.get(), "Hi!");
    EXPECT_EQ("Hi!", fixture.Var("name"));
    EXPECT_GT(fixture.recorded().invalidations, before);
    EXPECT_EQ(Lines{"Hi!"}, DrawnLines(fixture));
    // In a single-line field Enter is ignored. The control character 0x07 and the lone surrogate
    // 0xD800 are also rejected, so the value is unchanged.
    PressKey(fixture.get(), 13);  // a single-line field takes no line break
    TypeCharacter(fixture.get(), 0x07);
    TypeCharacter(fixture.get(), 0xD800);
    EXPECT_EQ("Hi!", fixture.Var("name"));
    PressKey(fixture.get(), 8);
    // Code point 0xE9 is stored as two UTF-8 bytes. The following backspace must remove both
    // bytes, not one.
    TypeCharacter(fixture.get(), 0xE9);
    EXPECT_EQ("Hi\xC3\xA9", fixture.Var("name"));
    PressKey(fixture.get(), 8);  // a whole character goes
    EXPECT_EQ("Hi", fixture.Var("name"));

    // A script's value is where typing goes on.
    SetVariable(fixture.get(), "name", "Bo");
    // The field edits its variable's current value, so text typed after a script change is
    // appended to "Bo".
    Type(fixture.get(), "b");
    EXPECT_EQ("Bob", fixture.Var("name"));

    // A read-only field takes no focus, and a press elsewhere takes it away.
    Click(fixture.get(), 2000, 3500);
    Type(fixture.get(), "x");
    EXPECT_EQ("Bob", fixture.Var("name"));
    EXPECT_EQ("FIXED", fixture.Var("label"));
    Click(fixture.get(), 2000, 1500);
    Type(fixture.get(), "!");
    EXPECT_EQ("Bob!", fixture.Var("name"));
    Click(fixture.get(), 100, 100);
    Type(fixture.get(), "x");
    EXPECT_EQ("Bob!", fixture.Var("name"));
}

// Each case types "ab", Enter, "cd" and é. maxLength counts characters: with 4, the \r uses one
// place and only "c" follows it. With 5 in a single-line field, the Enter is skipped and the
// two-byte é still fits as the fifth character.
TEST(TextFieldsTest, MaxLengthAndMultilineBoundWhatIsTyped) {
    struct Case {
        uint16_t maxLength;
        bool multiline;
        const char* expected;
    } const cases[] = {
        {0, true, "ab\rcd\xC3\xA9"},
        {4, true, "ab\rc"},
        {3, false, "abc"},
        {5, false, "abcd\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxLength);
        PlayerFixture fixture;
        ASSERT_TRUE(fixture.Load(InputMovie(c.maxLength, c.multiline)));
        // The click lands just inside the input field's top-left corner.
        Click(fixture.get(), 1001, 1001);
        Type(fixture.get(), "ab");
        PressKey(fixture.get(), 13);
        Type(fixture.get(), "cd");
        TypeCharacter(fixture.get(), 0xE9);
        EXPECT_EQ(c.expected, fixture.Var("name"));
    }
}

// Every option is set on one field. The builder's record is then read back directly, and each
// value must come out with every byte consumed and no failure.
TEST(TextFieldsTest, TheDefinitionIsReadWhole) {
    movies::MovieBuilder movie;
    movies::EditTextField spec;
    spec.font = 7;
    spec.height = 360;
    spec.hasColor = true;
    spec.argb = 0x11223344;
    spec.maxLength = 9;
    spec.hasLayout = true;
    spec.align = 2;
    spec.leftMargin = 10;
    spec.rightMargin = 20;
    spec.indent = 30;
    spec.leading = -40;
    spec.wordWrap = spec.multiline = spec.password = spec.readOnly = true;
    spec.border = spec.html = spec.useOutlines = true;
    spec.xMin = -100;
    spec.yMin = 50;
    spec.variable = "_root.v";
    spec.text = "hello";
    movie.EditText(spec);
    std::vector<uint8_t> body = TagBodies(movie.Tags()).at(0);
    // The first two bytes of the body are the character id, which ReadEditText does not expect.
    ByteReader reader = MakeReader(body.data() + 2, body.size() - 2);  // after the id
    EditTextDefinition field = ReadEditText(reader);
    EXPECT_FALSE(reader.failed);
    EXPECT_EQ(reader.length, reader.position);
    EXPECT_EQ(-100, field.xMin);
    EXPECT_EQ(50, field.yMin);
    // xMax was not set in the spec, so 4000 is the builder's default.
    EXPECT_EQ(4000, field.xMax);
    EXPECT_TRUE(field.hasFont && field.wordWrap && field.multiline && field.password &&
                field.readOnly && field.border && field.html && field.useOutlines);
    // These flags were not requested, so none may be read as set.
    EXPECT_FALSE(field.autoSize || field.noSelect || field.wasStatic);
    EXPECT_EQ(7, field.font);
    EXPECT_EQ(360, field.height);
    EXPECT_EQ(0x11223344u, field.argb);
    EXPECT_EQ(9, field.maxLength);
    EXPECT_EQ(2, field.align);
    EXPECT_EQ(10, field.leftMargin);
    EXPECT_EQ(20, field.rightMargin);
    EXPECT_EQ(30, field.indent);
    // The leading is signed and keeps its negative value.
    EXPECT_EQ(-40, field.leading);
    EXPECT_EQ("_root.v", field.variable);
    EXPECT_EQ("hello", field.initialText);

    // A font class (a string) sits between the font id and the height.
    const uint8_t withClass[] = {0x00, 0x01, 0x80, 0x03, 0x00, 'C', 0, 0x2C, 0x01, 'v', 0};
    // A hand-built record with the font-class flag. The class string must be skipped so that the
    // id, height and variable around it still read correctly.
    ByteReader classed = MakeReader(withClass, sizeof withClass);
    EditTextDefinition named = ReadEditText(classed);
    EXPECT_FALSE(classed.failed);
    EXPECT_EQ(3, named.font);
    EXPECT_EQ(300, named.height);
    EXPECT_EQ("v", named.variable);
}

// A field with extreme values (leading -30000, html, password, maxLength 3) is cut to every prefix
// length, from empty to whole. Each cut is both read directly and loaded in a movie next to the
// unchanged font. The test passes as long as reading, drawing, clicking and typing complete for
// every cut.
TEST(TextFieldsTest, DamagedDefinitionsLoadAndNeverCrash) {
    movies::MovieBuilder source;
    movies::EditTextField spec;
    spec.font = source.Font("AB");
    spec.height = 400;
    spec.hasColor = true;
    spec.maxLength = 3;
    spec.hasLayout = true;
    spec.leading = -30000;
    spec.wordWrap = spec.multiline = spec.html = spec.useOutlines = spec.password = true;
    spec.variable = "v";
    spec.text = "<p>AB&amp;</p>";
    source.EditText(spec);
    std::vector<uint8_t> tags = source.Tags();
    std::vector<std::vector<uint8_t>> bodies = TagBodies(tags);
    ASSERT_EQ(2u, bodies.size());
    // The builder emitted the font record first, so the field's record is the second body.
    const std::vector<uint8_t>& body = bodies[1];  // the field's, after the font's
    for (size_t length = 0; length <= body.size(); ++length) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> cut(body.begin(), body.begin() + static_cast<long>(length));
        ByteReader reader = MakeReader(cut.data(), cut.size());
        // The id is consumed first, as when a movie loads, before the rest is parsed. For cuts
        // shorter than two bytes, even the id is incomplete.
        ReadU16(reader);
        ReadEditText(reader);
        movies::MovieBuilder movie;
        movie.DefinitionTag(48, bodies[0]);
        // The cut body goes into a raw tag, so no builder fills it in. Character 2 is then placed,
        // whatever the truncated record still defines.
        movie.RawTag(37, cut).Place(1, 2).ShowFrame();
        PlayerFixture fixture;
        ASSERT_TRUE(fixture.Load(movie.Bytes()));
        Draw(fixture);
        Click(fixture.get(), 100, 100);
        Type(fixture.get(), "AB");
        PressKey(fixture.get(), 13);
        PressKey(fixture.get(), 8);
        Draw(fixture);
    }
}

// Each case gives a raw flags record and the attributes the reader keeps from it. The cases show
// 0x01 as network use and 0x08 as ActionScript 3, with 0x19 adding metadata. A one-byte body still
// counts as present, while an empty body means no attributes were read.
TEST(TextFieldsTest, FileAttributesAreKept) {
    struct Case {
        std::vector<uint8_t> body;
        bool present, network, metadata, as3;
    } const cases[] = {
        {{0x19, 0, 0, 0}, true, true, true, true},
        {{0x01, 0, 0, 0}, true, true, false, false},
        {{0x08}, true, false, false, true},
        {{}, false, false, false, false},
    };
    for (const Case& c : cases) {
        movies::MovieBuilder movie;
        movie.RawTag(69, c.body).ShowFrame();
        std::vector<uint8_t> bytes = movie.Bytes();
        // The movie must still read when the attribute record is empty.
        std::shared_ptr<MovieDefinition> read = ReadMovie(bytes.data(), bytes.size());
        ASSERT_TRUE(read);
        EXPECT_EQ(c.present, read->attributes.present);
        EXPECT_EQ(c.network, read->attributes.useNetwork);
        EXPECT_EQ(c.metadata, read->attributes.hasMetadata);
        EXPECT_EQ(c.as3, read->attributes.actionScript3);
    }
}

}  // namespace
}  // namespace kelpo::player::testing
