// The Menu class: menu bars and pop-up menus built from the project's
// stored menus ("MENUS" resources) or by scripts, whose command items are
// known by name. Every command item gets an ID of the process-wide command
// map; commands, item states and icons come back through the main frame.
// Instances wrap a menu handle; menus belong to the window or menu they are
// put into, so finalizing an instance never destroys its menu.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "host/data/host_exceptions.h"
#include "host/data/menu_commands.h"
#include "host/widgets/menu_drawing_hook_win32.h"
#include "host/data/project_data.h"
#include "host/data/resources_win32.h"
#include "host/data/stored_menu.h"
#include "host/framework/application.h"
#include "hostobjects/menu_class.h"
#include "hostobjects/menu_events.h"
#include "hostobjects/option_handlers.h"
#include "hostobjects/projector_port_win32.h"
#include "runtime/script_api.h"

namespace kelpo {
namespace {

// Limit passed to BoundedAnsi for captions and item names; when a caption cannot be converted
// within it, AddItem adds a separator instead of the item.
constexpr size_t kMaxCaption = 1024;
// Icons are loaded at 16 by 16 pixels; MeasureMenuIcon reports this width with two pixels more
// height, and DrawMenuIcon centres the icon vertically in the item.
constexpr int kIconSize = 16;

// Instance data: null until load, createMenu or createPopupMenu sets a handle, or, for an instance
// made by getSubMenu, a pop-up that its parent menu holds.
struct MenuData {
    HMENU menu;
};

// MenuMethod's switch takes these as member numbers, so their order has to match the rows of
// kMethods.
enum Method {
    kLoad,
    kSetMenu,
    kCreateMenu,
    kCreatePopupMenu,
    kAppendItem,
    kInsertItem,
    kRemoveItem,
    kGetSubMenu,
    kShow,
    kEnableAccel,
};
const MemberRow kMethods[] = {
    {"load",
     "load(name) -> Boolean: builds the menu bar of the project's stored menu of that name"},
    {"setMenu", "setMenu() -> Boolean: makes this menu the main window's menu bar"},
    {"createMenu", "createMenu() -> Boolean: gives this object a new empty menu bar"},
    {"createPopupMenu", "createPopupMenu() -> Boolean: gives this object a new empty pop-up menu"},
    {"appendItem",
     "appendItem(name, caption [, icon]) or (menu, caption) -> Boolean: appends a command item "
     "(an icon path of an additional file), a Menu as a pop-up, or with fewer than two Strings "
     "a separator"},
    {"insertItem", "insertItem(position, ...) -> Boolean: as appendItem, before that position"},
    {"removeItem",
     "removeItem(position) -> Boolean: removes the item at that position (a pop-up stays)"},
    {"getSubMenu", "getSubMenu(position) -> Menu: the pop-up at that position; null when none"},
    {"show",
     "show([x, y]) -> String: shows the menu as a pop-up at (x, y) on the screen or at the "
     "cursor; the chosen item's name, null when nothing was chosen"},
    {"enableAccel",
     "enableAccel([flag]) -> Boolean: switches the shortcuts written after a tab in this "
     "menu's captions on (the default) or off"},
};
// Both properties go through MenuProperty, which maps kOnCommand to the MenuCommand slot and the
// other member to MenuUpdateItem.
enum Property { kOnCommand, kOnUpdateItem };
const MemberRow kProperties[] = {
    {"onCommand", "Function: called with the item's name when a menu command is chosen"},
    {"onUpdateItem",
     "Function: called with the item's name and an object before its menu opens; the "
     "object's enable, check and caption then set the item"},
};

// The icons of command items, by command ID.
std::map<UINT, HICON>& Icons() {
    // Built on first use and shared by the menus of every engine; this file only adds or replaces
    // entries, never erases them.
    static std::map<UINT, HICON> icons;
    return icons;
}

// One table for the process: each enableAccel destroys the previous table before building another,
// so only the menu passed last has working shortcuts.
HACCEL gAccelerators = nullptr;

// ID 0 means no command ID was allocated; the icon is only loaded for a nonzero ID with a nonempty
// path.
UINT AddCommand(const std::string& name, const std::string& iconPath) {
    UINT id = AllocateMenuCommand(TheMenuCommands(), name);
    if (id == 0 || iconPath.empty()) return id;
    // The path is first looked up as an additional file of the project; when that gives nothing it
    // is used as a file path as it stands.
    std::string file = GetAdditionalFile(iconPath);
    if (file.empty()) file = iconPath;
    // A failed load leaves the item without an icon, but the ID is still returned so the item is
    // added.
    if (HICON icon = static_cast<HICON>(
            LoadImageA(nullptr, file.c_str(), IMAGE_ICON, kIconSize, kIconSize, LR_LOADFROMFILE)))
        Icons()[id] = icon;
    return id;
}

// Command items with an icon have the icon drawn by the host: the menu
// drawing hook marks them when their menu opens on a window that asks for
// it, and setMenu marks the items of the bar itself.
void MarkMenuIcons(HMENU menu) {
    // Only this menu's own items are scanned, not those of its pop-ups.
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        UINT id = GetMenuItemID(menu, i);
        // Items outside the script command range, or without a loaded icon, keep their normal
        // look.
        if (id < kFirstMenuCommand || id > kLastMenuCommand || !Icons().count(id)) continue;
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        // Only the bitmap field is changed; HBMMENU_CALLBACK makes Windows ask for the item's size
        // and drawing through WM_MEASUREITEM and WM_DRAWITEM, which MeasureMenuIcon and
        // DrawMenuIcon answer.
        info.fMask = MIIM_BITMAP;
        info.hbmpItem = HBMMENU_CALLBACK;
        SetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
    }
}

// Maps stored-menu flags to MF_ flags; for example, a stored item that is disabled and checked
// gives MF_DISABLED | MF_CHECKED.
UINT StateFlags(uint32_t flags) {
    return (flags & kMenuItemDisabled ? MF_DISABLED : 0) |
           (flags & kMenuItemChecked ? MF_CHECKED : 0) | (flags & kMenuItemGrayed ? MF_GRAYED : 0);
}

// Appends the items in order, recursing into pop-ups; false only when a pop-up cannot be created
// or filled, and the caller then destroys the whole menu.
bool AddStoredItems(HMENU menu, const std::vector<StoredMenuItem>& items) {
    // Counts only items actually appended, because a left-out command item skips the increment
    // through continue; if item A runs out of IDs and item B is marked default, B is made default
    // at position 0, where it really is.
    int position = 0;
    for (const StoredMenuItem& item : items) {
        if (item.flags & kMenuItemSeparator) {
            AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        } else if (item.flags & kMenuItemPopup) {
            HMENU popup = CreatePopupMenu();
            // A pop-up that fails is not yet attached to `menu`, so it has to be destroyed here;
            // pop-ups already appended inside it go with it.
            if (!popup || !AddStoredItems(popup, item.children)) {
                if (popup) DestroyMenu(popup);
                return false;
            }
            // From here on the pop-up belongs to `menu` and is destroyed with it.
            AppendMenuA(menu, MF_POPUP | MF_STRING | StateFlags(item.flags),
                        reinterpret_cast<UINT_PTR>(popup), item.caption.c_str());
        } else {
            UINT id = AddCommand(item.name, item.iconPath);
            if (id == 0) continue;  // the ID range is exhausted: the item is left out
            AppendMenuA(menu, MF_STRING | StateFlags(item.flags), id, item.caption.c_str());
        }
        // The default flag is honoured for separators and pop-ups as well as for commands.
        if (item.flags & kMenuItemDefault) SetMenuDefaultItem(menu, position, TRUE);
        ++position;
    }
    return true;
}

// Null when the resource is missing (the host exception is caught), cannot be read, or the menu
// cannot be built; otherwise the caller holds the new menu bar.
HMENU LoadStoredMenu(const std::string& name) {
    std::vector<uint8_t> bytes;
    try {
        bytes = LoadPackedResource("MENUS", name.c_str());
    } catch (const CTopBaseException&) {
        return nullptr;
    }
    std::vector<StoredMenuItem> items;
    if (!ReadStoredMenu(bytes.data(), bytes.size(), items)) return nullptr;
    HMENU menu = CreateMenu();
    if (menu && !AddStoredItems(menu, items)) {
        DestroyMenu(menu);  // built halfway
        return nullptr;
    }
    return menu;
}

// Declared ahead because AddItem uses it before its definition.
MenuData* MenuOf(NativeClass* klass, const Value& value);

// appendItem and insertItem from argument `first` on.
bool AddItem(ScriptContext* context, NativeClass* klass, HMENU menu, UINT position, bool insert,
             const Value* args, int first) {
    // For appending, (UINT)-1 with MF_BYPOSITION makes InsertMenuA add the item at the end; for
    // inserting, the script's position is used.
    const UINT where = insert ? position : static_cast<UINT>(-1);
    const UINT byPosition = MF_BYPOSITION;
    std::string caption;
    // Three shapes: a Menu plus a caption adds a pop-up, a name plus a caption adds a command
    // item, and anything else, including a caption that cannot be converted, adds a separator.
    if (HasArg(args, first) && HasArg(args, first + 1) &&
        BoundedAnsi(context, args[first + 1], kMaxCaption, caption)) {
        // A Menu is recognised by its class, so objects of other classes fall through to the name
        // branch.
        if (MenuData* popup = MenuOf(klass, args[first])) {
            // A Menu without a handle, or this very menu, is refused, so a menu cannot be added
            // into itself.
            if (!popup->menu || popup->menu == menu) return false;
            return InsertMenuA(menu, where, byPosition | MF_POPUP | MF_STRING,
                               reinterpret_cast<UINT_PTR>(popup->menu), caption.c_str()) != FALSE;
        }
        std::string name, icon;
        if (BoundedAnsi(context, args[first], kMaxCaption, name)) {
            // The icon path is read only when the third argument is a String; if it cannot be
            // converted it stays empty and the item gets no icon.
            if (IsStringArg(args, first + 2))
                BoundedAnsi(context, args[first + 2], kMaxPathText, icon);
            UINT id = AddCommand(name, icon);
            // When no command ID is left, nothing is added and the call answers false.
            if (id == 0) return false;
            return InsertMenuA(menu, where, byPosition | MF_STRING, id, caption.c_str()) != FALSE;
        }
    }
    return InsertMenuA(menu, where, byPosition | MF_SEPARATOR, 0, nullptr) != FALSE;
}

MenuData* MenuOf(NativeClass* klass, const Value& value) {
    // Null for any value that is not an instance of this same class.
    if (value.tag != ValueTag::Native || value.native->klass != klass) return nullptr;
    return static_cast<MenuData*>(value.native->data);
}

// Wraps a handle that already exists; like every instance, the new one never destroys its menu.
Value NewMenuValue(ScriptContext* context, NativeClass* klass, HMENU menu) {
    Value out;
    NewInstanceOf<MenuData>(context, klass, &out)->menu = menu;
    return out;
}

// Goes into pop-ups down to kMaxMenuDepth levels; an item that opens a pop-up gives no shortcut of
// its own.
void CollectShortcuts(HMENU menu, std::vector<ACCEL>& table, int depth) {
    if (depth > kMaxMenuDepth) return;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            CollectShortcuts(sub, table, depth + 1);
            continue;
        }
        UINT id = GetMenuItemID(menu, i);
        // Only script command items get shortcuts; their IDs (47000 to 56999) fit in the WORD of
        // ACCEL.
        if (id < kFirstMenuCommand || id > kLastMenuCommand) continue;
        // Room for 255 characters and the terminator; GetMenuStringA cuts longer captions.
        char caption[256] = "";
        GetMenuStringA(menu, static_cast<UINT>(i), caption, sizeof caption, MF_BYPOSITION);
        MenuShortcut shortcut;
        // The accelerator carries the item's command ID, so the key arrives as the same command as
        // choosing the item.
        if (ParseMenuShortcut(caption, shortcut))
            table.push_back(ACCEL{shortcut.flags, shortcut.key, static_cast<WORD>(id)});
    }
}

