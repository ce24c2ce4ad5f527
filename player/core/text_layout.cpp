// Text field layout; see text_layout.h. A field shows at most
// kMaxShownCharacters, lays out no line below its bottom edge and draws at
// most kMaxGlyphSegments, so a huge variable cannot make a huge drawing.
#include "player/core/text_layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "platform/number_text.h"
#include "player/core/geometry.h"
#include "player/core/action_operators.h"

namespace kelpo::player {

namespace {

constexpr size_t kMaxShownCharacters = 100000;
constexpr size_t kMaxGlyphSegments = 200000;
constexpr double kGutter = 40;  // twips between the field's edges and its text
constexpr double kEm = 1024.0;  // glyph units per em
// Without the font's metrics: ascent and descent in em; and a device
// font's estimated advance (wide scripts take a whole em).
constexpr double kDefaultAscent = 0.8, kDefaultDescent = 0.2, kEstimatedAdvance = 0.5;

// Both CR and LF end a paragraph. LayOutField treats a CR LF pair as a single break.
bool IsBreak(uint32_t c) { return c == '\r' || c == '\n'; }

// The lowering applies to ASCII letters only. It is used for entity names and tag names.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The entity's text, or false when it is none this reader knows.
bool DecodeEntity(const std::string& name, std::string& out) {
    // Named entities match in any letter case. A numeric one is "#" followed by decimal digits, or
    // "#x" followed by hex digits, with at most six digits. "#65" gives 65, and a result of 0 or
    // above 0x10FFFF is refused.
    static const std::map<std::string, uint32_t> kNamed = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
    auto found = kNamed.find(Lower(name));
    uint32_t code = 0;
    if (found != kNamed.end()) {
        code = found->second;
    } else if (name.size() > 1 && name[0] == '#') {
        bool hex = name[1] == 'x' || name[1] == 'X';
        std::string digits = name.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 6) return false;
        for (char c : digits)
            if (!(hex ? std::isxdigit(static_cast<unsigned char>(c))
                      : std::isdigit(static_cast<unsigned char>(c))))
                return false;
        code = static_cast<uint32_t>(ScanDigits(digits.c_str(), hex ? 16 : 10, false).integer);
        if (code == 0 || code > 0x10FFFF) return false;
    } else {
        return false;
    }
    AppendUtf8(out, code);
    return true;
}

// Glyph indices by character code, and how far each character advances.
class FontMeasure {
public:
    // codes[i] is paired with glyphs[i] only as far as both lists reach. For a duplicated code,
    // emplace keeps the first glyph. With no font the map stays empty, so every advance is an
    // estimate.
    FontMeasure(const FontDefinition* font, double height) : font_(font), height_(height) {
        if (!font) return;
        for (size_t i = 0; i < font->codes.size() && i < font->glyphs.size(); ++i)
            glyphOf_.emplace(font->codes[i], i);
    }
    const std::vector<PathSegment>* Glyph(uint32_t code) const {
        auto found = glyphOf_.find(code);
        return found == glyphOf_.end() ? nullptr : &font_->glyphs[found->second];
    }
    double Advance(uint32_t code) const {
        double scale = height_ / kEm;
        auto found = glyphOf_.find(code);
        // An unmapped code is estimated as a whole em from 0x2E80 up, and as half an em below. At
        // a height of 240 twips, that is 240 or 120.
        if (found == glyphOf_.end()) return height_ * (code >= 0x2E80 ? 1.0 : kEstimatedAdvance);
        size_t index = found->second;
        // Advances are in glyph units: an advance of 512 at a height of 240 gives 120 twips.
        if (index < font_->advances.size()) return font_->advances[index] * scale;
        // No advances: the glyph's width and a tenth of an em.
        double right = 0;
        // Only the segment end points are measured. Control points do not widen the glyph.
        for (const PathSegment& s : font_->glyphs[index]) right = std::max(right, s.to.x);
        return right > 0 ? (right + kEm / 10) * scale : height_ * kEstimatedAdvance;
    }

private:
    const FontDefinition* font_;
    double height_;
    std::map<uint32_t, size_t> glyphOf_;
};

struct Line {
    size_t from, to;  // characters [from, to)
    bool first;       // the first line of a paragraph: indented
};

// Lines of the paragraph [from, to): with `wrap`, broken at the last space
// before the line overflows, or before the overflowing character.
void BreakParagraph(const std::vector<uint32_t>& codes, size_t from, size_t to,
                    const FontMeasure& measure, bool wrap, double width, double indent,
                    std::vector<Line>& lines) {
    // The do-while gives an empty paragraph one empty line.
    bool first = true;
    size_t start = from;
    do {
        double room = width - (first ? indent : 0);
        double used = 0;
        size_t i = start, lastSpace = SIZE_MAX;
        for (; i < to; ++i) {
            double advance = measure.Advance(codes[i]);
            // Testing i > start puts at least one character on each line, so a character wider
            // than the room still makes progress.
            if (wrap && i > start && used + advance > room) break;
            if (codes[i] == ' ') lastSpace = i;
            used += advance;
        }
        size_t end = i, next = i;
        // A break that falls on a space drops that space. Otherwise the line ends before its last
        // space, which is dropped too. With advances of 1 and a room of 4, "ab cd" becomes "ab"
        // and "cd". Without wrap, the whole paragraph is one line.
        if (i < to && codes[i] == ' ') {
            next = i + 1;
        } else if (i < to && lastSpace != SIZE_MAX && lastSpace > start) {
            end = lastSpace;
            next = lastSpace + 1;
        }
        lines.push_back(Line{start, end, first});
        first = false;
        start = next;
    } while (start < to);
}

}  // namespace

