// Text fields laid out: HTML reduced to plain text, passwords masked, lines
// broken at line breaks and (with word wrap) at the field's width, placed
// between the margins by the field's alignment. Embedded fonts give their
// glyph outlines as fills; other fonts give lines for the sink to draw in a
// system font, with widths estimated for wrapping.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/core/movie_data.h"

namespace kelpo::player {

// A laid-out field, in the field's twips.
struct FieldLayout {
    ShapeDefinition glyphs;       // one fill per glyph; the bounds are the field's
    std::vector<TextLine> lines;  // device fonts: the lines and their boxes
    bool device = false;          // drawn by the sink in a system font
    std::string font;             // device fonts: the family name
    bool bold = false, italic = false;
};

// Tags dropped; <br> and </p> become line breaks; the named entities
// amp, lt, gt, quot, apos, nbsp and numeric ones are decoded.
std::string PlainTextFromHtml(const std::string& html);
// One '*' for each character but line breaks.
std::string MaskPassword(const std::string& text);
std::vector<uint32_t> DecodeUtf8(const std::string& text);  // stray bytes read as Latin-1
void AppendUtf8(std::string& out, uint32_t code);
// `text` as the field shows it; `font` is null when the movie lacks it.
FieldLayout LayOutField(const EditTextDefinition& field, const FontDefinition* font,
                        const std::string& text);

}  // namespace kelpo::player
