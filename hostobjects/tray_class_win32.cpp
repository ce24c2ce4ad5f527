// "_Tray_": the tray icon (ID 128) of the main window, its tooltip and
// balloon, and the five mouse handlers the main frame calls for tray
// notifications while the host's own handling is switched off.
#include <windows.h>

#include <string>

#include "host/widgets/tray_icon_win32.h"
#include "hostobjects/option_handlers.h"
#include "hostobjects/option_objects.h"
#include "hostobjects/projector_port_win32.h"
#include "hostobjects/tray_events.h"
#include "runtime/script_api.h"

namespace kelpo {
namespace {

// Each enumerator names the kMethods row at its position.
enum Method { kAdd, kRemove, kShowBalloonTip };
const MemberRow kMethods[] = {
    {"add", "add() -> Boolean: shows the tray icon; false when it is shown or has no icon"},
    {"remove", "remove() -> Boolean: removes the tray icon; false when it is not shown"},
    {"showBalloonTip",
     "showBalloonTip() -> Boolean: shows the balloon of balloonTip, balloonTitle, "
     "balloonTimeout and balloonIcon; false when the icon is not shown"},
};
// In kProperties row order. The five handler members must stay consecutive, from kOnMouseMove on,
// because SlotOf offsets from kOnMouseMove.
enum Property {
    kTip,
    kIcon,
    kBalloonTip,
    kBalloonTitle,
    kBalloonTimeout,
    kBalloonIcon,
    kUseDefaultHandler,
    kOnMouseMove,
    kOnLClicked,
    kOnRClicked,
    kOnLDblClicked,
    kOnRDblClicked,
};
const MemberRow kProperties[] = {
    {"tip", "String: the tooltip (at most 127 characters); updates a shown icon"},
    {"icon", "write-only: an icon file (16 by 16) that becomes the tray icon"},
    {"balloonTip", "String: the balloon's text (at most 255 characters)"},
    {"balloonTitle", "String: the balloon's title (at most 63 characters)"},
    {"balloonTimeout", "Integer: how long the balloon shows, in milliseconds"},
    {"balloonIcon", "write-only: the balloon's icon, \"info\", \"warning\" or \"error\""},
    {"useDefaultHandler",
     "Boolean: the host answers the mouse itself (double-click shows or hides the window, "
     "right click opens the tray menu) instead of the handlers"},
    {"onMouseMove", "Function: called when the mouse moves over the icon"},
    {"onLClicked", "Function: called when the left button is released over the icon"},
    {"onRClicked", "Function: called when the right button is released over the icon"},
    {"onLDblClicked", "Function: called on a left double-click on the icon"},
    {"onRDblClicked", "Function: called on a right double-click on the icon"},
};

// Maps a handler member to the slot at the same distance from TrayMouseMove. kOnRClicked is 2 past
// kOnMouseMove, so it maps to the slot 2 past TrayMouseMove. It is only reached for the five
// handler members.
OptionSlot SlotOf(int member) {
    return static_cast<OptionSlot>(static_cast<int>(OptionSlot::TrayMouseMove) + member -
                                   kOnMouseMove);
}

// The methods take no arguments. add shows the icon on the projector's main window.
int TrayMethod(ScriptContext*, NativeClass*, void*, int member, Value* out, Value*) {
    switch (member) {
        case kAdd: *out = MakeBoolean(AddTrayIcon(ProjectorMainWindow())); break;
        case kRemove: *out = MakeBoolean(RemoveTrayIcon()); break;
        case kShowBalloonTip: *out = MakeBoolean(ShowTrayBalloon()); break;
    }
    return 1;
}

int TrayProperty(ScriptContext* context, NativeClass*, void*, int member, int isSet, Value* io) {
    TrayIcon& tray = TheTrayIcon();
    if (!isSet) {
        // Reads cover every non-handler member, so the default branch only sees the handlers. icon
        // and balloonIcon are write-only and read as Undefined.
        switch (member) {
            case kTip: *io = AnsiString(context, tray.tip); break;
            case kBalloonTip: *io = AnsiString(context, tray.balloonText); break;
            case kBalloonTitle: *io = AnsiString(context, tray.balloonTitle); break;
            case kBalloonTimeout: *io = MakeInteger(tray.balloonTimeout); break;
            case kUseDefaultHandler: *io = MakeBoolean(tray.useDefaultHandler); break;
            case kIcon:
            case kBalloonIcon: *io = MakeUndefined(); break;
            default: *io = OptionHandler(context, SlotOf(member)); break;
        }
        return 1;
    }
    const Value& value = *io;
    std::string text;
    switch (member) {
        case kTip:
            // The text is kept only if BoundedAnsi accepts it within kMaxTrayTip; otherwise the
            // tip is unchanged.
            if (BoundedAnsi(context, value, kMaxTrayTip, text)) SetTrayTip(text);
            break;
        case kIcon:
            // The file is loaded as a 16 by 16 icon. A file that fails to load gives a null
            // handle.
            if (BoundedAnsi(context, value, kMaxPathText, text))
                SetTrayIconImage(static_cast<HICON>(
                    LoadImageA(nullptr, text.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE)));
            break;
        case kBalloonTip:
            // Only stored here; showBalloonTip uses it later.
            if (BoundedAnsi(context, value, kMaxBalloonText, text)) tray.balloonText = text;
            break;
        case kBalloonTitle:
            if (BoundedAnsi(context, value, kMaxBalloonTitle, text)) tray.balloonTitle = text;
            break;
        case kBalloonTimeout:
            // Other types are ignored. 2500.9 stores 2500, while -1 and 5e9 store 0.
            if (value.tag == ValueTag::Integer || value.tag == ValueTag::Float) {
                double number = value.tag == ValueTag::Integer ? static_cast<double>(value.integer)
                                                               : value.number;
                // A Float is truncated; out of range counts as no time.
                tray.balloonTimeout =
                    number >= 0 && number < 4294967296.0 ? static_cast<uint32_t>(number) : 0;
            }
            break;
        case kBalloonIcon:
            // A non-String value sets the kind to 0. A String is converted with a bound of 16,
            // then mapped by BalloonIconKind.
            tray.balloonIcon = value.tag == ValueTag::String
                                   ? BalloonIconKind(AnsiOfValue(context, value, 16))
                                   : 0;
            break;
        case kUseDefaultHandler: tray.useDefaultHandler = ToBoolean(context, value) != 0; break;
        // Every non-handler member has its own case, so only the five handlers reach this branch.
        default: SetOptionHandler(context, SlotOf(member), value, false); break;
    }
    return 1;
}

const ClassSpec kTrayClass = {
    .name = "_Tray_",
    .text = u"[object SysTray]",
    .about = "The main window's tray icon: icon, tooltip, balloon and mouse handlers",
    .methods = kMethods,
    .method = TrayMethod,
    .properties = kProperties,
    .property = TrayProperty,
    .call = CallOptionObject,
    .construct = ConstructOptionObject,
};

}  // namespace

// Messages other than the five tray mouse messages answer false without calling anything.
bool RunTrayHandler(UINT mouseMessage) {
    OptionSlot slot;
    switch (mouseMessage) {
        case WM_MOUSEMOVE: slot = OptionSlot::TrayMouseMove; break;
        case WM_LBUTTONUP: slot = OptionSlot::TrayLClicked; break;
        case WM_RBUTTONUP: slot = OptionSlot::TrayRClicked; break;
        case WM_LBUTTONDBLCLK: slot = OptionSlot::TrayLDblClicked; break;
        case WM_RBUTTONDBLCLK: slot = OptionSlot::TrayRDblClicked; break;
        default: return false;
    }
    return CallOptionHandler(slot, "_Tray_", nullptr);
}

void RegisterTrayObject(ScriptContext* context) { DefineClass(context, kTrayClass); }

}  // namespace kelpo
