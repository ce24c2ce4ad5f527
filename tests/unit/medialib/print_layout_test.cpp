// Printing without a device: printText2's layout with a fixed-width font,
// tab expansion, the scaling of getImageSize and printSWF, and the print
// loop's order of events against a recording device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "medialib/print_layout.h"
#include "medialib/print_loop.h"

namespace kelpo {
namespace {

// Every character 10 units wide.
int32_t FixedWidth(void*, const char16_t*, size_t count) {
    // Width is ten units per character whatever the text, so "one two" measures 70 and a 40-wide
    // box holds exactly four characters.
    return static_cast<int32_t>(count) * 10;
}
const TextMeasure kFixed{FixedWidth, nullptr};

// The lines of a layout as texts, and the rest.
struct Laid {
    std::vector<std::u16string> lines;
    std::u16string rest;
};
Laid Lay(const std::u16string& text, int32_t width, int32_t height, bool wrap = true,
         int32_t tabStop = 80) {
    // The 20 after the box size is what the cases treat as the line height: a 19-high box takes no
    // line, a 40-high box takes two and a 45-high one still only two.
    TextLayout layout =
        LayoutText(text.data(), text.size(), width, height, 20, tabStop, wrap, kFixed);
    Laid laid;
    for (const LaidOutLine& line : layout.lines) {
        // Each laid-out line is a start and length into the caller's text, so the texts are cut
        // from the same string that was laid out.
        laid.lines.push_back(text.substr(line.start, line.length));
    }
    // rest is an offset into the text; when everything fits it equals the size and the substring
    // is empty.
    laid.rest = text.substr(layout.rest);
    return laid;
}

TEST(PrintLayout, LinesAndRest) {
    struct Case {
        const char* name;
        std::u16string text;
        int32_t width, height;
        bool wrap;
        std::vector<std::u16string> lines;
        std::u16string rest;
    };
    // In "wraps at the last space", "one two three" is 130 wide against 90, so the break goes at
    // the space after "two" (70 wide). A word wider than the box with no space, as in "long word
    // cut", is cut every four characters.
    const Case cases[] = {
        {"fits", u"one two", 100, 20, true, {u"one two"}, u""},
        {"empty", u"", 100, 20, true, {}, u""},
        {"wraps at the last space", u"one two three", 90, 100, true, {u"one two", u"three"}, u""},
        {"breaks lines", u"a\nb\r\nc\rd", 100, 100, true, {u"a", u"b", u"c", u"d"}, u""},
        {"blank line kept", u"a\n\nb", 100, 100, true, {u"a", u"", u"b"}, u""},
        {"rest from the first line that does not fit",
         u"aa bb cc dd",
         50,
         40,
         true,
         {u"aa bb", u"cc dd"},
         u""},
        {"rest", u"aa bb cc dd ee", 50, 45, true, {u"aa bb", u"cc dd"}, u"ee"},
        {"long word cut", u"abcdefghij", 40, 100, true, {u"abcd", u"efgh", u"ij"}, u""},
        {"no wrap runs on",
         u"one two three\nfour",
         50,
         100,
         false,
         {u"one two three", u"four"},
         u""},
        {"no wrap rest", u"one\ntwo\nthree", 50, 40, false, {u"one", u"two"}, u"three"},
        {"box lower than a line", u"text", 100, 19, true, {}, u"text"},
        {"no width", u"text", 0, 100, true, {}, u"text"},
        {"wrap consumes the break after it",
         u"aaaa bbbb\ncc",
         40,
         100,
         true,
         {u"aaaa", u"bbbb", u"cc"},
         u""},
    };
    for (const Case& c : cases) {
        Laid laid = Lay(c.text, c.width, c.height, c.wrap);
        EXPECT_EQ(laid.lines, c.lines) << c.name;
        EXPECT_EQ(laid.rest, c.rest) << c.name;
    }
}

TEST(PrintLayout, TabsAdvanceToStops) {
    const std::u16string text = u"ab\tc\t\tdefghij";
    // "ab" ends at 20 and the tab jumps to 80, "c" ends at 90 and two tabs jump to 160 then 240,
    // and "defghij" adds 70, giving 310.
    EXPECT_EQ(TabbedWidth(text.data(), text.size(), 80, kFixed), 240 + 70);
    // Segments are the runs between tabs, each with its x; the run between the two adjacent tabs
    // is empty and does not appear, hence three.
    std::vector<TabSegment> segments = TabSegments(text.data(), text.size(), 80, kFixed);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].x, 0);
    EXPECT_EQ(segments[1].x, 80);
    EXPECT_EQ(segments[1].start, 3u);
    EXPECT_EQ(segments[2].x, 240);
    EXPECT_EQ(segments[2].length, 7u);
    // A wrapped line counts its tabs: "ab\tc d" is 110 wide, "ab\tc" 90.
    Laid laid = Lay(u"ab\tc d", 95, 100);
    EXPECT_EQ(laid.lines, (std::vector<std::u16string>{u"ab\tc", u"d"}));
}

