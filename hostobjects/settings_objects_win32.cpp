// "_Appearance_", "_SizeAndPos_", "_Interaction_" and "_Behaviour_": views
// of the project settings' groups. A value of the wrong kind is ignored; a
// change takes effect at once through the main frame's appearance
// operations, so what a script sets is what the option pages show and what
// the next save stores.
#include <windows.h>

#include <cstring>
#include <string>

#include "host/widgets/interaction_locks_win32.h"
#include "host/data/project_data.h"
#include "host/widgets/tray_icon_win32.h"
#include "syslib/hot_key_text_win32.h"
#include "hostobjects/option_objects.h"
#include "hostobjects/projector_port_win32.h"
#include "runtime/script_api.h"

namespace kelpo {
namespace {

// Resource id of the application icon that ShowInTray loads for the tray.
constexpr int kApplicationIcon = 128;

// Every accessor reads and writes the project's settings in place, so whatever else reads
// TheProject() sees the change, as well as the next save.
ProjectSettings& Settings() { return TheProject().settings; }

bool IsInteger(const Value& value) { return value.tag == ValueTag::Integer; }
// Reinterprets the integer as an unsigned 32-bit word, so -1 is stored as 0xFFFFFFFF.
uint32_t AsWord(const Value& value) { return static_cast<uint32_t>(value.integer); }
// Uses the script's own truthiness, so values other than Booleans are accepted for Boolean
// options.
bool Truth(ScriptContext* context, const Value& value) { return ToBoolean(context, value) != 0; }

// Copies a String of at most 259 ANSI characters into a path-sized field.
bool StoreText(ScriptContext* context, const Value& value, char (&field)[kPathTextSize]) {
    std::string text;
    // The limit of kPathTextSize - 1 leaves room for the terminator, which memcpy copies along
    // with the text by using size() + 1. When BoundedAnsi refuses, the field is left as it was.
    if (!BoundedAnsi(context, value, kPathTextSize - 1, text)) return false;
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}

// ---- _Appearance_

enum AppearanceProperty { kWindowShape, kBorderStyle, kBorderIcons, kScaleMode, kCaption, kIcon };
// Kept in the order of the AppearanceProperty enum that the accessor switches on.
const MemberRow kAppearanceProperties[] = {
    {"windowShape",
     "Integer or String: 0 rectangle, 1 transparent background, or the name of the clip-shape "
     "mask (shape 2); applied at once"},
    {"borderStyle",
     "Integer: the border style flags ($BSNONE ...); the frame, size and position are applied "
     "again"},
    {"borderIcons", "Integer: the border icon flags ($BIMAXIMIZE ...); applied like borderStyle"},
    {"scaleMode", "Integer: the player's scale mode ($SMSHOWALL ...); applied at once"},
    {"caption", "String: the window caption (at most 259 characters)"},
    {"icon", "write-only: an icon file (16 by 16) that becomes the window's icon"},
};

// The window class's icon as set by a script; the application's own icon
// is a resource and is never destroyed.
HICON gScriptWindowIcon = nullptr;

// Does nothing without a main window or an acceptable path. Both class icons are set and
// WM_SETICON is sent for both sizes so the window shows the icon at once. The previous script icon
// is destroyed only after the new one is installed, so the window never holds a destroyed icon.
// The icon is not stored in the settings.
void SetWindowIconFile(ScriptContext* context, const Value& value) {
    std::string path;
    HWND main = ProjectorMainWindow();
    if (!main || !BoundedAnsi(context, value, kMaxPathText, path)) return;
    HICON icon =
        static_cast<HICON>(LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
    if (!icon) return;  // the previous icon stays
    SetClassLongPtrA(main, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
    SetClassLongPtrA(main, GCLP_HICONSM, reinterpret_cast<LONG_PTR>(icon));
    SendMessageA(main, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SendMessageA(main, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    if (gScriptWindowIcon) DestroyIcon(gScriptWindowIcon);
    gScriptWindowIcon = icon;
}

// Returns 1 in every case, including ignored writes, so a value of the wrong kind is dropped
// without an error reaching the script.
int AppearanceProperty(ScriptContext* context, NativeClass*, void*, int member, int isSet,
                       Value* io) {
    AppearanceSettings& appearance = Settings().appearance;
    if (!isSet) {
        switch (member) {
            // Shape reads back as the mask name when it is kShapeMask, otherwise as the stored
            // number.
            case kWindowShape:
                *io = appearance.windowShape == kShapeMask
                          ? AnsiString(context, appearance.maskName)
                          : MakeInteger(appearance.windowShape);
                break;
            case kBorderStyle: *io = MakeInteger(appearance.borderStyle); break;
            case kBorderIcons: *io = MakeInteger(appearance.borderIcons); break;
            case kScaleMode: *io = MakeInteger(appearance.scaleMode); break;
            case kCaption: *io = AnsiString(context, appearance.caption); break;
            // The icon member is write-only, so reading it gives Undefined.
            default: *io = MakeUndefined(); break;
        }
        return 1;
    }
    const Value& value = *io;
    switch (member) {
        case kWindowShape:
            // An Integer is stored as the shape number as given. Anything else is tried as a mask
            // name, and when that conversion fails the shape, the mask name and the window stay as
            // they were.
            if (IsInteger(value)) {
                appearance.windowShape = AsWord(value);
            } else if (StoreText(context, value, appearance.maskName)) {
                appearance.windowShape = kShapeMask;
            } else {
                return 1;
            }
            // Reached only after one of the two stores succeeded.
            ApplyProjectorSettings(SettingsChange::Shape);
            break;
        case kBorderStyle:
        case kBorderIcons:
            if (!IsInteger(value)) return 1;
            (member == kBorderStyle ? appearance.borderStyle : appearance.borderIcons) =
                AsWord(value);
            ApplyProjectorSettings(SettingsChange::Frame);
            break;
        case kScaleMode:
            if (!IsInteger(value)) return 1;
            appearance.scaleMode = AsWord(value);
            if (HWND main = ProjectorMainWindow())
                SendMessageA(main, 0x87D1, 0, static_cast<LPARAM>(appearance.scaleMode));
            break;
        case kCaption:
            if (!StoreText(context, value, appearance.caption)) return 1;
            // The setting is updated even without a main window; the window text follows only when
            // one exists.
            if (HWND main = ProjectorMainWindow()) SetWindowTextA(main, appearance.caption);
            break;
        case kIcon: SetWindowIconFile(context, value); break;
    }
    return 1;
}

// Call and construct both use the shared option-object handlers, so calling _Appearance_ and
// constructing it behave alike.
const ClassSpec kAppearanceClass = {
    .name = "_Appearance_",
    .text = u"[object Appearance]",
    .about = "The main window's appearance options: shape, border, icons, scale mode, caption",
    .properties = kAppearanceProperties,
    .property = AppearanceProperty,
    .call = CallOptionObject,
    .construct = ConstructOptionObject,
};

const IntegerConstant kAppearanceConstants[] = {
    {"$WSRECTANGLE", 0, "Integer 0: windowShape, a rectangular window"},
    {"$WSTRANSPARENT", 1, "Integer 1: windowShape, a transparent background"},
    {"$BSNONE", kBorderNone, "Integer 1: borderStyle, no border"},
    {"$BSSINGLE", kBorderSingle, "Integer 16: borderStyle, a single border"},
    {"$BSRESIZABLE", kBorderResizable, "Integer 256: borderStyle, a resizable border"},
    {"$BSSMALLCAPTION", kBorderSmallCaption, "Integer 4096: borderStyle, a small caption"},
    {"$BSHIDETASKBUTTON", kBorderHideTaskbarButton,
     "Integer 0x10000: borderStyle, no taskbar button"},
    {"$BIMAXIMIZE", kIconMaximize, "Integer 1: borderIcons, the maximize box"},
    {"$BIMINIMIZE", kIconMinimize, "Integer 16: borderIcons, the minimize box"},
    {"$BISYSTEMMENU", kIconSystemMenu, "Integer 256: borderIcons, the system menu"},
    {"$BIHELP", kIconHelp, "Integer 4096: borderIcons, the help button"},
    {"$SMSHOWALL", kScaleShowAll, "Integer 1: scaleMode, show all"},
    {"$SMNORMAL", kScaleNoScale, "Integer 16: scaleMode, 100%"},
    {"$SMNOBORDER", kScaleNoBorder, "Integer 2: scaleMode, no border"},
    {"$SMSTRETCHFIT", kScaleExactFit, "Integer 256: scaleMode, exact fit"},
};

// ---- _SizeAndPos_

enum SizeAndPosProperty { kWindowSize, kPos, kKeepRatio };
// Kept in the order of the SizeAndPosProperty enum.
const MemberRow kSizeAndPosProperties[] = {
    {"windowSize",
     "Integer: the window size ($SSDEFAULT ...); setting it applies size, position and shape"},
    {"pos", "Integer: the position ($ASTOPLEFT ..., 9 custom); applied like windowSize"},
    {"bKeepRatio", "Boolean: whether resizing keeps the movie's aspect ratio"},
};
// Kept in the order of kSizeAndPosMethods, and the accessor below relies on that order.
enum SizeAndPosMethod { kSetCustomPos, kSetCustomSize, kSetCustomSizeAndPos };
const MemberRow kSizeAndPosMethods[] = {
    {"setCustomPos", "setCustomPos(x, y) -> nothing: a custom position (pos 9), applied"},
    {"setCustomSize",
     "setCustomSize(width, height) -> nothing: a custom size (windowSize 3), applied"},
    {"setCustomSizeAndPos",
     "setCustomSizeAndPos(x, y, width, height) -> nothing: both of the above at once"},
};

int SizeAndPosProperty(ScriptContext* context, NativeClass*, void*, int member, int isSet,
                       Value* io) {
    SizeAndPosSettings& sizeAndPos = Settings().sizeAndPos;
    if (!isSet) {
        switch (member) {
            case kWindowSize: *io = MakeInteger(sizeAndPos.windowSize); break;
            case kPos: *io = MakeInteger(sizeAndPos.pos); break;
            // Any member other than windowSize and pos reads as bKeepRatio.
            default: *io = MakeBoolean(sizeAndPos.bKeepRatio != 0); break;
        }
        return 1;
    }
    if (member == kKeepRatio) {
        // Stored as 0 or 1, with no settings change sent to the main frame.
        sizeAndPos.bKeepRatio = Truth(context, *io) ? 1 : 0;
        return 1;
    }
    if (!IsInteger(*io)) return 1;
    (member == kWindowSize ? sizeAndPos.windowSize : sizeAndPos.pos) = AsWord(*io);
    ApplyProjectorSettings(SettingsChange::SizeAndPos);
    return 1;
}

// Arguments are read from args[1] on. Every needed one must be an Integer, or the call changes
// nothing and applies nothing.
int SizeAndPosMethod(ScriptContext*, NativeClass*, void*, int member, Value*, Value* args) {
    SizeAndPosSettings& sizeAndPos = Settings().sizeAndPos;
    const int needed = member == kSetCustomSizeAndPos ? 4 : 2;
    for (int k = 1; k <= needed; ++k)
        if (!IsIntegerArg(args, k)) return 1;
    // Each argument is cut to 16 bits, so 70000 becomes 4464 and -1 becomes 65535.
    auto word = [&](int k) { return static_cast<uint16_t>(args[k].integer); };
    if (member == kSetCustomPos || member == kSetCustomSizeAndPos) {
        // 9 is the custom position, beyond $ASTOPLEFT through $ASBOTTOMRIGHT (0 to 8).
        sizeAndPos.pos = 9;
        sizeAndPos.left = word(1);
        sizeAndPos.top = word(2);
    }
    if (member == kSetCustomSize) {
        // 3 is $SSCUSTOMIZED.
        sizeAndPos.windowSize = 3;
        sizeAndPos.width = word(1);
        sizeAndPos.height = word(2);
    }
    // For setCustomSizeAndPos the size comes from arguments 3 and 4, after the position taken from
    // 1 and 2.
    if (member == kSetCustomSizeAndPos) {
        sizeAndPos.windowSize = 3;
        sizeAndPos.width = word(3);
        sizeAndPos.height = word(4);
    }
    // One change is applied after all fields are stored. For example, setCustomSizeAndPos(10, 20,
    // 640, 480) stores pos 9 at (10, 20) and windowSize 3 of 640 by 480, then applies once.
    ApplyProjectorSettings(SettingsChange::SizeAndPos);
    return 1;
}

const ClassSpec kSizeAndPosClass = {
    .name = "_SizeAndPos_",
    .text = u"[object SizeAndPos]",
    .about = "The main window's size and position options",
    .methods = kSizeAndPosMethods,
    .method = SizeAndPosMethod,
    .properties = kSizeAndPosProperties,
    .property = SizeAndPosProperty,
    .call = CallOptionObject,
    .construct = ConstructOptionObject,
};

// Values repeat between the windowSize and pos constants because each group belongs to its own
// property.
const IntegerConstant kSizeAndPosConstants[] = {
    {"$SSDEFAULT", 0, "Integer 0: windowSize, the movie's own size"},
    {"$SSFULLSCREEN", 1, "Integer 1: windowSize, full screen"},
    {"$SSMAXIMIZED", 2, "Integer 2: windowSize, maximized"},
    {"$SSCUSTOMIZED", 3, "Integer 3: windowSize, a custom size"},
    {"$SSPERCENT", 4, "Integer 4: windowSize, a percentage of the desktop"},
    {"$ASTOPLEFT", 0, "Integer 0: pos, top left"},
    {"$ASTOPCENTER", 1, "Integer 1: pos, top centre"},
    {"$ASTOPRIGHT", 2, "Integer 2: pos, top right"},
    {"$ASCENTERLEFT", 3, "Integer 3: pos, centre left"},
    {"$ASSCREENCENTER", 4, "Integer 4: pos, the screen's centre"},
    {"$ASCENTERRIGHT", 5, "Integer 5: pos, centre right"},
    {"$ASBOTTOMLEFT", 6, "Integer 6: pos, bottom left"},
    {"$ASBOTTOMCENTER", 7, "Integer 7: pos, bottom centre"},
    {"$ASBOTTOMRIGHT", 8, "Integer 8: pos, bottom right"},
};

// ---- _Interaction_

enum InteractionProperty {
    kLBtnClk,
    kRBtnClk,
    kKeyPress,
    // Members up to kExitKeys index the words array in InteractionProperty, so these four must
    // stay first and in this order.
    kExitKeys,
    kHotKey,
    // From here on members index kLockBits through member - kDisableAltTab, so they must keep
    // kLockBits' order.
    kDisableAltTab,
    kDisableCursor,
    kDisableScr,
};
const MemberRow kInteractionProperties[] = {
    {"lBtnClk", "Integer: the left button ($LBSEND, $LBDRAG, $LBIGNORE)"},
    {"rBtnClk", "Integer: the right button ($RBSEND, $RBCONTEXTMENU, $RBIGNORE)"},
    {"keyPress", "Integer: key presses ($KPSEND, $KPIGNORE, $KPDISABLEWINDOWKEYS)"},
    {"exitKeys", "Integer: the keys that close the window ($EKESC, $EKHOTKEY)"},
    {"hotKey", "String: the exit hot key, \"None\" or like \"Ctrl+Shift+F5\""},
    {"bDisableAltTab", "Boolean: Alt+Tab and Ctrl+Alt+Del blocked (Windows 9x only)"},
    {"bDisableCursor", "Boolean: the mouse cursor hidden"},
    {"bDisableScr", "Boolean: the screen saver switched off"},
};
// Lock bits in the order bDisableAltTab, bDisableCursor, bDisableScr.
const uint32_t kLockBits[] = {kLockAltTab, kLockCursor, kLockScreenSaver};

int InteractionProperty(ScriptContext* context, NativeClass*, void*, int member, int isSet,
                        Value* io) {
    InteractionSettings& interaction = Settings().interaction;
    uint32_t* words[] = {&interaction.lBtnClk, &interaction.rBtnClk, &interaction.keyPress,
                         &interaction.exitKeys};
    if (!isSet) {
        if (member <= kExitKeys) {
            *io = MakeInteger(*words[member]);
        } else if (member == kHotKey) {
            *io =
                AnsiString(context, HotKeyText(interaction.hotKeyCode, interaction.hotKeyModifiers,
                                               HotKeyForm::kSettings));
        } else {
            *io = MakeBoolean((interaction.lockFlags & kLockBits[member - kDisableAltTab]) != 0);
        }
        return 1;
    }
    if (member <= kExitKeys) {
        // A non-Integer is ignored, and unlike the lock members these words trigger no reapply
        // here.
        if (IsInteger(*io)) *words[member] = AsWord(*io);
    } else if (member == kHotKey) {
        std::string text;
        uint16_t key = 0, modifiers = 0;
        // The text is limited to 127 characters and stored only when it parses, so an unknown key
        // name keeps the old hot key. The key and modifiers are written together.
        if (BoundedAnsi(context, *io, 127, text) &&
            ParseHotKeyText(text, HotKeyForm::kSettings, &key, &modifiers)) {
            interaction.hotKeyCode = key;
            interaction.hotKeyModifiers = modifiers;
        }
    } else {
        uint32_t bit = kLockBits[member - kDisableAltTab];
        if (Truth(context, *io)) {
            interaction.lockFlags |= bit;
        } else {
            interaction.lockFlags &= ~bit;
        }
        // The whole flag word is reapplied after each toggle.
        ReapplyInteractionLocks(interaction.lockFlags);
    }
    return 1;
}

const ClassSpec kInteractionClass = {
    .name = "_Interaction_",
    .text = u"[object Interaction]",
    .about = "The mouse, keyboard and lock options of the main window",
    .properties = kInteractionProperties,
    .property = InteractionProperty,
    .call = CallOptionObject,
    .construct = ConstructOptionObject,
};

const IntegerConstant kInteractionConstants[] = {
    {"$LBSEND", 0, "Integer 0: lBtnClk, the left button goes to the player"},
    {"$LBDRAG", 1, "Integer 1: lBtnClk, the left button drags the window"},
    {"$LBIGNORE", 2, "Integer 2: lBtnClk, the left button is ignored"},
    {"$RBSEND", 0, "Integer 0: rBtnClk, the player's menu"},
    {"$RBCONTEXTMENU", 1, "Integer 1: rBtnClk, the context menu"},
    {"$RBIGNORE", 2, "Integer 2: rBtnClk, the right button is ignored"},
    {"$KPSEND", 1, "Integer 1: keyPress, keys go to the player"},
    {"$KPIGNORE", 16, "Integer 16: keyPress, keys are ignored"},
    {"$KPDISABLEWINDOWKEYS", 256, "Integer 256: keyPress, the Windows keys are disabled"},
    {"$EKESC", 1, "Integer 1: exitKeys, Esc closes the window"},
    {"$EKHOTKEY", 16, "Integer 16: exitKeys, the hot key closes the window"},
};

// ---- _Behaviour_

enum BehaviourProperty {
    // The first two members have no flag bit (0 in flagOf) and are kept in contextMenu instead;
    // the rest index flagOf by member.
    kAllowExtendContextMenu,
    kExtendContextMenu,
    kAutoPlay,
    kStartMinimized,
    kAlwaysOnTop,
    kShowInSystemTray,
};
const MemberRow kBehaviourProperties[] = {
    {"bAllowExtendContextMenu", "Boolean: whether the context menu may carry the project's items"},
    {"extendContextMenu",
     "Integer: the context menu's items ($CMCONFIGURE ...); setting adds the given items"},
    {"bAutoPlay", "Boolean: movies start playing when loaded"},
    {"bStartMinimized", "Boolean: the window starts minimized; applied at once"},
    {"bAlwaysOnTop", "Boolean: the window stays on top; applied at once"},
    {"bShowInSystemTray", "Boolean: the tray icon with the application's icon is shown"},
};
// Bit of contextMenu that, when set, forbids the project's items; bAllowExtendContextMenu reads
// its inverse.
constexpr uint32_t kContextMenuLocked = 2;
// Mask of the four item bits 1, 16, 256 and 4096, the $CM constants below.
constexpr uint32_t kContextMenuItems = 0x1111;

void ShowInTray(bool show) {
    BehaviourSettings& behaviour = Settings().behaviour;
    if (!show) {
        behaviour.flags &= ~kBehaviourShowInSystemTray;
        RemoveTrayIcon();
        return;
    }
    // Marks the tray as showing the application icon as well as being shown.
    behaviour.flags |= kBehaviourShowInSystemTray | kBehaviourTrayUsesAppIcon;
    SetTrayIconImage(static_cast<HICON>(LoadImageA(
        GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kApplicationIcon), IMAGE_ICON, 16, 16, 0)));
    HWND main = ProjectorMainWindow();
    // The tip is the caption cut to 127 characters, or empty without a main window.
    char caption[128] = "";
    if (main) GetWindowTextA(main, caption, sizeof caption);
    SetTrayTip(caption);
    AddTrayIcon(main);
}

int BehaviourProperty(ScriptContext* context, NativeClass*, void*, int member, int isSet,
                      Value* io) {
    BehaviourSettings& behaviour = Settings().behaviour;
    // Indexed by member, with 0 for the two context-menu members, which never reach the flag
    // paths.
    const uint32_t flagOf[] = {0,
                               0,
                               kBehaviourAutoPlay,
                               kBehaviourStartMinimized,
                               kBehaviourAlwaysOnTop,
                               kBehaviourShowInSystemTray};
    if (!isSet) {
        switch (member) {
            case kAllowExtendContextMenu:
                *io = MakeBoolean((behaviour.contextMenu & kContextMenuLocked) == 0);
                break;
            case kExtendContextMenu:
                *io = MakeInteger(behaviour.contextMenu & kContextMenuItems);
                break;
            default: *io = MakeBoolean((behaviour.flags & flagOf[member]) != 0); break;
        }
        return 1;
    }
    // Truthiness is taken for every member, though extendContextMenu does not use it.
    const bool truth = Truth(context, *io);
    switch (member) {
        case kAllowExtendContextMenu:
            if (truth) {
                behaviour.contextMenu &= ~kContextMenuLocked;
            } else {
                behaviour.contextMenu |= kContextMenuLocked;
            }
            ApplyProjectorSettings(SettingsChange::SystemMenu);
            break;
        case kExtendContextMenu:
            if (!IsInteger(*io)) return 1;
            // Items are only added. Writing 0x13 adds 1 and 16 but drops bit 2, so the lock bit
            // cannot be set this way, and items already present stay.
            behaviour.contextMenu |= AsWord(*io) & kContextMenuItems;
            ApplyProjectorSettings(SettingsChange::SystemMenu);
            break;
        // The tray member goes through ShowInTray rather than a settings change.
        case kShowInSystemTray: ShowInTray(truth); break;
        default:
            if (truth) {
                behaviour.flags |= flagOf[member];
            } else {
                behaviour.flags &= ~flagOf[member];
            }
            // bAutoPlay is only stored; bStartMinimized and bAlwaysOnTop apply the Topmost change.
            if (member != kAutoPlay) ApplyProjectorSettings(SettingsChange::Topmost);
            break;
    }
    return 1;
}

const ClassSpec kBehaviourClass = {
    .name = "_Behaviour_",
    .text = u"[object Behaviour]",
    .about = "The behaviour options: context menu items, autoplay, minimized, on top, tray",
    .properties = kBehaviourProperties,
    .property = BehaviourProperty,
    .call = CallOptionObject,
    .construct = ConstructOptionObject,
};

const IntegerConstant kBehaviourConstants[] = {
    {"$CMCONFIGURE", 1, "Integer 1: extendContextMenu, \"Config...\""},
    {"$CMFLASHPLAY", 16, "Integer 16: extendContextMenu, the player's submenu"},
    {"$CMABOUT", 256, "Integer 256: extendContextMenu, \"About...\""},
    {"$CMHELP", 4096, "Integer 4096: extendContextMenu, \"Help\""},
};

}  // namespace

// Each class is defined before its constants. The constants become globals in this context, while
// their descriptions are added only once per process.
void RegisterSettingsObjects(ScriptContext* context) {
    DefineClass(context, kAppearanceClass);
    DefineIntegerConstants(context, kAppearanceConstants);
    DefineClass(context, kSizeAndPosClass);
    DefineIntegerConstants(context, kSizeAndPosConstants);
    DefineClass(context, kInteractionClass);
    DefineIntegerConstants(context, kInteractionConstants);
    DefineClass(context, kBehaviourClass);
    DefineIntegerConstants(context, kBehaviourConstants);
}

}  // namespace kelpo
