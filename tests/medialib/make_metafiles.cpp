// Writes the two metafiles of image_files.sh through GDI: a Windows
// metafile with the placeable header (100 x 80 pixels at 96 a inch) and an
// enhanced metafile of the same size, each a white picture with a black
// frame and a red square at (20, 20) to (60, 50).
//   usage: make-metafiles OUT.wmf OUT.emf
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void Draw(HDC dc) {
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, black);
    HGDIOBJ oldBrush = SelectObject(dc, white);
    Rectangle(dc, 0, 0, 100, 80);
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, red);
    Rectangle(dc, 20, 20, 61, 51);  // without a pen the right and bottom edge stay out
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(white);
    DeleteObject(red);
    DeleteObject(black);
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

bool WriteWmf(const char* path) {
    HDC dc = CreateMetaFileA(nullptr);
    if (dc == nullptr) return false;
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, 100, 80, nullptr);
    Draw(dc);
    HMETAFILE picture = CloseMetaFile(dc);
    UINT size = GetMetaFileBitsEx(picture, 0, nullptr);
    std::vector<uint8_t> records(size);
    GetMetaFileBitsEx(picture, size, records.data());
    DeleteMetaFile(picture);
    // The placeable header: key, handle, bounds, units an inch, reserved,
    // and the XOR of the ten words before the checksum.
    std::vector<uint8_t> header;
    Put16(header, 0xCDD7);
    Put16(header, 0x9AC6);
    for (uint16_t v : {0, 0, 0, 100, 80, 96, 0, 0}) Put16(header, v);
    uint16_t sum = 0;
    for (size_t i = 0; i < header.size(); i += 2) sum ^= header[i] | (header[i + 1] << 8);
    Put16(header, sum);
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    std::fwrite(header.data(), 1, header.size(), file);
    std::fwrite(records.data(), 1, records.size(), file);
    return std::fclose(file) == 0;
}

bool WriteEmf(const char* path) {
    // The frame in hundredths of a millimetre: 100 x 80 pixels at 96 an inch.
    RECT frame = {0, 0, 100 * 2540 / 96, 80 * 2540 / 96};
    HDC screen = GetDC(nullptr);
    HDC dc = CreateEnhMetaFileA(screen, path, &frame, nullptr);
    ReleaseDC(nullptr, screen);
    if (dc == nullptr) return false;
    Draw(dc);
    HENHMETAFILE picture = CloseEnhMetaFile(dc);
    if (picture == nullptr) return false;
    DeleteEnhMetaFile(picture);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    return WriteWmf(argv[1]) && WriteEmf(argv[2]) ? 0 : 1;
}
