// The five option pages and the sheet that holds them.
#include "host/projector/option_pages.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "host/widgets/interaction_locks_win32.h"
#include "host/projector/main_frame.h"
#include "host/data/project_data.h"
#include "host/data/project_loading_win32.h"
#include "host/projector/projector_app.h"
#include "host/projector/host_access.h"
#include "host/projector/resources/option_ids.h"
#include "host/projector/system_menu.h"
#include "host/widgets/tray_icon_win32.h"
#include "host/projector/window_appearance.h"

namespace kelpo {

// At most kPathTextSize - 1 characters are read, so longer control text comes back cut off.
std::string COptDialog::Text(int id) const {
    char text[kPathTextSize] = "";
    GetDlgItemTextA(hwnd_, id, text, sizeof text);
    return text;
}

// Remembers where an accepted OK is to be reported. The page's own address travels in lParam so
// Proc can find the object, which therefore must outlive the sheet.
PROPSHEETPAGEA COptDialog::Page(bool help, bool* accepted) {
    accepted_ = accepted;
    PROPSHEETPAGEA page{};
    page.dwSize = sizeof page;
    page.dwFlags = help ? PSP_HASHELP : 0;
    page.hInstance = GetModuleHandleA(nullptr);
    page.pszTemplate = MAKEINTRESOURCEA(templateId_);
    page.pfnDlgProc = Proc;
    page.lParam = reinterpret_cast<LPARAM>(this);
    return page;
}

// On WM_INITDIALOG the lParam points at the sheet's PROPSHEETPAGE copy, whose lParam holds the
// page object. It is kept in DWLP_USER for every later message. Messages arriving before
// WM_INITDIALOG find no pointer and return FALSE.
INT_PTR CALLBACK COptDialog::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* page =
            reinterpret_cast<COptDialog*>(reinterpret_cast<PROPSHEETPAGEA*>(lParam)->lParam);
        SetWindowLongPtrA(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(page));
        page->hwnd_ = hwnd;
        page->Load();
        return TRUE;
    }
    auto* page = reinterpret_cast<COptDialog*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    if (!page) return FALSE;
    switch (message) {
        // The page's OnCommand result becomes the dialog procedure's return, so false leaves the
        // command to default handling.
        case WM_COMMAND: return page->OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
        case WM_NOTIFY: {
            const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
            // Each page stores its controls into the shared edited settings and raises the shared
            // accepted flag. PSNRET_NOERROR lets the sheet close.
            if (header->code == PSN_APPLY) {
                page->Store();
                if (page->accepted_) *page->accepted_ = true;
                SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, PSNRET_NOERROR);
                return TRUE;
            }
            // settings_ is the edited copy. The help file opened is the one last stored, not a
            // path newly typed on the Miscellaneous page.
            if (header->code == PSN_HELP) {
                ShowHelpFile(hwnd, page->settings_.misc.helpFile);
                return TRUE;
            }
            break;
        }
        default: break;
    }
    // Anything a page claims through OnMessage gets its result in DWLP_MSGRESULT plus a TRUE
    // return, which is how a dialog procedure passes back a message result.
    INT_PTR result = 0;
    if (page->OnMessage(message, wParam, lParam, result)) {
        SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
    return FALSE;
}

