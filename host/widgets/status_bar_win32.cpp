// The self-painting status bar.
#include "host/widgets/status_bar_win32.h"

#include <algorithm>

namespace kelpo {
namespace {

// Keyboard indicators: their names, the texts they show and their keys.
struct Indicator {
    const char* name;
    const char* text;
    int key;  // toggle key, or 0 for indicators without a key state
};
// Entry i gets pane ID kFirstIndicatorId + i and bit i of indicatorState_, so the order sets both;
// for example "KANA" at index 6 gets ID 59142.
const Indicator kIndicators[] = {
    {"EXT", "EXT", 0},           {"CAPS", "CAP", VK_CAPITAL}, {"NUM", "NUM", VK_NUMLOCK},
    {"SCRL", "SCRL", VK_SCROLL}, {"OVR", "OVR", VK_INSERT},   {"REC", "REC", 0},
    {"KANA", "KANA", VK_KANA},
};
constexpr int kIndicatorCount = sizeof kIndicators / sizeof kIndicators[0];
constexpr UINT_PTR kIndicatorTimer = 1;
// This width is reserved at the right even when no grip is drawn.
constexpr int kGripWidth = 14;

const Indicator* IndicatorOf(UINT id) {
    // For example, ID 59137 gives CAPS, and the text pane IDs from 46937 are below the range and
    // give null.
    if (id < kFirstIndicatorId || id >= kFirstIndicatorId + kIndicatorCount) return nullptr;
    return &kIndicators[id - kFirstIndicatorId];
}

// Set through SetTheStatusBar; the destructor of that same instance clears it.
CMyStatusBar* gStatusBar = nullptr;

}  // namespace

const framework::MessageEntry CMyStatusBar::kEntries[] = {
    framework::OnMessage(WM_PAINT, &CMyStatusBar::OnPaint),
    framework::OnMessage(WM_ERASEBKGND, &CMyStatusBar::OnEraseBackground),
    framework::OnMessage(WM_SIZE, &CMyStatusBar::OnSizeBar),
    framework::OnMessage(WM_TIMER, &CMyStatusBar::OnTimer),
};
const framework::MessageMap CMyStatusBar::kMap = framework::MakeMessageMap(nullptr, kEntries);
const framework::MessageMap* CMyStatusBar::GetMessageMap() const { return &kMap; }

// The values follow the order of Colors: background, frame, text, progress bar, progress text.
CMyStatusBar::CMyStatusBar()
    : colors_{GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNTEXT),
              RGB(0, 0, 160), RGB(255, 255, 255)} {
    // The bar has pane 0 before it has a window; with no handle, this call sets no timer.
    SetPanes({});
}

CMyStatusBar::~CMyStatusBar() {
    if (gStatusBar == this) gStatusBar = nullptr;
    for (Pane& pane : panes_)
        if (pane.icon) DestroyIcon(pane.icon);
    if (font_) DeleteObject(font_);
}