// Answers false when there is no application; an earlier table is destroyed either way, and
// switching off, a null menu or a menu without shortcuts leaves a null table.
bool EnableAccelerators(HMENU menu, bool on) {
    framework::Application* app = framework::Application::Current();
    if (gAccelerators) DestroyAcceleratorTable(gAccelerators);
    gAccelerators = nullptr;
    if (on && menu) {
        std::vector<ACCEL> table;
        CollectShortcuts(menu, table, 0);
        if (!table.empty())
            gAccelerators = CreateAcceleratorTableA(table.data(), static_cast<int>(table.size()));
    }
    if (app) app->SetMenuAccelerators(gAccelerators);
    return app != nullptr;
}

// Needs both a menu and the main window; without either the result is null, as when nothing is
// chosen.
Value ShowMenu(ScriptContext* context, HMENU menu, const Value* args) {
    HWND owner = ProjectorMainWindow();
    if (!menu || !owner) return MakeNull();
    POINT at{};
    // Both coordinates have to be integers; show(100) alone opens at the cursor.
    if (IsIntegerArg(args, 1) && IsIntegerArg(args, 2)) {
        at.x = static_cast<LONG>(args[1].integer);
        at.y = static_cast<LONG>(args[2].integer);
    } else {
        GetCursorPos(&at);
    }
    // Its items are brought up to date as it opens (WM_INITMENUPOPUP).
    SetForegroundWindow(owner);
    UINT id = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr));
    PostMessageA(owner, WM_NULL, 0, 0);
    // An ID without a name in the command map also gives null.
    const std::string* name = id ? MenuCommandName(TheMenuCommands(), id) : nullptr;
    return name ? AnsiString(context, *name) : MakeNull();
}