namespace {

// Radio buttons standing for the values of one field, in control order.
struct Choice {
    // Control id of one radio button.
    int id;
    // The field value that button stands for.
    uint32_t value;
};

// Checks exactly the buttons whose value equals the field. If the stored value matches no entry,
// every button in the group is left unchecked.
template <size_t N>
void LoadChoice(HWND dialog, const Choice (&choices)[N], uint32_t value) {
    for (const Choice& choice : choices)
        CheckDlgButton(dialog, choice.id, choice.value == value ? BST_CHECKED : BST_UNCHECKED);
}

// The field stays as it was when no button is checked. If several were checked, the last one in
// the array would win.
template <size_t N>
void StoreChoice(HWND dialog, const Choice (&choices)[N], uint32_t& value) {
    for (const Choice& choice : choices)
        if (IsDlgButtonChecked(dialog, choice.id) == BST_CHECKED) value = choice.value;
}

// The dialog opens with the current path, cut to MAX_PATH - 1 characters. The path changes only
// when the user picks a file. The filter's trailing "||" becomes the double NUL that ends the
// list.
bool BrowseFile(HWND owner, const char* filter, std::string& path) {
    char file[MAX_PATH] = "";
    std::strncpy(file, path.c_str(), sizeof file - 1);
    // The filters are written with "|": the dialog wants NULs.
    std::string filters = filter;
    for (char& c : filters)
        if (c == '|') c = '\0';
    OPENFILENAMEA open{};
    open.lStructSize = sizeof open;
    open.hwndOwner = owner;
    open.lpstrFilter = filters.c_str();
    open.lpstrFile = file;
    open.nMaxFile = sizeof file;
    open.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameA(&open)) return false;
    path = file;
    return true;
}

// Truncates to the field's size and always leaves it NUL-terminated.
void CopyText(char (&field)[kPathTextSize], const std::string& text) {
    std::snprintf(field, sizeof field, "%s", text.c_str());
}

// ---- Appearance

const Choice kShapes[] = {{IDC_SHAPE_RECTANGLE, kShapeRectangle},
                          {IDC_SHAPE_TRANSPARENT, kShapeTransparentBackground},
                          {IDC_SHAPE_MASK, kShapeMask}};
// Listed in control order, like every Choice table here.
const Choice kBorders[] = {{IDC_BORDER_NONE, kBorderNone},
                           {IDC_BORDER_SINGLE, kBorderSingle},
                           {IDC_BORDER_RESIZABLE, kBorderResizable}};
const Choice kScales[] = {{IDC_SCALE_SHOW_ALL, kScaleShowAll},
                          {IDC_SCALE_NO_SCALE, kScaleNoScale},
                          {IDC_SCALE_NO_BORDER, kScaleNoBorder},
                          {IDC_SCALE_EXACT_FIT, kScaleExactFit}};
// borderStyle also carries the small-caption and hide-taskbar flags, so only these bits form the
// radio choice.
constexpr uint32_t kBorderKinds = kBorderNone | kBorderSingle | kBorderResizable;