TEST(PrintLayout, ScreenToPrinterResolution) {
    struct Case {
        int32_t size, screen, printer, printed, back;
    };
    // Printed size is size * printer / screen rounded down, and back is size * screen / printer:
    // 100*600/96 = 625 and 100*96/600 = 16. 1*96/600 rounds to 0 but comes back as 1, and
    // 2000000000*600 overflows int32 and saturates to INT32_MAX.
    const Case cases[] = {
        {100, 96, 600, 625, 16},  // 100 screen pixels print 625 printer pixels
        {50, 96, 600, 312, 8},    // rounded down
        {96, 96, 96, 96, 96},
        {96, 96, 72, 72, 128},    // a coarse printer prints fewer pixels, not more
        {100, 0, 600, 100, 100},  // no resolution: as it is
        {1, 96, 600, 6, 1},       // never below one pixel back on screen
        {2000000000, 1, 600, INT32_MAX, 2000000000 / 600},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScreenToPrinter(c.size, c.screen, c.printer), c.printed) << c.size;
        EXPECT_EQ(PrinterToScreen(c.size, c.screen, c.printer), c.back) << c.size;
    }
}

// A device that records what the loop asks of it.
struct Recorder {
    std::string log;
    PrintInfo* info = nullptr;
    // Results returned by open and startDocument; false stops the loop at that step.
    bool opens = true, starts = true;
    // startPage returns false for this page, which the loop treats as a device failure.
    int failPage = -1;
    // What handlers do: page -> set continuePrinting to false in onNewPage
    // or onPrint.
    int stopInNewPage = -1, stopInPrint = -1, pageCount = -1;
    bool keepGoingUntil3 = false;
};

PrintLoopDevice DeviceOf(Recorder& r) {
    PrintLoopDevice device;
    device.user = &r;
    device.event = [](void* user, PrintEvent event, int32_t page) {
        auto& r = *static_cast<Recorder*>(user);
        // Indexed by the event's integer value, so this order has to match PrintEvent's.
        const char* names[] = {"prepare", "begin", "end", "new", "print"};
        r.log += std::string(names[static_cast<int>(event)]);
        if (event == PrintEvent::kNewPage || event == PrintEvent::kPrint) {
            r.log += std::to_string(page);
        }
        r.log += ' ';
        // Sets the range 0..pageCount-1; with pageCount 0 maxPage becomes -1, and the matching
        // case shows one page printed anyway.
        if (event == PrintEvent::kPrepare && r.pageCount >= 0) {
            r.info->minPage = 0;
            r.info->maxPage = r.pageCount - 1;
            r.info->fromPage = 0;
            r.info->toPage = r.pageCount - 1;
        }
        if (event == PrintEvent::kNewPage && page == r.stopInNewPage) {
            r.info->continuePrinting = false;
        }
        if (event == PrintEvent::kNewPage && r.keepGoingUntil3) {
            // True for pages 0 to 2 and false at 3, so the log ends with new3 and no print3.
            r.info->continuePrinting = page < 3;
        }
        if (event == PrintEvent::kPrint && page == r.stopInPrint) {
            r.info->continuePrinting = false;
        }
    };
    device.open = [](void* user, PrintInfo&) {
        auto& r = *static_cast<Recorder*>(user);
        r.log += "open ";
        return r.opens;
    };
    device.startDocument = [](void* user) {
        auto& r = *static_cast<Recorder*>(user);
        r.log += "doc ";
        return r.starts;
    };
    // Not logged: the "device fails" case shows new1 followed by aborted, so the loop starts a
    // page after onNewPage and before onPrint.
    device.startPage = [](void* user, int32_t page) {
        auto& r = *static_cast<Recorder*>(user);
        return page != r.failPage;
    };
    // endPage and cancelled never fail, so only failPage can abort a document.
    device.endPage = [](void*) { return true; };
    device.cancelled = [](void*) { return false; };
    device.endDocument = [](void* user, bool aborted) {
        static_cast<Recorder*>(user)->log += aborted ? "aborted " : "enddoc ";
    };
    device.finish = [](void* user) { static_cast<Recorder*>(user)->log += "finish "; };
    device.release = [](void* user) { static_cast<Recorder*>(user)->log += "release"; };
    return device;
}