bool CMyStatusBar::CreateBar(HWND frame, UINT id) {
    // A fixed log font: the system's message font.
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        font_ = CreateFontIndirectA(&metrics.lfStatusFont);
    // Used when the metrics call fails or no font could be made from them.
    if (!font_) font_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (!Create("KelpoStatusBar", "", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, 0, frame,
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), CS_HREDRAW | CS_VREDRAW))
        return false;
    // The bar is created with zero size and then given its font's height; the width of 100 is only
    // provisional.
    SetWindowPos(Handle(), nullptr, 0, 0, 100, Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

int CMyStatusBar::Height() const {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // For example, tmHeight 13 gives 21, and tmHeight 10 gives 18, which is raised to 20.
    return std::max<int>(metrics.tmHeight + 8, 20);  // room for a 16-pixel icon
}

void CMyStatusBar::SetPanes(const std::vector<std::string>& names) {
    // Rebuilding the panes drops each old pane's icon, text, width and flags.
    for (Pane& pane : panes_)
        if (pane.icon) DestroyIcon(pane.icon);
    panes_.clear();
    Pane ready;
    ready.id = kReadyPaneId;
    ready.text = "Ready";
    panes_.push_back(ready);
    UINT nextText = kFirstTextPaneId;
    bool indicators = false;
    for (const std::string& name : names) {
        Pane pane;
        pane.id = nextText;
        // A name that matches an indicator takes that indicator's ID and uses up no text ID;
        // {"Page","CAPS","Zoom"} gives 46937, 59137, 46938.
        for (int i = 0; i < kIndicatorCount; ++i) {
            if (name == kIndicators[i].name) {
                pane.id = kFirstIndicatorId + i;
                indicators = true;
            }
        }
        // Only text panes keep their name; an indicator's text comes from the table when the pane
        // is painted.
        if (pane.id == nextText) {
            pane.text = name;
            ++nextText;
        }
        panes_.push_back(pane);
    }
    // Toggle keys change without a message to this window: look every while.
    if (Handle()) {
        if (indicators) {
            SetTimer(Handle(), kIndicatorTimer, 250, nullptr);
        } else {
            KillTimer(Handle(), kIndicatorTimer);
        }
    }
    Redraw();
}

bool CMyStatusBar::SetPaneText(int index, const std::string& text) {
    if (index < 0 || index >= PaneCount()) return false;
    panes_[index].text = text;
    Redraw();
    return true;
}

bool CMyStatusBar::SetPaneIcon(int index, HICON icon) {
    if (index < 0 || index >= PaneCount()) {
        // Ownership passes even when the index is rejected, so the icon is destroyed rather than
        // leaked.
        if (icon) DestroyIcon(icon);
        return false;
    }
    if (panes_[index].icon) DestroyIcon(panes_[index].icon);
    panes_[index].icon = icon;
    Redraw();
    return true;
}

bool CMyStatusBar::SetPaneWidth(int index, int width) {
    // Pane 0 is refused because its width is always what is left over; a width of 0 returns a pane
    // to automatic width.
    if (index < 1 || index >= PaneCount() || width < 0) return false;
    panes_[index].width = width;
    Redraw();
    return true;
}

bool CMyStatusBar::DisablePane(int index, bool disabled) {
    // An index out of range changes nothing and still returns true.
    if (index < 0 || index >= PaneCount()) return true;
    panes_[index].disabled = disabled;
    Redraw();
    return true;
}

bool CMyStatusBar::SetPaneBorder(int index, bool border) {
    if (index < 0 || index >= PaneCount()) return true;
    panes_[index].noBorder = !border;
    Redraw();
    return true;
}

void CMyStatusBar::SetProgress(int progress) {
    progress_ = progress;
    Redraw();
}

void CMyStatusBar::Redraw() {
    if (Handle()) InvalidateRect(Handle(), nullptr, TRUE);
}

std::string CMyStatusBar::DisplayText(const Pane& pane) const {
    const Indicator* indicator = IndicatorOf(pane.id);
    if (!indicator) return pane.text;
    // An indicator shows its text only while its key is toggled on.
    if (indicator->key && (GetKeyState(indicator->key) & 1)) return indicator->text;
    return std::string();
}

int CMyStatusBar::TextWidth(const std::string& text) const {
    HDC dc = GetDC(Handle());
    HGDIOBJ old = SelectObject(dc, font_);
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(Handle(), dc);
    return size.cx;
}

std::vector<RECT> CMyStatusBar::PaneRects() const {
    RECT client{};
    if (Handle()) GetClientRect(Handle(), &client);
    const int top = client.top + 2, bottom = client.bottom - 1, gap = 2;
    // From the right: every pane after the first takes its width, an
    // indicator as much as its longest text, a text pane its text.
    std::vector<RECT> rects(panes_.size());
    int right = client.right - kGripWidth;
    // Panes are placed from the last one down to pane 1, each ending at `right`; with a client
    // width of 300, `right` starts at 286, and a 40-pixel text gives a width of 52, so the pane
    // spans 234 to 286 and the next one ends at 232.
    for (size_t i = panes_.size(); i-- > 1;) {
        const Pane& pane = panes_[i];
        int width = pane.width;
        if (width == 0) {
            const Indicator* indicator = IndicatorOf(pane.id);
            // An indicator is measured by its table text whether or not its key is on, so its
            // width stays the same as keys toggle; an icon adds 18 pixels.
            width = TextWidth(indicator ? indicator->text : pane.text) + 12;
            if (pane.icon) width += 18;
        }
        // When the panes overflow the bar, the left edges are clamped to 0 and pane 0 becomes
        // empty; OnPaint skips empty rectangles.
        rects[i] = RECT{std::max<LONG>(right - width, 0), top, right, bottom};
        right = rects[i].left - gap;
    }
    rects[0] = RECT{client.left, top, std::max<LONG>(right, client.left), bottom};
    return rects;
}

// Returning 1 tells Windows the background is erased; OnPaint fills the whole client area itself.
LRESULT CMyStatusBar::OnEraseBackground(WPARAM, LPARAM) { return 1; }

LRESULT CMyStatusBar::OnSizeBar(WPARAM, LPARAM) {
    // Every pane rectangle depends on the client width, so all panes must be repainted.
    Redraw();
    return 0;
}

LRESULT CMyStatusBar::OnTimer(WPARAM wParam, LPARAM) {
    if (wParam != kIndicatorTimer) return 0;
    unsigned state = 0;
    for (int i = 0; i < kIndicatorCount; ++i)
        if (kIndicators[i].key && (GetKeyState(kIndicators[i].key) & 1)) state |= 1u << i;
    if (state != indicatorState_) {
        indicatorState_ = state;
        Redraw();
    }
    return 0;
}

LRESULT CMyStatusBar::OnPaint(WPARAM, LPARAM) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(Handle(), &paint);
    RECT client{};
    GetClientRect(Handle(), &client);
    HBRUSH background = CreateSolidBrush(colors_.background);
    FillRect(dc, &client, background);
    DeleteObject(background);
    HGDIOBJ oldFont = SelectObject(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    std::vector<RECT> rects = PaneRects();
    for (size_t i = 0; i < panes_.size(); ++i) {
        const Pane& pane = panes_[i];
        RECT rect = rects[i];
        if (rect.right <= rect.left) continue;
        COLORREF textColor = colors_.text;
        // Progress from 0 to 100 draws the bar, and the default of -1 hides it; with a pane 200
        // pixels wide, the inner width is 198, so 25 fills 49 pixels. The text colour switches
        // whenever the bar is shown, even at 0.
        if (i == 0 && progress_ >= 0 && progress_ <= 100) {
            RECT inner = rect;
            InflateRect(&inner, -1, -1);
            inner.right = inner.left + (inner.right - inner.left) * progress_ / 100;
            HBRUSH bar = CreateSolidBrush(colors_.progressBar);
            FillRect(dc, &inner, bar);
            DeleteObject(bar);
            textColor = colors_.progressText;
        }
        int textLeft = rect.left + 6;
        // The icon is drawn only in a pane wider than 15 pixels, and the text then starts after
        // it.
        if (pane.icon && rect.right - rect.left > 15) {
            DrawIconEx(dc, rect.left + 2, rect.top + (rect.bottom - rect.top - 16) / 2, pane.icon,
                       16, 16, 0, nullptr, DI_NORMAL);
            textLeft = rect.left + 18;
        }
        // A disabled pane keeps its icon and border but shows no text.
        if (!pane.disabled) {
            std::string text = DisplayText(pane);
            RECT textRect{textLeft, rect.top, rect.right - 2, rect.bottom};
            SetTextColor(dc, textColor);
            DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
                      DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
        if (!pane.noBorder) {
            // A sunken three-dimensional frame in the frame colour.
            HPEN shadow = CreatePen(PS_SOLID, 1, colors_.frame);
            HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
            HGDIOBJ oldPen = SelectObject(dc, shadow);
            MoveToEx(dc, rect.left, rect.bottom - 1, nullptr);
            LineTo(dc, rect.left, rect.top);
            LineTo(dc, rect.right - 1, rect.top);
            SelectObject(dc, light);
            LineTo(dc, rect.right - 1, rect.bottom - 1);
            LineTo(dc, rect.left, rect.bottom - 1);
            SelectObject(dc, oldPen);
            DeleteObject(shadow);
            DeleteObject(light);
        }
    }
    // The size grip when the frame can be resized and there is room.
    HWND frame = GetParent(Handle());
    // The grip appears only on a resizable frame that is not maximized, and only when the bar is
    // at least 14 pixels in each direction.
    if (frame && (GetWindowLongA(frame, GWL_STYLE) & WS_THICKFRAME) && !IsZoomed(frame) &&
        client.right > kGripWidth && client.bottom >= kGripWidth) {
        RECT grip{client.right - kGripWidth, client.bottom - kGripWidth, client.right,
                  client.bottom};
        DrawFrameControl(dc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    }
    SelectObject(dc, oldFont);
    EndPaint(Handle(), &paint);
    return 0;
}

CMyStatusBar* TheStatusBar() { return gStatusBar; }
void SetTheStatusBar(CMyStatusBar* bar) { gStatusBar = bar; }

HICON LoadSmallIconFile(const std::string& path) {
    // An empty path returns null without calling LoadImageA.
    if (path.empty()) return nullptr;
    return static_cast<HICON>(
        LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
}

}  // namespace kelpo