class CPrjAppearanceDlg : public COptDialog {
public:
    explicit CPrjAppearanceDlg(ProjectSettings& s) : COptDialog(IDD_OPT_APPEARANCE, s) {}

protected:
    void Load() override {
        const AppearanceSettings& a = settings_.appearance;
        LoadChoice(Handle(), kShapes, a.windowShape);
        // The combo's list is filled from the project's mask names. Load runs once per page
        // creation, so the entries are not duplicated.
        for (const std::string& name : TheProject().maskNames)
            SendDlgItemMessageA(Handle(), IDC_MASK_LIST, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(name.c_str()));
        // Set as edit text, so a mask name that is not in the list still shows.
        SetDlgItemTextA(Handle(), IDC_MASK_LIST, a.maskName);
        // Masking out the extra flags lets the border kind match its radio button.
        LoadChoice(Handle(), kBorders, a.borderStyle & kBorderKinds);
        CheckFlag(IDC_SMALL_CAPTION, a.borderStyle, kBorderSmallCaption);
        CheckFlag(IDC_HIDE_TASKBAR, a.borderStyle, kBorderHideTaskbarButton);
        CheckFlag(IDC_ICON_MAXIMIZE, a.borderIcons, kIconMaximize);
        CheckFlag(IDC_ICON_MINIMIZE, a.borderIcons, kIconMinimize);
        CheckFlag(IDC_ICON_SYSTEM_MENU, a.borderIcons, kIconSystemMenu);
        CheckFlag(IDC_ICON_HELP, a.borderIcons, kIconHelp);
        LoadChoice(Handle(), kScales, a.scaleMode);
        SetDlgItemTextA(Handle(), IDC_CAPTION, a.caption);
    }
    void Store() override {
        AppearanceSettings& a = settings_.appearance;
        StoreChoice(Handle(), kShapes, a.windowShape);
        CopyText(a.maskName, Text(IDC_MASK_LIST));
        // Starting from the current kind keeps it when no border button is checked. Only the kind
        // bits are then rewritten. Example: kBorderSingle|kBorderSmallCaption with Resizable
        // checked becomes kBorderResizable|kBorderSmallCaption.
        uint32_t border = a.borderStyle & kBorderKinds;
        StoreChoice(Handle(), kBorders, border);
        a.borderStyle = (a.borderStyle & ~kBorderKinds) | border;
        StoreFlag(IDC_SMALL_CAPTION, a.borderStyle, kBorderSmallCaption);
        StoreFlag(IDC_HIDE_TASKBAR, a.borderStyle, kBorderHideTaskbarButton);
        StoreFlag(IDC_ICON_MAXIMIZE, a.borderIcons, kIconMaximize);
        StoreFlag(IDC_ICON_MINIMIZE, a.borderIcons, kIconMinimize);
        StoreFlag(IDC_ICON_SYSTEM_MENU, a.borderIcons, kIconSystemMenu);
        StoreFlag(IDC_ICON_HELP, a.borderIcons, kIconHelp);
        StoreChoice(Handle(), kScales, a.scaleMode);
        CopyText(a.caption, Text(IDC_CAPTION));
    }
    // Only the mask Browse button is claimed; every other command returns false.
    bool OnCommand(UINT id, UINT) override {
        if (id != IDC_MASK_BROWSE) return false;
        std::string path = Text(IDC_MASK_LIST);
        if (BrowseFile(Handle(), "Masks (*.msk)|*.msk|All Files (*.*)|*.*||", path)) {
            SetDlgItemTextA(Handle(), IDC_MASK_LIST, path.c_str());
            // Picking a mask file also switches the shape group to Mask, clearing the other two by
            // hand.
            Check(IDC_SHAPE_RECTANGLE, false);
            Check(IDC_SHAPE_TRANSPARENT, false);
            Check(IDC_SHAPE_MASK, true);
        }
        return true;
    }
};

// ---- Size and position

const Choice kSizes[] = {{IDC_SIZE_MOVIE, 0},
                         {IDC_SIZE_FULL_SCREEN, 1},
                         {IDC_SIZE_MAXIMIZED, 2},
                         {IDC_SIZE_CUSTOM, 3},
                         {IDC_SIZE_PERCENT, 4}};
// The list index is the stored pos value, 0 to 10. Index 4 is the fallback and index 10 is the
// relative mode.
const char* const kAlignments[] = {"Top Left",
                                   "Top Center",
                                   "Top Right",
                                   "Center Left",
                                   "Screen Center",
                                   "Center Right",
                                   "Bottom Left",
                                   "Bottom Center",
                                   "Bottom Right",
                                   "Custom: Absolute position",
                                   "Custom: Relative about screen"};

