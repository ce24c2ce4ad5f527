// A TWAIN data source of the tests' own (no scanner exists under Wine):
// loaded by the source manager as "gphoto2.ds" from the program's folder,
// it answers the protocol Image drives and sends two 4 x 3 pictures by
// native transfer, the first red, the second blue. Enabling posts a private
// message to the thread; processing that event answers "transfer ready".
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "medialib/twain_protocol_win32.h"

namespace {

using namespace kelpo::twain;

constexpr UINT kReadyMessage = WM_APP + 0x3A1;
constexpr int kPictures = 2;
int gSent = 0;

void Name(Str32 to, const char* text) {
    std::strncpy(to, text, sizeof(Str32) - 1);
    to[sizeof(Str32) - 1] = 0;
}

// A packed DIB: 4 x 3, 24 bits, one colour.
HGLOBAL Picture(uint8_t blue, uint8_t green, uint8_t red) {
    const int width = 4, height = 3, row = 12;
    HGLOBAL block = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + row * height);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 24;
    auto* pixels = reinterpret_cast<uint8_t*>(header + 1);
    for (int i = 0; i < width * height; i++) {
        pixels[3 * i] = blue, pixels[3 * i + 1] = green, pixels[3 * i + 2] = red;
    }
    GlobalUnlock(block);
    return block;
}

}  // namespace

extern "C" __attribute__((dllexport)) uint16_t WINAPI
    DS_Entry(Identity*, uint32_t group, uint16_t data, uint16_t message, void* pointer) {
    if (group == kControl && data == kDatIdentity) {
        if (message == kMsgGet) {
            auto* identity = static_cast<Identity*>(pointer);
            uint32_t id = identity->id;
            std::memset(identity, 0, sizeof *identity);
            identity->id = id;
            identity->version.majorNum = 1;
            identity->protocolMajor = 1;
            identity->protocolMinor = 9;
            identity->supportedGroups = kControl | kImage;
            Name(identity->manufacturer, "Kelpo tests");
            Name(identity->productFamily, "Kelpo tests");
            Name(identity->productName, "Kelpo test source");
        }
        if (message == kMsgOpenDs) gSent = 0;
        return kSuccess;
    }
    if (group == kControl && data == kDatCapability) return kSuccess;
    if (group == kControl && data == kDatUserInterface) {
        if (message == kMsgEnableDs) {
            PostMessageA(static_cast<HWND>(static_cast<UserInterface*>(pointer)->parent),
                         kReadyMessage, 0, 0);
        }
        return kSuccess;
    }
    if (group == kControl && data == kDatEvent) {
        auto* event = static_cast<Event*>(pointer);
        const MSG* msg = static_cast<const MSG*>(event->event);
        event->message = 0;
        if (msg != nullptr && msg->message == kReadyMessage) {
            event->message = kMsgXferReady;
            return kDsEvent;
        }
        return kNotDsEvent;
    }
    if (group == kControl && data == kDatPendingXfers) {
        auto* pending = static_cast<PendingTransfers*>(pointer);
        if (message == kMsgEndXfer) pending->count = static_cast<uint16_t>(kPictures - gSent);
        if (message == kMsgReset) pending->count = 0;
        return kSuccess;
    }
    if (group == kImage && data == kDatImageNativeXfer && message == kMsgGet) {
        if (gSent >= kPictures) return kFailure;
        *static_cast<HGLOBAL*>(pointer) = gSent == 0 ? Picture(0, 0, 255) : Picture(255, 0, 0);
        gSent++;
        return kXferDone;
    }
    return kFailure;
}
