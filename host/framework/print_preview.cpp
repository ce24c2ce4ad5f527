// The print-preview view and its modal loop.
#include "host/framework/print_preview.h"

#include <algorithm>
#include <string>

namespace kelpo::framework {

namespace {
// The height of the button bar across the top; the desk and the paper are laid out below it.
constexpr int kBarHeight = 36;
constexpr int kMargin = 16;
constexpr int kShadow = 4;
}  // namespace

// The single range 101–104 covers all four buttons, and OnButton tells them apart. The map has no
// base, so unanswered messages reach the default procedure.
const MessageEntry PrintPreviewWindow::kEntries[] = {
    OnMessage(WM_PAINT, &PrintPreviewWindow::OnPaint),
    OnMessage(WM_SIZE, &PrintPreviewWindow::OnSize),
    OnMessage(WM_KEYDOWN, &PrintPreviewWindow::OnKeyDown),
    OnCommandRange(kPrintButton, kCloseButton, &PrintPreviewWindow::OnButton),
};
const MessageMap PrintPreviewWindow::kMap = MakeMessageMap(nullptr, kEntries);

const MessageMap* PrintPreviewWindow::GetMessageMap() const { return &kMap; }

// pages_ is stored as a reference, so the caller's vector must outlive the window; RunPrintPreview
// keeps it that way.
PrintPreviewWindow::PrintPreviewWindow(const std::vector<HENHMETAFILE>& pages, SIZE pageSize)
    : pages_(pages), pageSize_(pageSize) {}

bool PrintPreviewWindow::Open(HWND owner) {
    const int width = 640, height = 600;
    // Centres the 640×600 window on the primary screen.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    if (!Create("KelpoPrintPreview", "Print preview", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, x,
                y, width, height, owner, nullptr, CS_HREDRAW | CS_VREDRAW)) {
        return false;
    }
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    const struct {
        UINT id;
        const char* text;
    } buttons[] = {{kPrintButton, "Print..."},
                   {kNextButton, "Next page"},
                   {kPreviousButton, "Prev page"},
                   {kCloseButton, "Close"}};
    // Buttons are 80 wide with a 6-pixel gap, so each step is 86. After four buttons the label
    // starts at 6 + 4×86 + 8 = 358.
    int left = 6;
    for (const auto& button : buttons) {
        HWND item = CreateWindowExA(
            0, "BUTTON", button.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, left, 6, 80, 24, Handle(),
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(button.id)), instance, nullptr);
        SendMessageA(item, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        left += 86;
    }
    label_ = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, left + 8, 11, 160,
                             18, Handle(), nullptr, instance, nullptr);
    SendMessageA(label_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Sets the label and the button states before the window is first shown.
    TurnTo(0);
    ShowWindow(Handle(), SW_SHOW);
    UpdateWindow(Handle());
    return true;
}

void PrintPreviewWindow::TurnTo(int page) {
    const int count = static_cast<int>(pages_.size());
    // The page is clamped to a valid index. With no pages it stays 0, the label reads "Page 1 of
    // 0" and both turn buttons are disabled.
    page_ = std::clamp(page, 0, std::max(count - 1, 0));
    std::string text = "Page " + std::to_string(page_ + 1) + " of " + std::to_string(count);
    SetWindowTextA(label_, text.c_str());
    EnableWindow(GetDlgItem(Handle(), kNextButton), page_ + 1 < count);
    EnableWindow(GetDlgItem(Handle(), kPreviousButton), page_ > 0);
    // The background is not erased, because OnPaint fills the whole client area itself.
    InvalidateRect(Handle(), nullptr, FALSE);
}