class CPrjSize_PosDlg : public COptDialog {
public:
    explicit CPrjSize_PosDlg(ProjectSettings& s) : COptDialog(IDD_OPT_SIZE_POS, s) {}

protected:
    void Load() override {
        const SizeAndPosSettings& s = settings_.sizeAndPos;
        LoadChoice(Handle(), kSizes, s.windowSize);
        // In percent mode (windowSize 4), the height field holds the percentage, so both size
        // edits show 0 there.
        const bool percent = s.windowSize == 4;
        SetDlgItemInt(Handle(), IDC_WIDTH, percent ? 0 : s.width, FALSE);
        SetDlgItemInt(Handle(), IDC_HEIGHT, percent ? 0 : s.height, FALSE);
        // Example: windowSize 4 with height 60 shows 60. Any other mode, or a height outside
        // 1..100, shows 100.
        const int share = percent && s.height >= 1 && s.height <= 100 ? s.height : 100;
        SendDlgItemMessageA(Handle(), IDC_PERCENT_SPIN, UDM_SETRANGE32, 1, 100);
        SendDlgItemMessageA(Handle(), IDC_PERCENT_SLIDER, TBM_SETRANGE, TRUE, MAKELPARAM(1, 100));
        SetPercent(share);
        for (const char* alignment : kAlignments)
            SendDlgItemMessageA(Handle(), IDC_ALIGNMENT, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(alignment));
        // An out-of-range pos selects Screen Center.
        SendDlgItemMessageA(Handle(), IDC_ALIGNMENT, CB_SETCURSEL, s.pos <= 10 ? s.pos : 4, 0);
        SetDlgItemInt(Handle(), IDC_LEFT, s.left, FALSE);
        SetDlgItemInt(Handle(), IDC_TOP, s.top, FALSE);
        ShowUnits();
        Check(IDC_KEEP_RATIO, s.bKeepRatio != 0);
    }
    void Store() override {
        SizeAndPosSettings& s = settings_.sizeAndPos;
        StoreChoice(Handle(), kSizes, s.windowSize);
        // Percent mode writes only height. For example, 50 percent stores height 50 and leaves
        // width as it was. Custom size stores both edits, and the other sizes leave width and
        // height alone.
        if (s.windowSize == 4) {
            s.height = static_cast<uint16_t>(Percent());
        } else if (s.windowSize == 3) {
            // The cast keeps the low 16 bits, so 70000 typed here would store 4464.
            s.width = static_cast<uint16_t>(Number(IDC_WIDTH));
            s.height = static_cast<uint16_t>(Number(IDC_HEIGHT));
        }
        LRESULT pos = SendDlgItemMessageA(Handle(), IDC_ALIGNMENT, CB_GETCURSEL, 0, 0);
        // CB_ERR (-1) when nothing is selected leaves pos unchanged.
        if (pos >= 0 && pos <= 10) s.pos = static_cast<uint32_t>(pos);
        s.left = static_cast<uint16_t>(Number(IDC_LEFT));
        s.top = static_cast<uint16_t>(Number(IDC_TOP));
        s.bKeepRatio = Checked(IDC_KEEP_RATIO) ? 1 : 0;
    }
    bool OnCommand(UINT id, UINT code) override {
        if (id == IDC_ALIGNMENT && code == CBN_SELCHANGE) ShowUnits();
        // settingPercent_ skips the EN_CHANGE that SetPercent's own SetDlgItemInt raises, which
        // would otherwise re-enter it.
        if (id == IDC_PERCENT && code == EN_CHANGE && !settingPercent_) SetPercent(Percent());
        return false;
    }
    bool OnMessage(UINT message, WPARAM, LPARAM lParam, INT_PTR&) override {
        // The trackbar reports to its parent page with WM_HSCROLL and its own handle in lParam.
        if (message == WM_HSCROLL && reinterpret_cast<HWND>(lParam) == Item(IDC_PERCENT_SLIDER)) {
            SetPercent(static_cast<int>(
                SendDlgItemMessageA(Handle(), IDC_PERCENT_SLIDER, TBM_GETPOS, 0, 0)));
        }
        return false;
    }

private:
    // Clamps the typed value into 1..100: 0 becomes 1 and 250 becomes 100.
    int Percent() const {
        int value = Number(IDC_PERCENT);
        return value < 1 ? 1 : value > 100 ? 100 : value;
    }
    // Edit, spin, slider and the preview of the resulting size agree.
    void SetPercent(int percent) {
        settingPercent_ = true;
        // The edit is rewritten only when its number differs, which is the case when clamping
        // changed it, such as 250 shown back as 100.
        if (Number(IDC_PERCENT) != percent) SetDlgItemInt(Handle(), IDC_PERCENT, percent, FALSE);
        SendDlgItemMessageA(Handle(), IDC_PERCENT_SLIDER, TBM_SETPOS, TRUE, percent);
        char preview[64];
        // Uses integer division on the primary screen's size. A 1920 x 1080 screen at 50 gives
        // "960 x 540".
        std::snprintf(preview, sizeof preview, "%d x %d",
                      GetSystemMetrics(SM_CXSCREEN) * percent / 100,
                      GetSystemMetrics(SM_CYSCREEN) * percent / 100);
        SetDlgItemTextA(Handle(), IDC_PREVIEW, preview);
        settingPercent_ = false;
    }
    // The relative position is in percent of the screen.
    void ShowUnits() {
        // Selection 10 is "Custom: Relative about screen"; every other selection clears the unit
        // labels.
        bool relative = SendDlgItemMessageA(Handle(), IDC_ALIGNMENT, CB_GETCURSEL, 0, 0) == 10;
        SetDlgItemTextA(Handle(), IDC_LEFT_UNIT, relative ? "%" : "");
        SetDlgItemTextA(Handle(), IDC_TOP_UNIT, relative ? "%" : "");
    }

