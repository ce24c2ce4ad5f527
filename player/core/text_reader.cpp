// Fonts and static texts; see text_reader.h. Offsets inside a font tag are
// checked against the tag's bytes and each byte belongs to one glyph at
// most; a text whose glyphs add up to more than kMaxTextSegments stops
// there, so a small tag cannot make a huge shape.
#include "player/core/text_reader.h"

#include <algorithm>

#include "player/core/geometry.h"
#include "player/core/record_reader.h"
#include "player/core/shape_builder.h"
#include "player/core/shape_reader.h"

namespace kelpo::player {

namespace {

// The cap is checked glyph by glyph: a glyph whose segments would carry the text's total past it
// is left out, but its advance still moves the pen, and a smaller glyph further on can still fit.
constexpr size_t kMaxTextSegments = 200000;
// Glyph units per em: DefineFont and DefineFont2 use 1024, DefineFont3 20 times as many.
constexpr double kEm = 1024.0;

// Bytes [from, to) of the tag are read as one outline, built into fills by BuildShape, and all
// fills' segments are flattened into one list. Both end and control points are multiplied by
// `scale`. An empty range, or one ending past the tag, gives an empty glyph.
std::vector<PathSegment> ReadGlyph(const ByteReader& tag, size_t from, size_t to, double scale) {
    if (from >= to || to > tag.length) return {};
    ByteReader reader = MakeReader(tag.bytes + from, to - from);
    ShapeDefinition shape = BuildShape(ReadGlyphOutline(reader));
    std::vector<PathSegment> glyph;
    for (const ShapePath& fill : shape.fills)
        for (PathSegment s : fill.segments) {
            s.to = Point{s.to.x * scale, s.to.y * scale};
            s.control = Point{s.control.x * scale, s.control.y * scale};
            glyph.push_back(s);
        }
    return glyph;
}

// Glyph shapes between the offsets (relative to `table`), the last one up to `end`.
void ReadGlyphs(const ByteReader& reader, size_t table, const std::vector<size_t>& offsets,
                size_t end, double scale, FontDefinition& font) {
    // Glyphs lie in offset order; one that goes back reads as empty, so no
    // byte is read for more than one glyph.
    size_t reached = 0;
    // Example: table 100, offsets {8, 20, 20}, end 150. Glyph 0 reads 108..120, glyph 1 is
    // 120..120 and so is empty, and glyph 2 reads 120..150.
    for (size_t i = 0; i < offsets.size(); ++i) {
        size_t from = table + offsets[i];
        size_t to = i + 1 < offsets.size() ? table + offsets[i + 1] : end;
        // An offset past the tag is cut to the tag's end, so no glyph reads beyond its bytes.
        to = std::min(to, reader.length);
        if (from < reached || from >= to) {
            // An empty glyph still takes its slot, so glyph indices keep matching the offset
            // table, the code table and the advances.
            font.glyphs.emplace_back();
            continue;
        }
        font.glyphs.push_back(ReadGlyph(reader, from, to, scale));
        reached = to;
    }
}

// A counted font name, without the terminators some writers count in.
std::string ReadName(ByteReader& reader) {
    // A length byte longer than what is left marks the reader failed and gives an empty name.
    size_t length = ReadU8(reader);
    if (reader.failed || length > Remaining(reader)) {
        reader.failed = true;
        return std::string();
    }
    std::string name(reinterpret_cast<const char*>(reader.bytes + reader.position), length);
    reader.position += length;
    while (!name.empty() && name.back() == '\0') name.pop_back();
    return name;
}

// DefineFont has only an offset table, and its first offset is also the table's size in bytes:
// first = 6 means three 16-bit offsets, so two more are read. Glyphs run to the end of the tag,
// unscaled, and the font gets no codes or metrics here.
FontDefinition ReadFirstFont(ByteReader& reader) {
    FontDefinition font;
    size_t table = reader.position;
    size_t first = ReadU16(reader);
    std::vector<size_t> offsets{first};
    for (size_t i = 1; i < first / 2 && !reader.failed; ++i) offsets.push_back(ReadU16(reader));
    // A first offset of 0 means no glyphs, so the font stays empty.
    if (reader.failed || first == 0) return font;
    ReadGlyphs(reader, table, offsets, reader.length, 1.0, font);
    return font;
}

}  // namespace

FontDefinition ReadFont(ByteReader& reader, int tagCode) {
    if (tagCode == 10) return ReadFirstFont(reader);
    FontDefinition font;
    uint8_t flags = ReadU8(reader);
    bool hasLayout = flags & 0x80, wideOffsets = flags & 0x08, wideCodes = flags & 0x04;
    font.italic = (flags & 0x02) != 0;
    font.bold = (flags & 0x01) != 0;
    ReadU8(reader);  // language
    font.name = ReadName(reader);
    size_t count = ReadU16(reader);
    size_t table = reader.position;
    std::vector<size_t> offsets;
    for (size_t i = 0; i < count && !reader.failed; ++i)
        offsets.push_back(wideOffsets ? ReadU32(reader) : ReadU16(reader));
    // The code table's offset is relative to the same start as the glyph offsets, and it also ends
    // the last glyph.
    size_t codeTable = table + (wideOffsets ? ReadU32(reader) : ReadU16(reader));
    if (reader.failed) return font;
    // DefineFont3 outlines are 20 times finer, so they and their metrics are scaled by 1/20 into
    // the 1024-unit em the other tags use.
    double scale = tagCode == 75 ? 1.0 / 20 : 1.0;
    ReadGlyphs(reader, table, offsets, codeTable, scale, font);
    // A code table past the tag leaves a font with glyphs but no codes.
    if (codeTable > reader.length) return font;
    reader.position = codeTable;
    for (size_t i = 0; i < count && !reader.failed; ++i)
        font.codes.push_back(wideCodes ? ReadU16(reader) : ReadU8(reader));
    if (!hasLayout || reader.failed) return font;
    double ascent = ReadU16(reader) * scale;
    double descent = ReadU16(reader) * scale;
    ReadU16(reader);  // leading
    // Ascent and descent are kept only when all three metrics were read.
    if (!reader.failed) {
        font.hasMetrics = true;
        font.ascent = ascent;
        font.descent = descent;
    }
    for (size_t i = 0; i < count && !reader.failed; ++i)
        font.advances.push_back(ReadS16(reader) * scale);
    // A short read drops every advance, so the list is either empty or has one entry per glyph.
    if (reader.failed) font.advances.clear();
    return font;
}

// A failed name or flags read leaves `font` untouched. One code is read per glyph already in
// `font`, so this must follow the font's own tag. Tag 62 always has 16-bit codes and a language
// byte. A short read keeps only the codes read so far. The style bits sit in other places than in
// ReadFont.
void ReadFontInfo(ByteReader& reader, int tagCode, FontDefinition& font) {
    std::string name = ReadName(reader);
    uint8_t flags = ReadU8(reader);
    if (reader.failed) return;
    font.name = name;
    font.italic = (flags & 0x04) != 0;
    font.bold = (flags & 0x02) != 0;
    bool wide = (flags & 0x01) != 0 || tagCode == 62;
    if (tagCode == 62) ReadU8(reader);  // language
    std::vector<uint16_t> codes;
    for (size_t i = 0; i < font.glyphs.size() && !reader.failed; ++i) {
        uint16_t code = wide ? ReadU16(reader) : ReadU8(reader);
        if (!reader.failed) codes.push_back(code);
    }
    font.codes = std::move(codes);
}

// Text records follow the bounds, matrix and the two bit widths until a zero flags byte. Each
// record may change font, color, x, y and height, and the following glyph entries use the record's
// settings.
ShapeDefinition ReadText(ByteReader& reader, int tagCode, const MovieDefinition& movie) {
    ShapeDefinition shape;
    TwipsRect bounds = ReadRect(reader);
    shape.xMin = bounds.xMin;
    shape.xMax = bounds.xMax;
    shape.yMin = bounds.yMin;
    shape.yMax = bounds.yMax;
    Matrix matrix = ReadMatrix(reader);
    int glyphBits = ReadU8(reader);
    int advanceBits = ReadU8(reader);
    const FontDefinition* font = nullptr;
    uint32_t color = 0xFF000000;
    double x = 0, y = 0, height = 0;
    size_t segments = 0;
    while (!reader.failed) {
        uint8_t flags = ReadU8(reader);
        if (flags == 0 || reader.failed) break;  // end of records
        if (flags & 0x08) {
            // A font id the movie lacks gives a null font: the glyphs that follow draw nothing but
            // still advance x.
            auto found = movie.fonts.find(ReadU16(reader));
            font = found == movie.fonts.end() ? nullptr : found->second.get();
        }
        // Tag 33 carries RGBA colors, tag 11 RGB.
        if (flags & 0x04) color = tagCode == 33 ? ReadRgba(reader) : ReadRgb(reader);
        if (flags & 0x01) x = ReadS16(reader);
        if (flags & 0x02) y = ReadS16(reader);
        // The height comes under the same flag as the font id, but it is read after the color and
        // the offsets.
        if (flags & 0x08) height = ReadU16(reader);
        int count = ReadU8(reader);
        for (int i = 0; i < count && !reader.failed; ++i) {
            uint32_t index = ReadUBits(reader, glyphBits);
            int32_t advance = ReadSBits(reader, advanceBits);
            if (reader.failed) break;
            if (font && index < font->glyphs.size() && !font->glyphs[index].empty() &&
                segments + font->glyphs[index].size() <= kMaxTextSegments) {
                // Glyph units become twips at height / 1024 and are then placed at the pen (x, y)
                // and combined with the text's matrix. With height 240, a point 1024 units right
                // of the glyph origin lands 240 twips right of the pen.
                Matrix place = Multiply(matrix, Matrix{height / kEm, 0, 0, height / kEm, x, y});
                ShapePath path;
                path.paint.argb = color;
                for (PathSegment s : font->glyphs[index]) {
                    s.to = Transform(place, s.to);
                    s.control = Transform(place, s.control);
                    path.segments.push_back(s);
                }
                segments += path.segments.size();
                shape.fills.push_back(std::move(path));
            }
            // x moves even for glyphs that were skipped, so later glyphs keep their places.
            x += advance;
        }
        // Each record starts on a byte boundary after the bit-packed glyph entries.
        AlignBits(reader);
    }
    return shape;
}

}  // namespace kelpo::player
