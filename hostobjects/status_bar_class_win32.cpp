// "_StatusBar_": the main frame's status bar: its panes, icons, colours and
// the progress bar of pane 0. Every method answers false while the bar has
// no window (no main frame).
#include <windows.h>

#include <string>
#include <vector>

#include "host/widgets/status_bar_win32.h"
#include "hostobjects/option_objects.h"
#include "runtime/script_api.h"

namespace kelpo {
namespace {

// The bound passed to BoundedAnsi for pane names and pane texts.
constexpr size_t kMaxPaneText = 1024;

// Each enumerator names the kMethods row at its position.
enum Method {
    kInit,
    kSetPaneText,
    kSetPaneIcon,
    kSetPaneWidth,
    kDisablePane,
    kSetPaneBorder,
    kShow,
    kHide,
};
const MemberRow kMethods[] = {
    {"init",
     "init([panes]) -> Boolean: pane 0 \"Ready\" and one pane for each String of the Array; "
     "\"EXT\", \"CAPS\", \"NUM\", \"SCRL\", \"OVR\", \"REC\", \"KANA\" are keyboard indicators"},
    {"setPaneText", "setPaneText(index, text) -> Boolean: the pane's text"},
    {"setPaneIcon",
     "setPaneIcon(index [, iconFile]) -> Boolean: a 16 by 16 icon before the pane's text, or "
     "none without a file"},
    {"setPaneWidth", "setPaneWidth(index, width) -> Boolean: the width of pane 1 or later"},
    {"disablePane",
     "disablePane(index, flag) -> Boolean: true hides the pane's text, false shows it"},
    {"setPaneBorder", "setPaneBorder(index, flag) -> Boolean: whether the pane has a border"},
    {"show", "show() -> Boolean: shows the status bar"},
    {"hide", "hide() -> Boolean: hides the status bar"},
};
// In kProperties row order. StatusBarProperty also indexes its colorOf array by these values, so
// that array must follow the same order.
enum Property {
    kProgress,
    kBackgroundColor,
    kFrameColor,
    kTextColor,
    kProgressBarColor,
    kProgressTextColor,
};
const MemberRow kProperties[] = {
    {"progress", "Integer: 0 to 100 draws a progress bar of that percentage in pane 0"},
    {"backgroundColor", "Integer: the bar's background colour (0xBBGGRR)"},
    {"frameColor", "Integer: the colour of the panes' frames"},
    {"textColor", "Integer: the colour of the panes' texts"},
    {"progressBarColor", "Integer: the colour of the progress bar"},
    {"progressTextColor", "Integer: the colour of pane 0's text over the progress bar"},
};

// Null both when there is no status bar and when it has no window. Properties use TheStatusBar
// directly, so colours work even without a window.
CMyStatusBar* Bar() {
    CMyStatusBar* bar = TheStatusBar();
    return bar != nullptr && bar->Handle() != nullptr ? bar : nullptr;
}

// The frame lays its bars and its view out again.
void Relayout(HWND bar) {
    // Sends WM_SIZE with the frame's current client size. The frame then shares out its space
    // again after the bar is shown or hidden.
    HWND frame = GetParent(bar);
    RECT client{};
    GetClientRect(frame, &client);
    SendMessageA(frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

bool Init(ScriptContext* context, CMyStatusBar* bar, const Value* args) {
    std::vector<std::string> names;
    if (HasArg(args, 1) && args[1].tag == ValueTag::Array) {
        uint64_t count = args[1].array->length;
        // At most 64 entries are read. An entry that is missing or that BoundedAnsi refuses is
        // skipped, so later names move up. Without an Array, SetPanes gets an empty list.
        for (uint64_t i = 0; i < count && i < 64; ++i) {
            const Value* item = ArrayGet(context, args[1], i);
            std::string name;
            if (item && BoundedAnsi(context, *item, kMaxPaneText, name)) names.push_back(name);
        }
    }
    bar->SetPanes(names);
    return true;
}

int StatusBarMethod(ScriptContext* context, NativeClass*, void*, int member, Value* out,
                    Value* args) {
    CMyStatusBar* bar = Bar();
    *out = MakeBoolean(false);
    if (!bar) return 1;
    // Methods other than init, show and hide fail unless indexGiven holds. The range check stops
    // an index such as 4294967296 from wrapping to 0 in the int cast.
    const int index = IsIntegerArg(args, 1) ? static_cast<int>(args[1].integer) : -1;
    const bool indexGiven =
        IsIntegerArg(args, 1) && args[1].integer >= INT32_MIN && args[1].integer <= INT32_MAX;
    bool result = false;
    switch (member) {
        case kInit: result = Init(context, bar, args); break;
        case kSetPaneText: {
            std::string text;
            result = indexGiven &&
                     BoundedAnsi(context, HasArg(args, 2) ? args[2] : MakeUndefined(), kMaxPaneText,
                                 text) &&
                     bar->SetPaneText(index, text);
            break;
        }
        case kSetPaneIcon: {
            if (!indexGiven) break;
            std::string path;
            HICON icon = nullptr;
            // With no String in arg 2, a null icon is passed, so the pane shows no icon.
            if (IsStringArg(args, 2) && BoundedAnsi(context, args[2], kMaxPathText, path)) {
                icon = LoadSmallIconFile(path);
                if (!icon) break;  // the pane keeps its icon
            }
            result = bar->SetPaneIcon(index, icon);
            break;
        }
        case kSetPaneWidth:
            result = indexGiven && IsIntegerArg(args, 2) &&
                     bar->SetPaneWidth(index, static_cast<int>(args[2].integer));
            break;
        case kDisablePane:
        case kSetPaneBorder: {
            if (!indexGiven) break;
            // A missing flag counts as false.
            bool flag = HasArg(args, 2) && ToBoolean(context, args[2]);
            result = member == kDisablePane ? bar->DisablePane(index, flag)
                                            : bar->SetPaneBorder(index, flag);
            break;
        }
        case kShow:
        case kHide:
            // SW_SHOWNA shows the bar without activating it.
            ShowWindow(bar->Handle(), member == kShow ? SW_SHOWNA : SW_HIDE);
            Relayout(bar->Handle());
            result = true;
            break;
    }
    *out = MakeBoolean(result);
    return 1;
}

int StatusBarProperty(ScriptContext*, NativeClass*, void*, int member, int isSet, Value* io) {
    CMyStatusBar* bar = TheStatusBar();
    // With no status bar, reads give Undefined and writes are ignored.
    if (!bar) {
        if (!isSet) *io = MakeUndefined();
        return 1;
    }
    CMyStatusBar::Colors& colors = bar->ColorsOf();
    // Indexed by member, so slot 0 (kProgress) is null and is never read, because progress is
    // handled on its own.
    COLORREF* colorOf[] = {nullptr,      &colors.background,  &colors.frame,
                           &colors.text, &colors.progressBar, &colors.progressText};
    if (!isSet) {
        *io = member == kProgress ? MakeInteger(bar->Progress())
                                  : MakeInteger(static_cast<int64_t>(*colorOf[member]));
        return 1;
    }
    // Writes that are not Integers, Floats included, are ignored.
    if (io->tag != ValueTag::Integer) return 1;
    if (member == kProgress) {
        // Out of range (and beyond 32 bits) draws no bar.
        int64_t value = io->integer;
        // 42 draws a 42% bar; 150 or -5 become -1, which draws no bar.
        bar->SetProgress(value >= 0 && value <= 100 ? static_cast<int>(value) : -1);
    } else {
        *colorOf[member] = static_cast<COLORREF>(io->integer & 0xFFFFFF);
        bar->Redraw();
    }
    return 1;
}

const ClassSpec kStatusBarClass = {
    .name = "_StatusBar_",
    .text = u"[object StatusBar]",
    .about = "The main window's status bar: panes, indicators, icons, colours and progress",
    .methods = kMethods,
    .method = StatusBarMethod,
    .properties = kProperties,
    .property = StatusBarProperty,
    .call = CallOptionObject,
    .construct = ConstructOptionObject,
};

}  // namespace

void RegisterStatusBarObject(ScriptContext* context) { DefineClass(context, kStatusBarClass); }

}  // namespace kelpo