    bool settingPercent_ = false;
};

// ---- Interaction

const Choice kLeftClicks[] = {{IDC_LEFT_SEND, 0}, {IDC_LEFT_DRAG, 1}, {IDC_LEFT_IGNORE, 2}};
const Choice kRightClicks[] = {
    {IDC_RIGHT_PLAYER_MENU, 0}, {IDC_RIGHT_CONTEXT_MENU, 1}, {IDC_RIGHT_IGNORE, 2}};
// Bits of keyPress: only the ignore bit decides which radio shows.
constexpr uint32_t kKeysSend = 1, kKeysIgnore = 16;

class CPrjInteractionDlg : public COptDialog {
public:
    explicit CPrjInteractionDlg(ProjectSettings& s) : COptDialog(IDD_OPT_INTERACTION, s) {}

protected:
    void Load() override {
        const InteractionSettings& i = settings_.interaction;
        LoadChoice(Handle(), kLeftClicks, i.lBtnClk);
        LoadChoice(Handle(), kRightClicks, i.rBtnClk);
        // Send shows checked whenever the ignore bit is clear, whether or not the send bit is set.
        Check(IDC_KEYS_SEND, (i.keyPress & kKeysIgnore) == 0);
        Check(IDC_KEYS_IGNORE, (i.keyPress & kKeysIgnore) != 0);
        CheckFlag(IDC_LOCK_ALT_TAB, i.lockFlags, kLockAltTab);
        CheckFlag(IDC_LOCK_CURSOR, i.lockFlags, kLockCursor);
        CheckFlag(IDC_LOCK_SCREEN_SAVER, i.lockFlags, kLockScreenSaver);
        // exitKeys holds bit 1 for Esc and bit 16 for the hot key.
        CheckFlag(IDC_EXIT_ESC, i.exitKeys, 1);
        CheckFlag(IDC_EXIT_HOT_KEY, i.exitKeys, 16);
        // The hot key control takes the virtual key in the low byte and the modifiers in the high
        // byte of the WPARAM word.
        SendDlgItemMessageA(Handle(), IDC_HOT_KEY, HKM_SETHOTKEY,
                            MAKEWORD(i.hotKeyCode, i.hotKeyModifiers), 0);
    }
    void Store() override {
        InteractionSettings& i = settings_.interaction;
        StoreChoice(Handle(), kLeftClicks, i.lBtnClk);
        StoreChoice(Handle(), kRightClicks, i.rBtnClk);
        // The other key-press bits (256, the Windows keys) stay as they are.
        i.keyPress = (i.keyPress & ~(kKeysSend | kKeysIgnore)) |
                     (Checked(IDC_KEYS_IGNORE) ? kKeysIgnore : kKeysSend);
        StoreFlag(IDC_LOCK_ALT_TAB, i.lockFlags, kLockAltTab);
        StoreFlag(IDC_LOCK_CURSOR, i.lockFlags, kLockCursor);
        StoreFlag(IDC_LOCK_SCREEN_SAVER, i.lockFlags, kLockScreenSaver);
        StoreFlag(IDC_EXIT_ESC, i.exitKeys, 1);
        StoreFlag(IDC_EXIT_HOT_KEY, i.exitKeys, 16);
        // HKM_GETHOTKEY answers with the same layout, so the two bytes split back into code and
        // modifiers.
        LRESULT hotKey = SendDlgItemMessageA(Handle(), IDC_HOT_KEY, HKM_GETHOTKEY, 0, 0);
        i.hotKeyCode = LOBYTE(LOWORD(hotKey));
        i.hotKeyModifiers = HIBYTE(LOWORD(hotKey));
    }
};

