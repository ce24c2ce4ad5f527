// The render sink. Paths go through GDI+ (gdiplus_painter.h); where GDI+
// cannot start, through GDI, with coordinates in 1/16 pixel through a world
// transform so curves and thin shapes keep their sub-pixel positions.
#include "player/control/gdi_render_sink.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "player/control/gdiplus_painter.h"
#include "player/control/text_conversion.h"

namespace kelpo::control {

namespace {

// 16 logical units per pixel: 0.3 px becomes lround(4.8) = 5 units, drawn at 5/16 = 0.3125 px.
constexpr double kSubPixels = 16.0;

// Alpha is dropped; GDI draws the colour opaque. 0x80FF8000 gives RGB(255, 128, 0).
COLORREF ColorOf(uint32_t argb) {
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// Only alpha 0 counts as invisible; any other alpha draws fully opaque in the GDI fallbacks.
bool Invisible(uint32_t argb) { return (argb >> 24) == 0; }

POINT Scaled(const player::Point& p) {
    return POINT{static_cast<LONG>(std::lround(p.x * kSubPixels)),
                 static_cast<LONG>(std::lround(p.y * kSubPixels))};
}

// Restores the DC's state however the drawing ends.
class SubPixelScope {
public:
    // The DC is saved before the mode and transform change, and RestoreDC puts both back. The
    // scope must exist before BuildPath records points in sub-pixel units.
    explicit SubPixelScope(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {
        SetGraphicsMode(dc, GM_ADVANCED);
        XFORM scale{static_cast<FLOAT>(1 / kSubPixels), 0, 0,
                    static_cast<FLOAT>(1 / kSubPixels), 0, 0};
        ModifyWorldTransform(dc, &scale, MWT_LEFTMULTIPLY);
    }
    ~SubPixelScope() { RestoreDC(dc_, saved_); }

private:
    HDC dc_;
    int saved_;
};

// Records the segments as the DC's current path; quadratic curves become
// the cubic Beziers with the same shape. Fills close every figure, strokes
// leave open ones open.
void BuildPath(HDC dc, const player::PathSegment* segments, size_t count, bool closeFigures) {
    BeginPath(dc);
    player::Point pen{0, 0};
    bool open = false;
    for (size_t i = 0; i < count; ++i) {
        const player::PathSegment& s = segments[i];
        if (s.moveTo || !open) {
            if (open && closeFigures) CloseFigure(dc);
            POINT p = Scaled(s.moveTo ? s.to : pen);
            MoveToEx(dc, p.x, p.y, nullptr);
            open = true;
            if (s.moveTo) {
                pen = s.to;
                continue;
            }
        }
        if (s.curve) {
            player::Point c1{pen.x + 2.0 / 3.0 * (s.control.x - pen.x),
                             pen.y + 2.0 / 3.0 * (s.control.y - pen.y)};
            player::Point c2{s.to.x + 2.0 / 3.0 * (s.control.x - s.to.x),
                             s.to.y + 2.0 / 3.0 * (s.control.y - s.to.y)};
            POINT points[3] = {Scaled(c1), Scaled(c2), Scaled(s.to)};
            PolyBezierTo(dc, points, 3);
        } else {
            POINT p = Scaled(s.to);
            LineTo(dc, p.x, p.y);
        }
        pen = s.to;
    }
    if (open && closeFigures) CloseFigure(dc);
    EndPath(dc);
}

GdiTarget& TargetOf(void* user) { return *static_cast<GdiTarget*>(user); }

// Pending GDI+ drawing is flushed first so this fill cannot land beneath it. A replacement
// background is made opaque: 0x336699 becomes 0xFF336699.
void SinkClear(void* user, uint32_t argb) {
    GdiTarget& target = TargetOf(user);
    if (target.keepBackground) return;
    if (target.canvas) target.canvas->Flush();
    if (target.background >= 0) argb = 0xFF000000u | static_cast<uint32_t>(target.background);
    HBRUSH brush = CreateSolidBrush(ColorOf(argb));
    FillRect(target.dc, &target.bounds, brush);
    DeleteObject(brush);
}

void SinkFillPath(void* user, const player::PathSegment* segments, size_t count,
                  const player::Paint& paint) {
    if (count == 0) return;
    GdiTarget& target = TargetOf(user);
    HDC dc = target.dc;
    GdiplusCanvas own(dc);
    if (GdiplusFill(target.canvas ? *target.canvas : own, segments, count, paint)) return;
    uint32_t argb = paint.argb;
    if (Invisible(argb)) return;
    SubPixelScope scope(dc);
    SetPolyFillMode(dc, ALTERNATE);
    HBRUSH brush = CreateSolidBrush(ColorOf(argb));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    BuildPath(dc, segments, count, true);
    FillPath(dc);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

void SinkStrokePath(void* user, const player::PathSegment* segments, size_t count,
                    const player::Stroke& stroke) {
    if (count == 0 || (Invisible(stroke.argb) && !stroke.fill)) return;
    GdiTarget& target = TargetOf(user);
    HDC dc = target.dc;
    GdiplusCanvas own(dc);
    if (GdiplusStroke(target.canvas ? *target.canvas : own, segments, count, stroke)) return;
    uint32_t argb = stroke.argb;
    double width = stroke.width;
    SubPixelScope scope(dc);
    LOGBRUSH brush{BS_SOLID, ColorOf(argb), 0};
    DWORD penWidth = static_cast<DWORD>(std::lround(std::max(1.0, width) * kSubPixels));
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, penWidth,
                            &brush, 0, nullptr);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    BuildPath(dc, segments, count, false);
    StrokePath(dc);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void SinkDrawImage(void* user, const uint32_t* pixels, int width, int height,
                   const player::Matrix& toDevice) {
    if (!pixels || width <= 0 || height <= 0) return;
    if (TargetOf(user).canvas) TargetOf(user).canvas->Flush();
    HDC dc = TargetOf(user).dc;
    int saved = SaveDC(dc);
    SetGraphicsMode(dc, GM_ADVANCED);
    XFORM transform{static_cast<FLOAT>(toDevice.a),  static_cast<FLOAT>(toDevice.b),
                    static_cast<FLOAT>(toDevice.c),  static_cast<FLOAT>(toDevice.d),
                    static_cast<FLOAT>(toDevice.tx), static_cast<FLOAT>(toDevice.ty)};
    ModifyWorldTransform(dc, &transform, MWT_LEFTMULTIPLY);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows, as the core gives them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, HALFTONE);
    // toDevice maps picture pixels (not twips) to the device.
    StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, pixels, &info, DIB_RGB_COLORS,
                  SRCCOPY);
    RestoreDC(dc, saved);
}

// The movie's generic family names stand for common Windows fonts.
std::wstring FamilyOf(const std::string& name) {
    // Any other name is converted from UTF-8 as given; an empty name gets Arial.
    if (name == "_sans" || name.empty()) return L"Arial";
    if (name == "_serif") return L"Times New Roman";
    if (name == "_typewriter") return L"Courier New";
    return WideFromUtf8(name);
}

// Text fields in system fonts: each line on its baseline, aligned in its
// box, clipped to the field (masks do not clip them).
void SinkDrawText(void* user, const player::DeviceText& text) {
    // Text below 1 pixel is skipped. The clip widens to whole pixels: left 10.4 and right 20.2
    // become 10 and 21. A negative height asks for that character height in pixels, at most 10000.
    // If the font cannot be made, the DC's current font draws.
    if (text.lines.empty() || Invisible(text.argb) || text.size < 1) return;
    GdiTarget& target = TargetOf(user);
    if (target.canvas) target.canvas->Flush();
    HDC dc = target.dc;
    int saved = SaveDC(dc);
    IntersectClipRect(
        dc, static_cast<int>(std::floor(text.clipLeft)), static_cast<int>(std::floor(text.clipTop)),
        static_cast<int>(std::ceil(text.clipRight)), static_cast<int>(std::ceil(text.clipBottom)));
    std::wstring family = FamilyOf(text.font);
    HFONT font = CreateFontW(-static_cast<int>(std::lround(std::min(text.size, 10000.0))), 0, 0, 0,
                             text.bold ? FW_BOLD : FW_NORMAL, text.italic, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, family.c_str());
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorOf(text.argb));
    bool right = text.align == player::TextAlign::Right;
    bool centre = text.align == player::TextAlign::Center;
    // With TA_BASELINE each line's y is its baseline. Centred text is placed at the midpoint of
    // its box: left 10 and right 50 give x = 30.
    SetTextAlign(dc, TA_BASELINE | TA_NOUPDATECP |
                         (right    ? TA_RIGHT
                          : centre ? TA_CENTER
                                   : TA_LEFT));
    for (const player::TextLine& line : text.lines) {
        std::wstring wide = WideFromUtf8(line.text);
        if (wide.empty()) continue;
        double x = right ? line.right : centre ? (line.left + line.right) / 2 : line.left;
        TextOutW(dc, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(line.baseline)),
                 wide.c_str(), static_cast<int>(wide.size()));
    }
    if (oldFont) SelectObject(dc, oldFont);
    if (font) DeleteObject(font);
    RestoreDC(dc, saved);
}

// Masks clip the GDI+ drawing of the frame's canvas; without one (or
// without GDI+) masked depths are drawn whole.
void SinkPushClip(void* user, const player::ClipPath* paths, size_t count) {
    // Without a frame canvas, masks are ignored, and pushes and pops must pair on the same canvas.
    GdiTarget& target = TargetOf(user);
    if (target.canvas) GdiplusPushClip(*target.canvas, paths, count);
}

void SinkPopClip(void* user) {
    GdiTarget& target = TargetOf(user);
    if (target.canvas) GdiplusPopClip(*target.canvas);
}

}  // namespace

// Every callback reaches the same target through `user`, so a change to the target shows in the
// next call.
player::RenderSink MakeGdiSink(GdiTarget& target) {
    player::RenderSink sink;
    sink.user = &target;
    sink.clear = SinkClear;
    sink.fillPath = SinkFillPath;
    sink.strokePath = SinkStrokePath;
    sink.drawImage = SinkDrawImage;
    sink.pushClip = SinkPushClip;
    sink.popClip = SinkPopClip;
    sink.drawText = SinkDrawText;
    return sink;
}

}  // namespace kelpo::control
