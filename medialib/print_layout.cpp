// Text layout and resolution scaling for printing (see print_layout.h).
#include "medialib/print_layout.h"

#include <algorithm>

namespace kelpo {

namespace {

bool IsBreak(char16_t c) { return c == u'\n' || c == u'\r'; }

// The index just past the line break at `at` ("\r\n" counts as one).
size_t PastBreak(const char16_t* text, size_t length, size_t at) {
    if (at >= length) return length;
    if (text[at] == u'\r' && at + 1 < length && text[at + 1] == u'\n') return at + 2;
    return at + 1;
}

// The longest prefix of text[start..end) no wider than `width`: widths grow
// with the prefix, so a binary search finds it in few measures.
size_t FittingEnd(const char16_t* text, size_t start, size_t end, int32_t width, int32_t tabStop,
                  const TextMeasure& measure) {
    size_t low = start, high = end;  // text[start..low) fits
    while (low < high) {
        size_t middle = low + (high - low + 1) / 2;
        if (TabbedWidth(text + start, middle - start, tabStop, measure) <= width) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

}  // namespace

std::vector<TabSegment> TabSegments(const char16_t* chars, size_t count, int32_t tabStop,
                                    const TextMeasure& measure) {
    std::vector<TabSegment> segments;
    int64_t x = 0;
    size_t start = 0;
    for (size_t i = 0; i <= count; i++) {
        if (i < count && chars[i] != u'\t') continue;
        if (i > start) {
            segments.push_back({start, i - start, static_cast<int32_t>(x)});
            x += measure.width(measure.user, chars + start, i - start);
        }
        if (i < count && tabStop > 0) x = (x / tabStop + 1) * tabStop;
        x = std::min<int64_t>(x, INT32_MAX);
        start = i + 1;
    }
    return segments;
}

int32_t TabbedWidth(const char16_t* chars, size_t count, int32_t tabStop,
                    const TextMeasure& measure) {
    int64_t x = 0;
    size_t start = 0;
    for (size_t i = 0; i <= count; i++) {
        if (i < count && chars[i] != u'\t') continue;
        if (i > start) x += measure.width(measure.user, chars + start, i - start);
        if (i < count && tabStop > 0) x = (x / tabStop + 1) * tabStop;
        x = std::min<int64_t>(x, INT32_MAX);
        start = i + 1;
    }
    return static_cast<int32_t>(x);
}

TextLayout LayoutText(const char16_t* text, size_t length, int32_t width, int32_t height,
                      int32_t lineHeight, int32_t tabStop, bool wrap, const TextMeasure& measure) {
    TextLayout layout;
    const int64_t maxLines = lineHeight > 0 && height > 0 ? height / lineHeight : 0;
    size_t at = 0;
    while (at < length && static_cast<int64_t>(layout.lines.size()) < maxLines && width > 0) {
        size_t end = at;
        while (end < length && !IsBreak(text[end])) end++;
        if (!wrap || TabbedWidth(text + at, end - at, tabStop, measure) <= width) {
            layout.lines.push_back({at, end - at});
            at = PastBreak(text, length, end);
            continue;
        }
        size_t fits = FittingEnd(text, at, end, width, tabStop, measure);
        // Break after the last space that fits; a word wider than the line
        // is cut where it stops fitting (at least one character, so the
        // layout always moves on).
        size_t cut = fits;
        while (cut > at && text[cut] != u' ' && text[cut - 1] != u' ') cut--;
        if (cut == at) cut = std::max(fits, at + 1);
        size_t lineEnd = cut;
        while (lineEnd > at && text[lineEnd - 1] == u' ') lineEnd--;
        layout.lines.push_back({at, lineEnd - at});
        at = cut;
        while (at < end && text[at] == u' ') at++;
        // A wrap that ends right at the paragraph's break consumes the break.
        if (at == end && at < length) at = PastBreak(text, length, end);
    }
    layout.rest = at;
    return layout;
}

int32_t ScreenToPrinter(int32_t size, int32_t screenDpi, int32_t printerDpi) {
    if (screenDpi <= 0 || printerDpi <= 0) return size;
    int64_t scaled = static_cast<int64_t>(size) * printerDpi / screenDpi;
    return static_cast<int32_t>(std::clamp<int64_t>(scaled, INT32_MIN, INT32_MAX));
}

int32_t PrinterToScreen(int32_t size, int32_t screenDpi, int32_t printerDpi) {
    if (screenDpi <= 0 || printerDpi <= 0) return size;
    int64_t scaled = static_cast<int64_t>(size) * screenDpi / printerDpi;
    if (size > 0 && scaled < 1) scaled = 1;
    return static_cast<int32_t>(std::clamp<int64_t>(scaled, INT32_MIN, INT32_MAX));
}

}  // namespace kelpo
