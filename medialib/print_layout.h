// What printing computes without a device: the lines printText2 draws and
// the text left over when the rectangle is full, the positions of tabbed
// segments, and picture sizes scaled from screen to printer resolution.
// Widths come from a measuring callback, so the layout is tested with
// fixed-width measures natively and draws with GDI's measures on Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelpo {

// The width of chars[0..count) in the current font, without tabs.
struct TextMeasure {
    int32_t (*width)(void* user, const char16_t* chars, size_t count) = nullptr;
    void* user = nullptr;
};

// A piece of a line between tabs and where it starts, relative to the line.
struct TabSegment {
    size_t start;
    size_t length;
    int32_t x;
};

// The pieces of chars[0..count) with each tab advancing to the next
// multiple of `tabStop` (with a tabStop of 0 or less a tab takes no room).
std::vector<TabSegment> TabSegments(const char16_t* chars, size_t count, int32_t tabStop,
                                    const TextMeasure& measure);
// The width of chars[0..count) with its tabs expanded.
int32_t TabbedWidth(const char16_t* chars, size_t count, int32_t tabStop,
                    const TextMeasure& measure);

struct LaidOutLine {
    size_t start;   // index of the line's first character in the text
    size_t length;  // its characters, without the line break or the spaces it broke at
};

struct TextLayout {
    std::vector<LaidOutLine> lines;
    // Where the text that did not fit starts; the text's length when all fitted.
    size_t rest = 0;
};

// Lays text out in a box `width` x `height` with lines `lineHeight` high:
// line breaks ("\n", "\r\n", "\r") end lines; with `wrap` a line too wide
// breaks after its last space that fits (or inside a word longer than the
// width), without it lines run on and are clipped by the box. As many
// lines as fit whole; the rest starts at the first line that does not.
TextLayout LayoutText(const char16_t* text, size_t length, int32_t width, int32_t height,
                      int32_t lineHeight, int32_t tabStop, bool wrap, const TextMeasure& measure);

// A picture's side in printer pixels, so that it prints as large as it
// shows on screen: size x printerDpi / screenDpi, rounded down; the size
// itself when a resolution is not positive.
int32_t ScreenToPrinter(int32_t size, int32_t screenDpi, int32_t printerDpi);
// The other way: a side in printer pixels as screen pixels (at least 1 for
// a positive size).
int32_t PrinterToScreen(int32_t size, int32_t screenDpi, int32_t printerDpi);

}  // namespace kelpo
