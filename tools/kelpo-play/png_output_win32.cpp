// The last frame drawn by the control's own painter into a bitmap at the
// movie's size, saved by GDI+'s PNG encoder.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

// GDI+'s headers want min and max; the flat API lives in Gdiplus::DllExports.
using std::max;
using std::min;
#include <objidl.h>
#include <gdiplus.h>

#include "player/control/gdi_render_sink.h"
#include "player/control/gdiplus_painter.h"
#include "tools/kelpo-play/png_output.h"

namespace kelpo::play {

namespace {

namespace gp = Gdiplus;
namespace flat = Gdiplus::DllExports;

// Pictures larger than this on a side are refused rather than allocated.
constexpr int kLargestSide = 8192;

// GDI+'s built-in PNG encoder.
const CLSID kPngEncoder = {
    0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

int Refuse(const std::string& path, const char* why) {
    std::fprintf(stderr, "kelpo-play: %s: %s\n", path.c_str(), why);
    return 1;
}

// Draws the current frame into the bitmap selected into `dc`, scaled to fit.
void DrawFrame(player::Player* player, HDC dc, int width, int height) {
    RECT bounds{0, 0, width, height};
    control::GdiplusCanvas canvas(dc);
    control::GdiTarget target{dc, bounds, -1, false, &canvas};
    player::RenderSink sink = control::MakeGdiSink(target);
    player::ViewState view;
    player::Matrix toDevice = player::ViewMatrix(player::GetMovieInfo(player), width, height, view);
    player::RenderFrame(player, toDevice, sink);
    canvas.Flush();
}

// Command-line paths are in the ANSI code page, as the movie's own is read.
std::wstring WidePath(const std::string& path) {
    int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

}  // namespace

int WritePng(player::Player* player, const std::string& path) {
    if (!player::HasMovie(player)) return Refuse(path, "no movie to draw");
    player::MovieInfo info = player::GetMovieInfo(player);
    int width = (info.xMax - info.xMin + 19) / 20, height = (info.yMax - info.yMin + 19) / 20;
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide)
        return Refuse(path, "the movie's size cannot be drawn");

    ULONG_PTR token = 0;
    gp::GdiplusStartupInput input;
    if (gp::GdiplusStartup(&token, &input, nullptr) != gp::Ok)
        return Refuse(path, "GDI+ is not available");

    BITMAPINFO bitmapInfo{};
    bitmapInfo.bmiHeader.biSize = sizeof bitmapInfo.bmiHeader;
    bitmapInfo.bmiHeader.biWidth = width;
    bitmapInfo.bmiHeader.biHeight = -height;  // top row first
    bitmapInfo.bmiHeader.biPlanes = 1;
    bitmapInfo.bmiHeader.biBitCount = 32;
    bitmapInfo.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap =
        dc ? CreateDIBSection(dc, &bitmapInfo, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    int status = 0;
    if (!bitmap || !bits) {
        status = Refuse(path, "no memory for the picture");
    } else {
        HGDIOBJ old = SelectObject(dc, bitmap);
        DrawFrame(player, dc, width, height);
        GdiFlush();
        SelectObject(dc, old);
        gp::GpBitmap* image = nullptr;
        std::wstring widePath = WidePath(path);
        if (flat::GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppRGB,
                                            static_cast<BYTE*>(bits), &image) != gp::Ok) {
            status = Refuse(path, "GDI+ could not take the picture");
        } else {
            if (flat::GdipSaveImageToFile(image, widePath.c_str(), &kPngEncoder, nullptr) != gp::Ok)
                status = Refuse(path, "the PNG picture could not be written");
            flat::GdipDisposeImage(image);
        }
    }
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    gp::GdiplusShutdown(token);
    return status;
}

}  // namespace kelpo::play