// ---- Behaviour

class CPrjBehaviourDlg : public COptDialog {
public:
    explicit CPrjBehaviourDlg(ProjectSettings& s) : COptDialog(IDD_OPT_BEHAVIOUR, s) {}

protected:
    void Load() override {
        const BehaviourSettings& b = settings_.behaviour;
        CheckFlag(IDC_ALWAYS_ON_TOP, b.flags, kBehaviourAlwaysOnTop);
        CheckFlag(IDC_SHOW_IN_TRAY, b.flags, kBehaviourShowInSystemTray);
        CheckFlag(IDC_TRAY_APP_ICON, b.flags, kBehaviourTrayUsesAppIcon);
        CheckFlag(IDC_START_MINIMIZED, b.flags, kBehaviourStartMinimized);
        CheckFlag(IDC_AUTO_PLAY, b.flags, kBehaviourAutoPlay);
        // contextMenu has one bit per menu entry, a hex digit apart: 1 configure, 16 player, 256
        // about, 4096 help.
        CheckFlag(IDC_MENU_CONFIGURE, b.contextMenu, 1);
        CheckFlag(IDC_MENU_PLAYER, b.contextMenu, 16);
        CheckFlag(IDC_MENU_ABOUT, b.contextMenu, 256);
        CheckFlag(IDC_MENU_HELP, b.contextMenu, 4096);
    }
    void Store() override {
        BehaviourSettings& b = settings_.behaviour;
        StoreFlag(IDC_ALWAYS_ON_TOP, b.flags, kBehaviourAlwaysOnTop);
        StoreFlag(IDC_SHOW_IN_TRAY, b.flags, kBehaviourShowInSystemTray);
        StoreFlag(IDC_TRAY_APP_ICON, b.flags, kBehaviourTrayUsesAppIcon);
        StoreFlag(IDC_START_MINIMIZED, b.flags, kBehaviourStartMinimized);
        StoreFlag(IDC_AUTO_PLAY, b.flags, kBehaviourAutoPlay);
        StoreFlag(IDC_MENU_CONFIGURE, b.contextMenu, 1);
        StoreFlag(IDC_MENU_PLAYER, b.contextMenu, 16);
        StoreFlag(IDC_MENU_ABOUT, b.contextMenu, 256);
        StoreFlag(IDC_MENU_HELP, b.contextMenu, 4096);
    }
};

// ---- Miscellaneous

// The stored colour's bytes are red, green, blue; a COLORREF holds them in
// the same order.
COLORREF ColorOf(uint32_t stored) { return static_cast<COLORREF>(stored & 0xFFFFFF); }

