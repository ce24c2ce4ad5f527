// The about box: a modal dialog on template 3000, or the same dialog shown
// modeless for a few seconds as the start-up splash.
#include "host/projector/about_box.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "host/framework/control_host.h"
#include "host/widgets/hyperlink_win32.h"
#include "host/projector/main_frame.h"
#include "host/projector/player_dispatch.h"
#include "host/data/project_data.h"
#include "host/data/project_loading_win32.h"
#include "host/projector/resources/option_ids.h"
#include "host/data/safe_names.h"
#include "platform/files.h"

namespace kelpo {
namespace {

// The class identifier used by both creation paths of the about box's movie control in SetPicture,
// with or without the main player's file.
const CLSID kShockwaveFlashClass = {
    0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// The state one about box runs on, reached from the dialog through DWLP_USER. The modal box keeps
// it on ShowAboutBox's stack and frees its GDI objects after DialogBoxParamA returns. The splash
// allocates it on the heap, and its WM_NCDESTROY deletes it.
struct AboutState {
    CMainFrame* frame = nullptr;
    HBITMAP picture = nullptr;
    HFONT bold = nullptr;
    // The control that plays the current movie in the picture area; it is closed while the
    // dialog's children still exist.
    framework::ControlHost player;
    // Set once the movie control exists and the owner-drawn image area has been hidden.
    bool playing = false;
    // Selects the modeless behaviour in AboutProc: the timer, DestroyWindow instead of EndDialog,
    // and the state deleting itself.
    bool splash = false;
};

// The splash closes itself after this long.
constexpr UINT kSplashTimer = 1;
constexpr UINT kSplashMilliseconds = 3000;
// The splash window on show, so ShowAboutSplash refuses a second one; WM_NCDESTROY clears it only
// while it still names that dialog.
HWND gSplash = nullptr;

// Deletes the picture and the bold font and nulls them, so a second call does nothing; the movie
// control is not touched here.
void ReleaseState(AboutState& state) {
    if (state.picture) DeleteObject(state.picture);
    if (state.bold) DeleteObject(state.bold);
    state.picture = nullptr;
    state.bold = nullptr;
}

// Copies a stored link font field by field. The face name is copied at the full LF_FACESIZE length
// and its last char forced to zero, so font.faceName must hold at least that many chars, and a
// name with no terminator is cut to 31 characters.
LOGFONTA LogFontOf(const LinkFont& font) {
    LOGFONTA log{};
    log.lfHeight = font.height;
    log.lfWidth = font.width;
    log.lfEscapement = font.escapement;
    log.lfOrientation = font.orientation;
    log.lfWeight = font.weight;
    log.lfItalic = font.italic;
    log.lfUnderline = font.underline;
    log.lfStrikeOut = font.strikeOut;
    log.lfCharSet = font.charSet;
    log.lfOutPrecision = font.outPrecision;
    log.lfClipPrecision = font.clipPrecision;
    log.lfQuality = font.quality;
    log.lfPitchAndFamily = font.pitchAndFamily;
    std::memcpy(log.lfFaceName, font.faceName, sizeof log.lfFaceName);
    log.lfFaceName[sizeof log.lfFaceName - 1] = '\0';
    return log;
}

// The stored colours are red, green and blue bytes, as a COLORREF holds them.
COLORREF ColorOf(uint32_t stored) { return static_cast<COLORREF>(stored & 0xFFFFFF); }

// Loads a bitmap file as a DIB section. An empty path or a failed load gives null, which
// DrawPicture shows as an empty button-face area.
HBITMAP LoadPicture(const std::string& path) {
    if (path.empty()) return nullptr;
    return static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                           LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

// Uses the configured path when it is empty or the file exists. Otherwise it uses the copy
// GetAdditionalFile extracts, and falls back to the original path when that is empty, so
// LoadPicture then fails on it.
std::string PicturePath(const AboutSettings& about) {
    std::string path = about.picture;
    if (path.empty() || FileExists(path)) return path;
    std::string extracted = GetAdditionalFile(path);
    return extracted.empty() ? path : extracted;
}

void SetTexts(HWND dialog, AboutState& state) {
    const ProjectSettings& settings = TheProject().settings;
    const VersionInfo& version = settings.version;
    SetDlgItemTextA(dialog, IDC_ABOUT_PRODUCT, version.productName.c_str());
    // The product name gets a bold copy of the dialog's font. The copy is kept in state.bold, so
    // ReleaseState deletes it only after the dialog is done with it.
    if (HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0))) {
        LOGFONTA bold{};
        GetObjectA(font, sizeof bold, &bold);
        bold.lfWeight = FW_BOLD;
        state.bold = CreateFontIndirectA(&bold);
        SendDlgItemMessageA(dialog, IDC_ABOUT_PRODUCT, WM_SETFONT,
                            reinterpret_cast<WPARAM>(state.bold), FALSE);
    }
    // A version "2.1" shows as "Version 2.1".
    SetDlgItemTextA(dialog, IDC_ABOUT_VERSION, AboutVersionLine(version.version).c_str());
    SetDlgItemTextA(dialog, IDC_ABOUT_COPYRIGHT, version.copyright.c_str());

    const AboutSettings& about = settings.about;
    LOGFONTA font1 = LogFontOf(about.link1Font), font2 = LogFontOf(about.link2Font);
    HWND link1 = GetDlgItem(dialog, IDC_ABOUT_LINK1), link2 = GetDlgItem(dialog, IDC_ABOUT_LINK2);
    SetWindowTextA(link1, about.link1Caption.c_str());
    // A link gets its own font only when the stored font has a face name or a nonzero height; an
    // empty stored font passes null and keeps the control's font.
    SetHyperlink(link1, about.link1Target, ColorOf(about.link1Color),
                 font1.lfFaceName[0] || font1.lfHeight ? &font1 : nullptr);
    SetWindowTextA(link2, about.link2Caption.c_str());
    // The second link's target gets the mailto: prefix, except that an empty address stays empty.
    SetHyperlink(
        link2, about.link2Target.empty() ? std::string() : MailLinkTarget(about.link2Target),
        ColorOf(about.link2Color), font2.lfFaceName[0] || font2.lfHeight ? &font2 : nullptr);

    MEMORYSTATUSEX memory{};
    // GlobalMemoryStatusEx requires dwLength to be set before the call.
    memory.dwLength = sizeof memory;
    GlobalMemoryStatusEx(&memory);
    char line[128];
    // The total physical memory in KB; for example, 8 GiB shows as 8388608 KB.
    std::snprintf(line, sizeof line, "Physical memory available to Windows:\t%d KB",
                  static_cast<int>(memory.ullTotalPhys / 1024));
    SetDlgItemTextA(dialog, IDC_ABOUT_MEMORY, line);
    // dwMemoryLoad is the percentage in use, so a load of 63 shows "37% Free".
    std::snprintf(line, sizeof line, "Memory usage:\t\t\t\t%d%% Free",
                  100 - static_cast<int>(memory.dwMemoryLoad));
    SetDlgItemTextA(dialog, IDC_ABOUT_USAGE, line);
}

void SetPicture(HWND dialog, AboutState& state) {
    const ProjectData& project = TheProject();
    const uint32_t flags = project.settings.about.pictureFlags;
    // The picture flag wins over the movie flag. The project's aboutPicturePath is used only when
    // neither flag is set.
    if (flags & kAboutShowPicture) {
        state.picture = LoadPicture(PicturePath(project.settings.about));
        return;  // a missing picture leaves the area empty
    }
    if (flags & kAboutShowMovie) {
        HWND area = GetDlgItem(dialog, IDC_ABOUT_IMAGE);
        RECT rect{};
        GetWindowRect(area, &rect);
        // The placeholder's screen rectangle is mapped to dialog client coordinates, so the
        // control covers exactly the placeholder's area.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
        const std::string& file = state.frame->PlayerFile();
        // With no player file the control is created from the class alone; otherwise it is created
        // from the file the main frame's player came from.
        HRESULT hr = file.empty()
                         ? state.player.CreateFromClsid(dialog, kShockwaveFlashClass, rect, 1113)
                         : state.player.CreateFromFile(dialog, file.c_str(), kShockwaveFlashClass,
                                                       rect, 1113);
        // On failure the placeholder stays visible and state.picture stays null, so DrawPicture
        // paints only the button face.
        if (FAILED(hr)) {
            MessageBoxA(dialog,
                        "The Macromedia Flash Player ActiveX control is not installed on this "
                        "Computer.",
                        MessageTitle(project).c_str(), MB_OK | MB_ICONWARNING);
            return;
        }
        // Hides the owner-drawn placeholder so its painting does not cover the control.
        ShowWindow(area, SW_HIDE);
        state.playing = true;
        // The new control is given the movie property read from the main frame's player, so it
        // shows the movie playing now.
        std::string movie = GetPlayerText(state.frame->Player().Player(), player_id::kMovie);
        PutPlayerText(state.player.Dispatch(), player_id::kMovie, movie);
        return;
    }
    state.picture = LoadPicture(project.aboutPicturePath);
}

// The picture stretched to the area; with flag 4096 its bottom-left
// pixel's colour is transparent.
void DrawPicture(const DRAWITEMSTRUCT* item, const AboutState& state) {
    // The area is always cleared first, so a missing picture leaves it blank.
    FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
    if (!state.picture) return;
    BITMAP info{};
    GetObjectA(state.picture, sizeof info, &info);
    HDC memory = CreateCompatibleDC(item->hDC);
    HGDIOBJ old = SelectObject(memory, state.picture);
    const RECT& r = item->rcItem;
    if (TheProject().settings.about.pictureFlags & kAboutTransparentPicture) {
        // The key colour is read from row bmHeight - 1; for a bitmap 100 pixels high, that is row
        // 99 of column 0.
        COLORREF key = GetPixel(memory, 0, info.bmHeight - 1);
        TransparentBlt(item->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0,
                       info.bmWidth, info.bmHeight, key);
    } else {
        // HALFTONE averages pixels when shrinking, so stretched pictures look smoother than with
        // the default mode.
        SetStretchBltMode(item->hDC, HALFTONE);
        StretchBlt(item->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0,
                   info.bmWidth, info.bmHeight, SRCCOPY);
    }
    // The old bitmap is selected back before DeleteDC, so the picture is no longer held by the
    // memory DC and ReleaseState can delete it.
    SelectObject(memory, old);
    DeleteDC(memory);
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // The state is null until WM_INITDIALOG stores it, because messages arrive before it. For the
    // splash it is null again after WM_NCDESTROY. This is why the branches below check it.
    auto* state = reinterpret_cast<AboutState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            state = reinterpret_cast<AboutState*>(lParam);
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            SetTexts(dialog, *state);
            SetPicture(dialog, *state);
            if (state->splash) SetTimer(dialog, kSplashTimer, kSplashMilliseconds, nullptr);
            // TRUE lets the dialog manager give the default control the focus.
            return TRUE;
        case WM_DRAWITEM:
            if (state && wParam == IDC_ABOUT_IMAGE) {
                DrawPicture(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), *state);
                return TRUE;
            }
            return FALSE;
        case WM_TIMER:
            if (state && state->splash && wParam == kSplashTimer) {
                DestroyWindow(dialog);
                return TRUE;
            }
            return FALSE;
        case WM_COMMAND:
            // OK, Cancel and Escape end both kinds of box. The splash is destroyed, and its
            // WM_DESTROY and WM_NCDESTROY do the cleanup. The modal box closes its control here,
            // while the children still exist, and ShowAboutBox frees the rest.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                if (state && state->splash) {
                    DestroyWindow(dialog);
                    return TRUE;
                }
                if (state) state->player.Close();
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        // The splash also goes with its owner, the main window: the player
        // is closed while the dialog's children still exist.
        case WM_DESTROY:
            if (state && state->splash) {
                KillTimer(dialog, kSplashTimer);
                state->player.Close();
            }
            return FALSE;
        case WM_NCDESTROY:
            if (state && state->splash) {
                // DWLP_USER is cleared before the delete, so any later message finds null state.
                SetWindowLongPtrA(dialog, DWLP_USER, 0);
                ReleaseState(*state);
                delete state;
                if (gSplash == dialog) gSplash = nullptr;
            }
            return FALSE;
        default: return FALSE;
    }
}

}  // namespace