int MenuMethod(ScriptContext* context, NativeClass* klass, void* data, int member, Value* out,
               Value* args) {
    // The class object has no instance data, so methods called on it answer false.
    auto* self = static_cast<MenuData*>(data);
    *out = MakeBoolean(false);
    if (!self) return 1;  // not on the class object
    switch (member) {
        case kLoad: {
            std::string name;
            // A non-String or unconvertible name answers false and leaves the current handle in
            // place.
            if (!IsStringArg(args, 1) || !BoundedAnsi(context, args[1], kMaxPathText, name)) break;
            if (HMENU menu = LoadStoredMenu(name)) {
                self->menu = menu;
                *out = MakeBoolean(true);
            }
            break;
        }
        case kSetMenu: {
            HWND main = ProjectorMainWindow();
            // The main window holds the bar once SetMenu succeeds.
            bool set = main && self->menu && SetMenu(main, self->menu);
            if (set) {
                // The bar's own items are marked here because the drawing hook marks menus only as
                // they open.
                MarkMenuIcons(self->menu);
                DrawMenuBar(main);
            }
            *out = MakeBoolean(set);
            break;
        }
        case kCreateMenu:
        case kCreatePopupMenu:
            // The new handle replaces the object's earlier one; a failed creation leaves null and
            // answers false.
            self->menu = member == kCreateMenu ? CreateMenu() : CreatePopupMenu();
            *out = MakeBoolean(self->menu != nullptr);
            break;
        case kAppendItem:
            *out =
                MakeBoolean(self->menu && AddItem(context, klass, self->menu, 0, false, args, 1));
            break;
        case kInsertItem:
            *out = MakeBoolean(self->menu && IsIntegerArg(args, 1) && args[1].integer >= 0 &&
                               AddItem(context, klass, self->menu,
                                       static_cast<UINT>(args[1].integer), true, args, 2));
            break;
        case kRemoveItem:
            *out = MakeBoolean(
                self->menu && IsIntegerArg(args, 1) && args[1].integer >= 0 &&
                args[1].integer < 0x7FFFFFFF &&
                RemoveMenu(self->menu, static_cast<UINT>(args[1].integer), MF_BYPOSITION));
            break;
        case kGetSubMenu: {
            // Each call wraps the pop-up in a new instance, so two calls give two objects with the
            // same handle.
            HMENU sub = self->menu && IsIntegerArg(args, 1) && args[1].integer >= 0 &&
                                args[1].integer < 0x7FFFFFFF
                            ? GetSubMenu(self->menu, static_cast<int>(args[1].integer))
                            : nullptr;
            *out = sub ? NewMenuValue(context, klass, sub) : MakeNull();
            break;
        }
        case kShow: *out = ShowMenu(context, self->menu, args); break;
        case kEnableAccel:
            *out = MakeBoolean(EnableAccelerators(
                self->menu, !HasArg(args, 1) || ToBoolean(context, args[1]) != 0));
            break;
    }
    return 1;
}