class CPrjMiscellaneousDlg : public COptDialog {
public:
    explicit CPrjMiscellaneousDlg(ProjectSettings& s) : COptDialog(IDD_OPT_MISCELLANEOUS, s) {}

protected:
    void Load() override {
        const MiscSettings& m = settings_.misc;
        CheckFlag(IDC_USE_HELP_FILE, m.flags, kMiscUseHelpFile);
        SetDlgItemTextA(Handle(), IDC_HELP_FILE, m.helpFile);
        CheckFlag(IDC_MUTE, m.flags, kMiscMuteSpeakers);
        CheckFlag(IDC_CUSTOM_BACKGROUND, m.flags, kMiscCustomBackground);
        CheckFlag(IDC_ABOUT_SPLASH, m.flags, kMiscAboutAsSplash);
        // color_ is the working colour. The picker changes it, the colour box paints it, and Store
        // writes it back.
        color_ = ColorOf(m.backgroundColor);
    }
    void Store() override {
        MiscSettings& m = settings_.misc;
        StoreFlag(IDC_USE_HELP_FILE, m.flags, kMiscUseHelpFile);
        CopyText(m.helpFile, Text(IDC_HELP_FILE));
        StoreFlag(IDC_MUTE, m.flags, kMiscMuteSpeakers);
        StoreFlag(IDC_CUSTOM_BACKGROUND, m.flags, kMiscCustomBackground);
        StoreFlag(IDC_ABOUT_SPLASH, m.flags, kMiscAboutAsSplash);
        // The stored value's top byte is kept. Example: stored 0x01112233 with color_ 0x00AABBCC
        // becomes 0x01AABBCC.
        m.backgroundColor = (m.backgroundColor & 0xFF000000u) | (color_ & 0xFFFFFF);
    }
    bool OnCommand(UINT id, UINT code) override {
        if (id == IDC_HELP_BROWSE) {
            std::string path = Text(IDC_HELP_FILE);
            if (BrowseFile(Handle(), "Help files(*.hlp; *.chm)|*.hlp; *.chm||", path)) {
                SetDlgItemTextA(Handle(), IDC_HELP_FILE, path.c_str());
                Check(IDC_USE_HELP_FILE, true);
            }
            return true;
        }
        if (id == IDC_BACKGROUND_COLOR && code == STN_CLICKED) {
            // Static, so the picker's custom colours persist from one use to the next for the life
            // of the process.
            static COLORREF custom[16];
            CHOOSECOLORA choose{};
            choose.lStructSize = sizeof choose;
            choose.hwndOwner = Handle();
            choose.rgbResult = color_;
            choose.lpCustColors = custom;
            // CC_RGBINIT opens the picker on the current colour.
            choose.Flags = CC_RGBINIT | CC_FULLOPEN;
            if (ChooseColorA(&choose)) {
                color_ = choose.rgbResult;
                Check(IDC_CUSTOM_BACKGROUND, true);
                // The box is owner-drawn, so invalidating it brings the WM_DRAWITEM below to
                // repaint it in the new colour.
                InvalidateRect(Item(IDC_BACKGROUND_COLOR), nullptr, TRUE);
            }
            return true;
        }
        return false;
    }
    // The colour box shows the colour and its "0x%06X" value.
    bool OnMessage(UINT message, WPARAM, LPARAM lParam, INT_PTR& result) override {
        if (message != WM_DRAWITEM) return false;
        const DRAWITEMSTRUCT* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item->CtlID != IDC_BACKGROUND_COLOR) return false;
        HBRUSH brush = CreateSolidBrush(color_);
        FillRect(item->hDC, &item->rcItem, brush);
        DeleteObject(brush);
        // The text lists red first, unlike COLORREF's layout: red 0x12, green 0x34, blue 0x56
        // shows "0x123456".
        const int r = GetRValue(color_), g = GetGValue(color_), b = GetBValue(color_);
        char text[16];
        std::snprintf(text, sizeof text, "0x%06X", (r << 16) | (g << 8) | b);
        SetBkMode(item->hDC, TRANSPARENT);
        // A weighted brightness in tenths picks the text colour. Yellow (255, 255, 0) gives 229,
        // so the text is black; pure blue (0, 0, 255) gives 25, so the text is white.
        SetTextColor(item->hDC, (r * 3 + g * 6 + b) / 10 > 128 ? RGB(0, 0, 0) : RGB(255, 255, 255));
        RECT rect = item->rcItem;
        DrawTextA(item->hDC, text, -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // TRUE in the message result tells the parent the item was drawn.
        result = TRUE;
        return true;
    }

private:
    COLORREF color_ = 0;
};

