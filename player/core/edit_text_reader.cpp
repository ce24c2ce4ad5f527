// DefineEditText; see edit_text_reader.h. The optional parts follow the
// flags in a fixed order; every read is checked by the reader, and a part
// is kept only when it was read whole.
#include "player/core/edit_text_reader.h"

#include "player/core/record_reader.h"

namespace kelpo::player {

// Each optional part is copied into `field` only after all its reads have succeeded. A body cut
// inside a part therefore leaves that part and every later part at their defaults.
EditTextDefinition ReadEditText(ByteReader& reader) {
    EditTextDefinition field;
    TwipsRect bounds = ReadRect(reader);
    // A cut inside the rectangle returns pure defaults, so no partial bounds are kept.
    if (reader.failed) return field;
    field.xMin = bounds.xMin;
    field.xMax = bounds.xMax;
    field.yMin = bounds.yMin;
    field.yMax = bounds.yMax;
    uint8_t first = ReadU8(reader);
    uint8_t second = ReadU8(reader);
    if (reader.failed) return field;
    bool hasText = first & 0x80, hasColor = first & 0x04, hasMaxLength = first & 0x02;
    bool hasFont = first & 0x01, hasFontClass = second & 0x80, hasLayout = second & 0x20;
    field.wordWrap = first & 0x40;
    field.multiline = first & 0x20;
    field.password = first & 0x10;
    field.readOnly = first & 0x08;
    field.autoSize = second & 0x40;
    field.noSelect = second & 0x10;
    field.border = second & 0x08;
    field.wasStatic = second & 0x04;
    field.html = second & 0x02;
    field.useOutlines = second & 0x01;
    if (hasFont) {
        uint16_t font = ReadU16(reader);
        if (reader.failed) return field;
        field.hasFont = true;
        field.font = font;
    }
    if (hasFontClass) ReadString(reader);  // a class name: only newer players use it
    // A height follows either a font id or a font class, so either flag brings a height.
    if (hasFont || hasFontClass) {
        uint16_t height = ReadU16(reader);
        if (reader.failed) return field;
        field.height = height;
    }
    if (hasColor) {
        uint32_t argb = ReadRgba(reader);
        if (reader.failed) return field;
        field.argb = argb;
    }
    if (hasMaxLength) {
        uint16_t maxLength = ReadU16(reader);
        if (reader.failed) return field;
        field.maxLength = maxLength;
    }
    if (hasLayout) {
        uint8_t align = ReadU8(reader);
        // All five layout values are read before the single failure check. A cut anywhere in them
        // leaves the whole layout at its defaults rather than setting some of it.
        uint16_t left = ReadU16(reader), right = ReadU16(reader), indent = ReadU16(reader);
        int16_t leading = ReadS16(reader);
        if (reader.failed) return field;
        field.align = align;
        field.leftMargin = left;
        field.rightMargin = right;
        field.indent = indent;
        field.leading = leading;
    }
    field.variable = ReadString(reader);
    // The initial text comes after the variable name. If the reader has failed by now,
    // `initialText` keeps its default.
    if (hasText && !reader.failed) field.initialText = ReadString(reader);
    return field;
}

}  // namespace kelpo::player