int MenuProperty(ScriptContext* context, NativeClass*, void*, int member, int isSet, Value* io) {
    // clearOnOther is false: assigning a non-Function leaves the current handler in place.
    OptionSlot slot = member == kOnCommand ? OptionSlot::MenuCommand : OptionSlot::MenuUpdateItem;
    if (isSet) {
        SetOptionHandler(context, slot, *io, false);
    } else {
        *io = OptionHandler(context, slot);
    }
    return 1;
}

void ConstructMenu(ScriptContext* context, NativeClass* klass, Value*, Value* out) {
    // A new instance starts without a menu, so most methods answer false or null until load,
    // createMenu or createPopupMenu gives it one.
    NewInstanceOf<MenuData>(context, klass, out)->menu = nullptr;
}

const ClassSpec kMenuClass = {
    .name = "Menu",
    .text = u"[object Menu]",
    .about =
        "Menu bars and pop-up menus, from the project's stored menus or built by scripts, "
        "with items known by name",
    .methods = kMethods,
    .method = MenuMethod,
    .properties = kProperties,
    .property = MenuProperty,
    .construct = ConstructMenu,
    .instanceSize = sizeof(MenuData),
};

// onUpdateItem(name, state) for one item; the state object's enable,
// check and caption then set the item.
void UpdateItem(HMENU menu, UINT id, const std::string& name) {
    // Keeps the object passed as second argument so the result callback can read what the handler
    // set on it.
    Value state = MakeUndefined();
    CallOptionHandler(
        OptionSlot::MenuUpdateItem, "Menu",
        [&](ScriptContext* context, Value* args) {
            args[1] = AnsiString(context, name);
            args[2] = state = MakeObject(NewObject(context));
            return 2;
        },
        [&](ScriptContext* context, const Value&) {
            Value value = MakeUndefined();
            if (GetProperty(context, state.object, InternAtom(context, "enable"), &value) &&
                value.tag != ValueTag::Undefined)
                EnableMenuItem(menu, id,
                               MF_BYCOMMAND | (ToBoolean(context, value) ? MF_ENABLED : MF_GRAYED));
            value = MakeUndefined();
            if (GetProperty(context, state.object, InternAtom(context, "check"), &value) &&
                value.tag != ValueTag::Undefined)
                CheckMenuItem(
                    menu, id,
                    MF_BYCOMMAND | (ToBoolean(context, value) ? MF_CHECKED : MF_UNCHECKED));
            value = MakeUndefined();
            std::string caption;
            if (GetProperty(context, state.object, InternAtom(context, "caption"), &value) &&
                value.tag == ValueTag::String &&
                BoundedAnsi(context, value, kMaxCaption, caption)) {
                // Only the text: the item keeps its state, default mark and icon.
                MENUITEMINFOA item{};
                item.cbSize = sizeof item;
                item.fMask = MIIM_STRING;
                item.dwTypeData = caption.data();
                // FALSE: `id` is a command ID, not a position.
                SetMenuItemInfoA(menu, id, FALSE, &item);
            }
        });
}

}  // namespace

