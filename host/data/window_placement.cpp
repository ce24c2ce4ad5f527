/*
 * Places the main window from its size-and-position settings. WindowSizeFor picks the size from
 * the size mode, and PlaceMainWindow sets the origin from one of eleven positions, then picks the
 * action; full screen replaces the rectangle with the whole screen. KeepRatioRect is a separate
 * step that corrects the rectangle after a user resize.
 */
#include "host/data/window_placement.h"

namespace kelpo {

namespace {

// 64-bit intermediate products: percentages of large screens stay exact.
int PercentOf(int whole, int percent) {
    // For example, 75 percent of a 1920-pixel width is 1920 * 75 / 100 = 1440.
    return static_cast<int>(static_cast<int64_t>(whole) * percent / 100);
}

PixelSize WindowSizeFor(const SizeAndPosSettings& settings, const PlacementInput& input) {
    switch (settings.windowSize) {
        case 0:  // movie size
        case 2:  // maximized (the size it restores to)
            if (input.movie.width <= 0 || input.movie.height <= 0) return input.window;
            // The frame overhead is added to the movie size: window 820x640, client 800x600 and
            // movie 640x480 give 660x520.
            return PixelSize{input.window.width - input.client.width + input.movie.width,
                             input.window.height - input.client.height + input.movie.height};
        case 3: return PixelSize{settings.width, settings.height};
        case 4:
            // The height field holds the percentage for both directions.
            return PixelSize{PercentOf(input.screen.width, settings.height),
                             PercentOf(input.screen.height, settings.height)};
        // Full screen (mode 1) also lands here; its rectangle is replaced below.
        default: return PixelSize{0, 0};
    }
}

}  // namespace

Placement PlaceMainWindow(const SizeAndPosSettings& settings, const PlacementInput& input) {
    const int W = input.screen.width, H = input.screen.height;
    const PixelSize size = WindowSizeFor(settings, input);
    // A window larger than the screen gives a negative dx, and centring truncates toward zero, so
    // dx = -5 puts x at -2.
    const int dx = W - size.width, dy = H - size.height;  // halves truncate toward zero
    int x = 0, y = 0;
    switch (settings.pos) {
        case 0: break;
        case 1: x = dx / 2; break;
        case 2: x = dx; break;
        case 3: y = dy / 2; break;
        case 4: x = dx / 2, y = dy / 2; break;
        case 5: x = dx, y = dy / 2; break;
        case 6: y = dy; break;
        case 7: x = dx / 2, y = dy; break;
        case 8: x = dx, y = dy; break;
        case 9: x = settings.left, y = settings.top; break;
        // Left and top are read as percentages of the screen here, and as pixels in mode 9.
        case 10: x = PercentOf(W, settings.left), y = PercentOf(H, settings.top); break;
        default: break;
    }
    Placement placement;
    placement.rect = PixelRect{x, y, x + size.width, y + size.height};
    switch (settings.windowSize) {
        case 0:
        case 3:
        case 4: placement.action = PlacementAction::Move; break;
        case 1:
            placement.action = PlacementAction::FullScreen;
            // Full screen ignores the size and position worked out above.
            placement.rect = PixelRect{0, 0, W, H};
            break;
        case 2: placement.action = PlacementAction::Maximize; break;
        default: placement.action = PlacementAction::None; break;
    }
    return placement;
}

bool KeepRatioRect(const PixelRect& now, const PixelRect& atStart, PixelSize client, float ratio,
                   PixelRect& corrected) {
    // NaN and non-positive ratios fail the ratio > 0 test.
    if (!(ratio > 0) || client.width <= 0 || client.height <= 0) return false;
    corrected = now;
    const int overheadX = now.Width() - client.width, overheadY = now.Height() - client.height;
    // An unchanged width means the height was dragged, so the width follows: a client 400 high at
    // ratio 1.5 gets 600 plus the frame overhead.
    if (now.Width() == atStart.Width()) {
        corrected.right = now.left + overheadX + static_cast<int>(client.height * ratio);
    } else {
        corrected.bottom = now.top + overheadY + static_cast<int>(client.width / ratio);
    }
    return true;
}

}  // namespace kelpo