std::vector<uint32_t> DecodeUtf8(const std::string& text) {
    std::vector<uint32_t> codes;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = s[i];
        // Lead bytes C2–DF, E0–EF and F0–F4 expect 1, 2 and 3 continuation bytes.
        int extra = c >= 0xF0 && c < 0xF5   ? 3
                    : c >= 0xE0 && c < 0xF0 ? 2
                    : c >= 0xC2 && c < 0xE0 ? 1
                                            : 0;
        bool valid = extra > 0;
        // The mask 0x3F >> extra gives 0x1F, 0x0F and 0x07. So C3 A9 decodes to (0x03 << 6) | 0x29
        // = 0xE9.
        uint32_t code = c & (0x3F >> extra);
        for (int k = 1; valid && k <= extra; ++k) {
            size_t at = i + static_cast<size_t>(k);
            valid = at < n && (s[at] & 0xC0) == 0x80;
            if (valid) code = code << 6 | (s[at] & 0x3F);
        }
        // A byte that does not begin a complete sequence becomes a code of its own value. ASCII
        // passes through this path unchanged, so decoding never fails.
        if (!valid || code > 0x10FFFF) {
            codes.push_back(c);
            ++i;
            continue;
        }
        codes.push_back(code);
        i += static_cast<size_t>(extra) + 1;
    }
    return codes;
}

void AppendUtf8(std::string& out, uint32_t code) { out += CharacterFromCode(code); }