// Copies the name before calling; answers true for any known ID, even when no handler is set or
// the handler raised.
bool RunMenuCommand(UINT id) {
    const std::string* found = MenuCommandName(TheMenuCommands(), id);
    if (!found) return false;
    const std::string name = *found;
    CallOptionHandler(OptionSlot::MenuCommand, "Menu", [&](ScriptContext* context, Value* args) {
        args[1] = AnsiString(context, name);
        return 1;
    });
    return true;
}

void UpdateScriptMenu(HMENU menu) {
    // Without an onUpdateItem handler nothing is asked and the items keep their state.
    if (!menu || !HasOptionHandler(OptionSlot::MenuUpdateItem)) return;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        // A pop-up item gives (UINT)-1 here, outside the range, so only direct command items are
        // asked.
        UINT id = GetMenuItemID(menu, i);
        if (id < kFirstMenuCommand || id > kLastMenuCommand) continue;
        if (const std::string* name = MenuCommandName(TheMenuCommands(), id))
            UpdateItem(menu, id, std::string(*name));
    }
}

bool MeasureMenuIcon(MEASUREITEMSTRUCT* item) {
    // Only items whose ID has a loaded icon are measured; false leaves the rest to other handling.
    if (!item || item->CtlType != ODT_MENU || !Icons().count(item->itemID)) return false;
    item->itemWidth = kIconSize;
    // Two pixels taller than the icon: 18 for a 16-pixel icon.
    item->itemHeight = kIconSize + 2;
    return true;
}

bool DrawMenuIcon(const DRAWITEMSTRUCT* item) {
    if (!item || item->CtlType != ODT_MENU) return false;
    auto found = Icons().find(item->itemID);
    if (found == Icons().end()) return false;
    const RECT& r = item->rcItem;
    // One pixel from the left and centred vertically: in an item 22 high starting at y 0, the icon
    // is drawn at y 3.
    DrawIconEx(item->hDC, r.left + 1, r.top + (r.bottom - r.top - kIconSize) / 2, found->second,
               kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
    return true;
}

void RegisterMenuClass(ScriptContext* context) {
    DefineClass(context, kMenuClass);
    // Hands MarkMenuIcons to the drawing hook so pop-ups get their icon items marked when they
    // open.
    SetMenuMarker(MarkMenuIcons);
}

}  // namespace kelpo