// Acts only on a change of state. Muting keeps the state MuteSpeakers returns, and unmuting
// restores that state and resets it. Repeating the same request does nothing.
void ApplyMute(bool mute) {
    CProjectorApp* app = TheProjectorApp();
    if (!app) return;
    SpeakerMuteState& speakers = app->Speakers();
    if (mute && !speakers.changed) {
        speakers = MuteSpeakers();
    } else if (!mute && speakers.changed) {
        RestoreSpeakers(speakers);
        speakers = SpeakerMuteState();
    }
}

// Everything the sheet may have changed, in the order the window needs.
void ApplyAcceptedSettings(CMainFrame& frame) {
    const ProjectSettings& s = TheProject().settings;
    ApplyFrame(frame, s.appearance);
    ApplySizeAndPos(frame, s.sizeAndPos);
    ApplyShape(frame, s.appearance);
    ReapplyInteractionLocks(s.interaction.lockFlags);
    ApplyTopmost(frame.Handle(), s.behaviour.flags, true);
    BuildSystemMenu(frame.Handle(), frame.SystemMenuBase(), s.behaviour.contextMenu);
    ApplyMiscOptions(frame, s.misc);
    ApplyMute((s.misc.flags & kMiscMuteSpeakers) != 0);
    // Measured after all the placement calls above, so the ratio is taken from the final client
    // area.
    frame.StoreAspectRatio();
    if (s.behaviour.flags & kBehaviourShowInSystemTray) {
        // An icon already in the tray keeps its image and tip. Those are set only before it is
        // first added.
        if (!TheTrayIcon().added) {
            const bool appIcon = (s.behaviour.flags & kBehaviourTrayUsesAppIcon) != 0;
            SetTrayIconImage(static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr),
                                                           MAKEINTRESOURCEA(appIcon ? 128 : 198),
                                                           IMAGE_ICON, 16, 16, 0)));
            SetTrayTip(s.appearance.caption);
            AddTrayIcon(frame.Handle());
        }
    } else {
        RemoveTrayIcon();
    }
}

}  // namespace

// The pages edit a copy of the settings. The project's settings are replaced, saved and applied
// only when some page received PSN_APPLY.
bool ShowOptionSheet(CMainFrame& frame) {
    ProjectData& project = TheProject();
    ProjectSettings edited = project.settings;
    // The sheet's Help buttons appear only when the help option is on and a file name is set.
    const bool help = (edited.misc.flags & kMiscUseHelpFile) && edited.misc.helpFile[0];
    // Each page holds a reference to edited, and both live until PropertySheetA has returned.
    std::unique_ptr<COptDialog> pages[] = {
        std::make_unique<CPrjAppearanceDlg>(edited), std::make_unique<CPrjSize_PosDlg>(edited),
        std::make_unique<CPrjInteractionDlg>(edited), std::make_unique<CPrjBehaviourDlg>(edited),
        std::make_unique<CPrjMiscellaneousDlg>(edited)};
    // The sheet's own result tells only whether a page reported a change:
    // the pages report the OK themselves.
    bool accepted = false;
    std::vector<PROPSHEETPAGEA> sheets;
    // Every page reports into the same accepted flag.
    for (auto& page : pages) sheets.push_back(page->Page(help, &accepted));
    PROPSHEETHEADERA header{};
    header.dwSize = sizeof header;
    // PSH_NOAPPLYNOW removes the Apply button, so PSN_APPLY arrives when the sheet is closed with
    // OK.
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_USEHICON | (help ? PSH_HASHELP : 0);
    header.hwndParent = frame.Handle();
    header.hInstance = GetModuleHandleA(nullptr);
    header.hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(128));
    header.pszCaption = "Options";
    header.nPages = static_cast<UINT>(sheets.size());
    header.ppsp = sheets.data();
    // Modal. Its return value is ignored in favour of the accepted flag.
    PropertySheetA(&header);
    if (!accepted) return false;  // cancelled: nothing changes
    project.settings = edited;
    SaveProjectSettings(project);
    ApplyAcceptedSettings(frame);
    return true;
}

}  // namespace kelpo
