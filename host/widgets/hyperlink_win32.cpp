/*
 * Registers a window class whose procedure paints the control's window text in a link colour over
 * the brush its parent returns for WM_CTLCOLORSTATIC, shows a hand cursor, and opens the link
 * target with ShellExecuteA when the left button is released. Each control's target, colour and
 * font live in a heap Link stored as a window property. SetHyperlink creates the Link on its first
 * call and replaces all three values on later calls. WM_NCDESTROY frees the font and the Link.
 * Until SetHyperlink runs, the control draws in blue with the parent's font and a click opens
 * nothing.
 */
#include "host/widgets/hyperlink_win32.h"

#include <shellapi.h>

namespace kelpo {
namespace {

constexpr char kClassName[] = "TOPURL";
constexpr char kLinkProperty[] = "KelpoHyperlink";

struct Link {
    std::string target;
    COLORREF color = RGB(0, 0, 255);
    HFONT font = nullptr;
};

Link* LinkOf(HWND hwnd) { return static_cast<Link*>(GetPropA(hwnd, kLinkProperty)); }

void Paint(HWND hwnd) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    RECT client;
    GetClientRect(hwnd, &client);
    HWND parent = GetParent(hwnd);
    // The dialog's background behind the text.
    HBRUSH background = reinterpret_cast<HBRUSH>(SendMessageA(
        parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    // A parent that returns no brush (0) gets the button-face colour instead.
    FillRect(dc, &client, background ? background : GetSysColorBrush(COLOR_BTNFACE));
    Link* link = LinkOf(hwnd);
    // The link's own font is used when set, else the parent's WM_GETFONT; if both are null, the DC
    // keeps its default font and nothing is restored at the end.
    HFONT font = link && link->font
                     ? link->font
                     : reinterpret_cast<HFONT>(SendMessageA(parent, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    // Text longer than 511 characters is cut by GetWindowTextA.
    char text[512] = "";
    GetWindowTextA(hwnd, text, sizeof text);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, link ? link->color : RGB(0, 0, 255));
    DrawTextA(dc, text, -1, &client, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (old) SelectObject(dc, old);
    EndPaint(hwnd, &paint);
}

LRESULT CALLBACK HyperlinkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: Paint(hwnd); return 0;
        case WM_SETCURSOR: SetCursor(LoadCursorA(nullptr, IDC_HAND)); return TRUE;
        case WM_LBUTTONUP:
            if (Link* link = LinkOf(hwnd); link && !link->target.empty())
                ShellExecuteA(hwnd, "open", link->target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
            return 0;
        case WM_SETTEXT: {
            // The default procedure stores the text first, so the repaint that the invalidation
            // triggers draws the new text.
            LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return result;
        }
        case WM_NCDESTROY:
            // WM_NCDESTROY is the last message the window gets, so the Link and its font are freed
            // here and the property is removed.
            if (Link* link = LinkOf(hwnd)) {
                if (link->font) DeleteObject(link->font);
                delete link;
                RemovePropA(hwnd, kLinkProperty);
            }
            break;
        default: break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

void RegisterHyperlinkClass() {
    WNDCLASSA link = {};
    link.style = CS_HREDRAW | CS_VREDRAW;
    link.lpfnWndProc = HyperlinkProc;
    link.hInstance = GetModuleHandleA(nullptr);
    link.hCursor = LoadCursorA(nullptr, IDC_HAND);
    link.lpszClassName = kClassName;
    RegisterClassA(&link);
}

void SetHyperlink(HWND hwnd, const std::string& target, COLORREF color, const LOGFONTA* font) {
    Link* link = LinkOf(hwnd);
    if (!link) {
        link = new Link;
        SetPropA(hwnd, kLinkProperty, link);
    }
    link->target = target;
    link->color = color;
    // The previous font is deleted before the new one is made; a null `font` returns the control
    // to the parent's font.
    if (link->font) DeleteObject(link->font);
    link->font = font ? CreateFontIndirectA(font) : nullptr;
    InvalidateRect(hwnd, nullptr, TRUE);
}

}  // namespace kelpo