// Tags are dropped, and <br> and </p> become '\r'. An entity is decoded only when its ';' comes
// within ten characters of the '&'; otherwise the '&' is kept as written.
std::string PlainTextFromHtml(const std::string& html) {
    std::string out;
    for (size_t i = 0; i < html.size(); ++i) {
        char c = html[i];
        if (c == '<') {
            size_t close = html.find('>', i);
            if (close == std::string::npos) break;  // an unfinished tag hides the rest
            std::string tag = Lower(html.substr(i + 1, close - i - 1));
            // For a closing tag the search starts after the '/', so "</p>" keeps its slash and
            // "<br/>" gives "br".
            size_t nameEnd = tag.find_first_of(" \t\r\n/", tag[0] == '/' ? 1 : 0);
            std::string name = tag.substr(0, nameEnd);
            if (name == "br" || name == "/p") out += '\r';
            i = close;
        } else if (c == '&') {
            size_t semicolon = html.find(';', i);
            if (semicolon != std::string::npos && semicolon - i <= 10 &&
                DecodeEntity(html.substr(i + 1, semicolon - i - 1), out)) {
                i = semicolon;
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
    return out;
}

std::string MaskPassword(const std::string& text) {
    std::string out;
    // Each character becomes one '*', but line breaks are kept so the lines stay where they were.
    for (uint32_t code : DecodeUtf8(text)) out += IsBreak(code) ? static_cast<char>(code) : '*';
    return out;
}

FieldLayout LayOutField(const EditTextDefinition& field, const FontDefinition* font,
                        const std::string& text) {
    FieldLayout layout;
    layout.glyphs.xMin = field.xMin;
    layout.glyphs.yMin = field.yMin;
    layout.glyphs.xMax = field.xMax;
    layout.glyphs.yMax = field.yMax;
    // The field is drawn with a device font unless outlines are asked for and the font has both
    // glyphs and codes.
    layout.device = !field.useOutlines || !font || font->glyphs.empty() || font->codes.empty();
    layout.font = font && !font->name.empty() ? font->name : "_sans";
    layout.bold = font && font->bold;
    layout.italic = font && font->italic;

    std::string shown = field.html ? PlainTextFromHtml(text) : text;
    if (field.password) shown = MaskPassword(shown);
    std::vector<uint32_t> codes = DecodeUtf8(shown);
    if (codes.size() > kMaxShownCharacters) codes.resize(kMaxShownCharacters);

    double height = field.height;
    // A device font is measured by the embedded advances when it has them.
    bool measured = font && (!layout.device || !font->advances.empty());
    FontMeasure measure(measured ? font : nullptr, height);
    bool metrics = font && font->hasMetrics;
    // Without metrics, a height of 240 gives an ascent of 192, a descent of 48 and a step of 240
    // plus leading. The step is never below 1.
    double ascent = metrics ? font->ascent * height / kEm : kDefaultAscent * height;
    double descent = metrics ? font->descent * height / kEm : kDefaultDescent * height;
    double step = std::max(1.0, ascent + descent + field.leading);
    double left = field.xMin + kGutter + field.leftMargin;
    double right = field.xMax - kGutter - field.rightMargin;

    std::vector<Line> lines;
    // Lines below the field's bottom edge are not seen.
    double tall = static_cast<double>(field.yMax) - field.yMin - kGutter;
    // With yMin 0, yMax 1000 and a step of 240, `tall` is 960 and 4 lines are wanted. At least one
    // line is always wanted.
    size_t wanted = static_cast<size_t>(std::max(1.0, std::ceil(tall / step)));
    // Testing from <= size gives an empty text, or one ending in a break, a final empty line. The
    // loop stops once enough lines exist. One paragraph can add more lines than that, and the
    // extra are trimmed below.
    for (size_t from = 0; from <= codes.size() && lines.size() < wanted;) {
        size_t to = from;
        while (to < codes.size() && !IsBreak(codes[to])) ++to;
        BreakParagraph(codes, from, to, measure, field.wordWrap, right - left, field.indent, lines);
        if (to == codes.size()) break;
        from = to + (codes[to] == '\r' && to + 1 < codes.size() && codes[to + 1] == '\n' ? 2 : 1);
    }
    if (lines.size() > wanted) lines.resize(wanted);

    // The first baseline sits one ascent below the top gutter.
    double baseline = field.yMin + kGutter + ascent;
    size_t segments = 0;
    for (const Line& line : lines) {
        double start = left + (line.first ? field.indent : 0);
        // Device lines carry their text and horizontal extent for the renderer and produce no
        // glyph shapes here.
        if (layout.device) {
            TextLine out;
            for (size_t i = line.from; i < line.to; ++i) AppendUtf8(out.text, codes[i]);
            out.left = start;
            out.right = right;
            out.baseline = baseline;
            layout.lines.push_back(std::move(out));
            baseline += step;
            continue;
        }
        double width = 0;
        for (size_t i = line.from; i < line.to; ++i) width += measure.Advance(codes[i]);
        double x = start;
        // Alignment 1 puts the line against the right edge, 2 centres it between `start` and the
        // right edge, and any other value leaves it at `start`.
        if (field.align == 1) x = right - width;
        if (field.align == 2) x = start + (right - start - width) / 2;
        double scale = height / kEm;
        for (size_t i = line.from; i < line.to; ++i) {
            const std::vector<PathSegment>* glyph = measure.Glyph(codes[i]);
            // A glyph is skipped when it is missing, empty or would exceed the segment budget. The
            // pen still advances, so the glyphs after it keep their places.
            if (glyph && !glyph->empty() && segments + glyph->size() <= kMaxGlyphSegments) {
                // The matrix scales glyph units to twips and puts the glyph origin at the pen
                // position on the baseline.
                Matrix place{scale, 0, 0, scale, x, baseline};
                ShapePath path;
                path.paint.argb = field.argb;
                for (PathSegment s : *glyph) {
                    s.to = Transform(place, s.to);
                    s.control = Transform(place, s.control);
                    path.segments.push_back(s);
                }
                segments += path.segments.size();
                layout.glyphs.fills.push_back(std::move(path));
            }
            x += measure.Advance(codes[i]);
        }
        baseline += step;
    }
    return layout;
}

}  // namespace kelpo::player