std::string AboutVersionLine(const std::string& version) {
    // compare on a string shorter than seven chars compares all of it, so "Ver" gets the prefix.
    // The test is case-sensitive: "version 2" becomes "Version version 2".
    if (version.compare(0, 7, "Version") == 0) return version;
    return "Version " + version;
}

std::string MailLinkTarget(const std::string& address) {
    // "MAILTO:" in any case is kept as it is; an address without the prefix gets the prefix in
    // lower case.
    if (address.size() >= 7 && SameNameIgnoringCase(address.substr(0, 7), "mailto:"))
        return address;
    return "mailto:" + address;
}

// Blocks until EndDialog. The stack state therefore outlives every message the dialog gets, and
// ReleaseState then frees its picture and font.
void ShowAboutBox(CMainFrame& frame) {
    AboutState state;
    state.frame = &frame;
    DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUT), frame.Handle(),
                    AboutProc, reinterpret_cast<LPARAM>(&state));
    ReleaseState(state);
}

bool ShowAboutSplash(CMainFrame& frame) {
    // Only one splash at a time: a live one makes this call return false.
    if (gSplash && IsWindow(gSplash)) return false;
    auto* state = new AboutState;
    state->frame = &frame;
    state->splash = true;
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUT),
                                     frame.Handle(), AboutProc, reinterpret_cast<LPARAM>(state));
    if (!dialog) {
        ReleaseState(*state);
        delete state;
        return false;
    }
    gSplash = dialog;
    // Centred on the screen, above the main window, which keeps working.
    RECT rect{};
    GetWindowRect(dialog, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // Centres the dialog on the screen; for example, a 400-pixel-wide dialog on a 1920-pixel
    // screen goes to x = 760.
    SetWindowPos(dialog, HWND_TOP, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    return true;
}

}  // namespace kelpo