RECT PrintPreviewWindow::PaperRect() const {
    RECT client;
    GetClientRect(Handle(), &client);
    // The area is clamped to at least 1 and the page sides to at least 1, so nothing divides by
    // zero. The 64-bit sides keep width × pageHeight from overflowing.
    const int areaWidth = std::max<int>(client.right - 2 * kMargin, 1);
    const int areaHeight = std::max<int>(client.bottom - kBarHeight - 2 * kMargin, 1);
    const int64_t pageWidth = std::max<LONG>(pageSize_.cx, 1);
    const int64_t pageHeight = std::max<LONG>(pageSize_.cy, 1);
    // The largest page of the printer's proportions that fits.
    int width = areaWidth;
    // Take an area of 608×500 and a page of 2100×2970. The height is 608×2970/2100 = 859, which is
    // more than 500. So the height becomes 500 and the width 500×2100/2970 = 353.
    int height = static_cast<int>(width * pageHeight / pageWidth);
    if (height > areaHeight) {
        height = areaHeight;
        width = static_cast<int>(height * pageWidth / pageHeight);
    }
    // The paper is centred horizontally in the client area and vertically in the part below the
    // bar.
    const int left = (client.right - width) / 2;
    const int top = kBarHeight + (client.bottom - kBarHeight - height) / 2;
    return RECT{left, top, left + width, top + height};
}

LRESULT PrintPreviewWindow::OnPaint(WPARAM, LPARAM) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(Handle(), &paint);
    RECT client;
    GetClientRect(Handle(), &client);
    RECT bar = {0, 0, client.right, kBarHeight};
    FillRect(dc, &bar, GetSysColorBrush(COLOR_BTNFACE));
    RECT desk = {0, kBarHeight, client.right, client.bottom};
    FillRect(dc, &desk, GetSysColorBrush(COLOR_APPWORKSPACE));
    RECT paper = PaperRect();
    // The shadow is drawn 4 pixels down and to the right, and the paper is drawn over it, so only
    // the right and bottom edges show.
    RECT shadow = {paper.left + kShadow, paper.top + kShadow, paper.right + kShadow,
                   paper.bottom + kShadow};
    FillRect(dc, &shadow, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    FillRect(dc, &paper, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // With an empty page list only the blank paper is drawn.
    if (page_ < static_cast<int>(pages_.size())) {
        SetStretchBltMode(dc, HALFTONE);
        PlayEnhMetaFile(dc, pages_[static_cast<size_t>(page_)], &paper);
    }
    EndPaint(Handle(), &paint);
    return 0;
}

LRESULT PrintPreviewWindow::OnSize(WPARAM, LPARAM) {
    InvalidateRect(Handle(), nullptr, FALSE);
    return 0;
}

LRESULT PrintPreviewWindow::OnKeyDown(WPARAM key, LPARAM) {
    if (key == VK_NEXT) TurnTo(page_ + 1);
    if (key == VK_PRIOR) TurnTo(page_ - 1);
    // Destroy leads to OnFinalDestroy, which sets closed_ and so ends the loop in RunPrintPreview.
    if (key == VK_ESCAPE) Destroy();
    return 0;
}

void PrintPreviewWindow::OnButton(UINT id) {
    switch (id) {
        case kNextButton: TurnTo(page_ + 1); break;
        case kPreviousButton: TurnTo(page_ - 1); break;
        case kPrintButton:
            // Print only records the request and closes; the caller learns of it from
            // RunPrintPreview's result.
            printAsked_ = true;
            Destroy();
            break;
        case kCloseButton: Destroy(); break;
    }
}

bool RunPrintPreview(HWND owner, const std::vector<HENHMETAFILE>& pages, SIZE pageSize) {
    PrintPreviewWindow window(pages, pageSize);
    // The owner is disabled only when it was enabled, so only then is it re-enabled and
    // reactivated at the end.
    const bool disable = owner != nullptr && IsWindowEnabled(owner);
    if (disable) EnableWindow(owner, FALSE);
    if (window.Open(owner)) {
        MSG message;
        // This modal loop runs until closed_ is set. IsDialogMessageA gives keyboard navigation
        // among the buttons, and messages for other windows are still dispatched.
        while (!window.Closed()) {
            BOOL got = GetMessageA(&message, nullptr, 0, 0);
            if (got == 0 || got == -1) {
                // The program is ending: the outer loop must see it too.
                if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
                window.Destroy();
                break;
            }
            if (!IsDialogMessageA(window.Handle(), &message)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        }
    }
    if (disable) {
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
    // The result is read before the window object goes out of scope.
    return window.PrintAsked();
}

}  // namespace kelpo::framework
