// Writes the uncompressed AVI the video test plays, through the system's
// AVIFile functions: 64 by 48 pixels, 24 bits, 10 frames a second, 20
// frames; frames 0 to 9 are black, 10 to 19 white, so a frame on screen
// tells where the video stands (in colours no channel order can change).
//   usage: make_test_avi FILE.avi
#include <windows.h>
#include <vfw.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kFrames = 20;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    AVIFileInit();
    PAVIFILE file = nullptr;
    if (AVIFileOpenA(&file, argv[1], OF_CREATE | OF_WRITE, nullptr) != 0) {
        fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    AVISTREAMINFOA info{};
    info.fccType = streamtypeVIDEO;
    info.fccHandler = mmioFOURCC('D', 'I', 'B', ' ');
    info.dwScale = 1;
    info.dwRate = 10;
    info.dwSuggestedBufferSize = kWidth * kHeight * 3;
    SetRect(&info.rcFrame, 0, 0, kWidth, kHeight);
    PAVISTREAM stream = nullptr;
    BITMAPINFOHEADER format{};
    format.biSize = sizeof format;
    format.biWidth = kWidth;
    format.biHeight = kHeight;
    format.biPlanes = 1;
    format.biBitCount = 24;
    format.biCompression = BI_RGB;
    format.biSizeImage = kWidth * kHeight * 3;
    int status = 0;
    if (AVIFileCreateStreamA(file, &stream, &info) != 0 ||
        AVIStreamSetFormat(stream, 0, &format, sizeof format) != 0) {
        fprintf(stderr, "cannot make the video stream\n");
        status = 1;
    }
    std::vector<unsigned char> pixels(format.biSizeImage);
    for (int frame = 0; status == 0 && frame < kFrames; ++frame) {
        // Rows of 64 * 3 bytes need no padding.
        std::fill(pixels.begin(), pixels.end(), frame < 10 ? 0 : 255);
        if (AVIStreamWrite(stream, frame, 1, pixels.data(), static_cast<LONG>(pixels.size()),
                           AVIIF_KEYFRAME, nullptr, nullptr) != 0) {
            fprintf(stderr, "cannot write frame %d\n", frame);
            status = 1;
        }
    }
    if (stream != nullptr) AVIStreamRelease(stream);
    AVIFileRelease(file);
    AVIFileExit();
    return status;
}