TEST(PrintLoop, EventsInOrder) {
    struct Case {
        const char* name;
        Recorder recorder;
        const char* log;
    };
    // Builds a Recorder with one change applied, so each case can be initialised inside the const
    // array.
    auto with = [](auto change) {
        Recorder r;
        change(r);
        return r;
    };
    // Without a page count, onNewPage is still raised for page 1 after page 0, but page 1 is
    // printed only if the handler keeps continuePrinting true. A refused dialog ends everything
    // after open, with no finish or release. A document that does not start skips pages and enddoc
    // but still gets finish, end and release.
    const Case cases[] = {
        {"three pages", with([](Recorder& r) { r.pageCount = 3; }),
         "prepare open begin doc new0 print0 new1 print1 new2 print2 enddoc finish end release"},
        {"no page count: one page; onNewPage may go on", with([](Recorder&) {}),
         "prepare open begin doc new0 print0 new1 enddoc finish end release"},
        {"open-ended while onNewPage keeps going",
         with([](Recorder& r) { r.keepGoingUntil3 = true; }),
         "prepare open begin doc new0 print0 new1 print1 new2 print2 new3 enddoc finish end "
         "release"},
        {"stopped in onNewPage", with([](Recorder& r) { r.pageCount = 3, r.stopInNewPage = 1; }),
         "prepare open begin doc new0 print0 new1 enddoc finish end release"},
        {"stopped in onPrint", with([](Recorder& r) { r.pageCount = 5, r.stopInPrint = 1; }),
         "prepare open begin doc new0 print0 new1 print1 enddoc finish end release"},
        {"page count 0 prints one page", with([](Recorder& r) { r.pageCount = 0; }),
         "prepare open begin doc new0 print0 enddoc finish end release"},
        {"cancelled dialog", with([](Recorder& r) { r.opens = false; }), "prepare open "},
        {"document not started", with([](Recorder& r) { r.starts = false; }),
         "prepare open begin doc finish end release"},
        {"device fails", with([](Recorder& r) { r.pageCount = 3, r.failPage = 1; }),
         "prepare open begin doc new0 print0 new1 aborted finish end release"},
    };
    for (const Case& c : cases) {
        // A copy, because the cases are const and the callbacks write the log; info must be
        // pointed at before the loop runs.
        Recorder r = c.recorder;
        PrintInfo info;
        r.info = &info;
        // The device keeps a pointer to r, so r has to outlive the call.
        RunPrintLoop(info, DeviceOf(r));
        EXPECT_EQ(r.log, c.log) << c.name;
    }
}

TEST(PrintLoop, BackwardsRange) {
    Recorder r;
    PrintInfo info;
    r.info = &info;
    PrintLoopDevice device = DeviceOf(r);
    // Replacing open drops "open" from the log and sets a range whose from page lies above its to
    // page.
    device.open = [](void*, PrintInfo& info) {
        info.minPage = 0, info.maxPage = 9, info.fromPage = 4, info.toPage = 2;
        return true;
    };
    RunPrintLoop(info, device);
    // The loop counts down from fromPage to toPage, giving pages 4, 3 and 2.
    EXPECT_EQ(r.log,
              "prepare begin doc new4 print4 new3 print3 new2 print2 enddoc finish end release");
}

}  // namespace
}  // namespace kelpo
