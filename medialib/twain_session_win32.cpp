// The TWAIN session: open the source manager with the main window, let the
// user pick a source, open and enable it with its user interface and any
// number of transfers, look at every message of the main window while it is
// enabled, take each picture by native transfer (a packed DIB in a global
// memory block) and end that transfer, then disable and close the source.
#include "medialib/twain_session_win32.h"

#include <cstring>

#include "medialib/twain_protocol_win32.h"
#include "syslib/host_window_win32.h"

namespace kelpo {
namespace {

// The session's single state record, gTwain. The flags rise in the order managerOpen, sourceOpen,
// sourceEnabled, and CloseSource and TwainShutdown clear them in reverse.
struct TwainState {
    HMODULE library = nullptr;
    twain::Entry entry = nullptr;
    twain::Identity application = {};
    twain::Identity source = {};
    HWND parent = nullptr;
    bool managerOpen = false;
    bool sourceSelected = false;
    bool sourceOpen = false;
    bool sourceEnabled = false;
    // -1 asks for any number of transfers. Stored as 16 bits, it is sent as 0xFFFF.
    int wantedTransfers = -1;
    bool transferring = false;         // a handler that pumps messages must not start another
    ScriptContext* context = nullptr;  // where onCopyImage lives
};
TwainState gTwain;

// Every operation goes through here with the application identity as origin. Before an entry point
// has been loaded it answers kFailure, so callers act as if the manager refused.
uint16_t Call(twain::Identity* destination, uint32_t group, uint16_t data, uint16_t message,
              void* pointer) {
    if (gTwain.entry == nullptr) return twain::kFailure;
    return gTwain.entry(&gTwain.application, destination, group, data, message, pointer);
}

// Disabling must come before closing. Each flag is cleared whatever the call returns, so repeated
// calls do nothing.
void CloseSource() {
    if (gTwain.sourceEnabled) {
        twain::UserInterface ui = {0, 0, gTwain.parent};
        Call(&gTwain.source, twain::kControl, twain::kDatUserInterface, twain::kMsgDisableDs, &ui);
        gTwain.sourceEnabled = false;
    }
    if (gTwain.sourceOpen) {
        Call(nullptr, twain::kControl, twain::kDatIdentity, twain::kMsgCloseDs, &gTwain.source);
        gTwain.sourceOpen = false;
    }
}

// Takes every pending picture, then closes the source.
void TransferPictures() {
    // count starts at 1 so that at least one transfer is tried; each end-of-transfer call then
    // overwrites it.
    twain::PendingTransfers pending = {1, 0};
    // A source that keeps answering "more" without ending is not believed
    // for ever.
    constexpr int kMostTransfers = 10000;
    // The loop ends when nothing is pending, when the source has been disabled meanwhile, or after
    // 10000 transfers.
    for (int transfers = 0;
         pending.count != 0 && gTwain.sourceEnabled && transfers < kMostTransfers; ++transfers) {
        HANDLE block = nullptr;
        uint16_t result =
            Call(&gTwain.source, twain::kImage, twain::kDatImageNativeXfer, twain::kMsgGet, &block);
        // The block is decoded, unlocked and freed before the end-of-transfer call. The picture is
        // delivered only after that call, so the handler runs with the transfer already ended.
        if (result == twain::kXferDone && block != nullptr) {
            const void* pixels = GlobalLock(block);
            Dib dib;
            // A block that cannot be locked or decoded is still freed and ended, and the loop goes
            // on to the next picture.
            bool ok = pixels != nullptr && DibFromPacked(static_cast<const uint8_t*>(pixels),
                                                         GlobalSize(block), 0, &dib);
            if (pixels != nullptr) GlobalUnlock(block);
            GlobalFree(block);
            Call(&gTwain.source, twain::kControl, twain::kDatPendingXfers, twain::kMsgEndXfer,
                 &pending);
            if (ok && gTwain.context != nullptr)
                DeliverTwainPicture(gTwain.context, std::move(dib));
        } else if (result == twain::kCancel) {
            if (block != nullptr) GlobalFree(block);
            Call(&gTwain.source, twain::kControl, twain::kDatPendingXfers, twain::kMsgEndXfer,
                 &pending);
            Call(&gTwain.source, twain::kControl, twain::kDatPendingXfers, twain::kMsgReset,
                 &pending);
            pending.count = 0;
        } else {
            if (block != nullptr) GlobalFree(block);
            Call(&gTwain.source, twain::kControl, twain::kDatPendingXfers, twain::kMsgReset,
                 &pending);
            pending.count = 0;
        }
    }
    // The source is closed however the loop ended.
    CloseSource();
}

// Copies at most 33 characters and always terminates the field.
void Name(twain::Str32 to, const char* text) {
    std::strncpy(to, text, sizeof(twain::Str32) - 1);
    to[sizeof(twain::Str32) - 1] = 0;
}

}  // namespace

// The library is loaded only once. If opening the manager fails, the library stays loaded, so a
// later call only retries the open.
void TwainInit() {
    if (gTwain.managerOpen) return;
    if (gTwain.library == nullptr) {
        gTwain.library = LoadLibraryA("TWAIN_32.DLL");
        if (gTwain.library == nullptr) return;
        // The entry point is looked up by ordinal 1 first and then by the name DSM_Entry. If
        // neither is found, the library is unloaded again.
        auto entry = GetProcAddress(gTwain.library, MAKEINTRESOURCEA(1));
        if (entry == nullptr) entry = GetProcAddress(gTwain.library, "DSM_Entry");
        gTwain.entry = reinterpret_cast<twain::Entry>(reinterpret_cast<void*>(entry));
        if (gTwain.entry == nullptr) {
            FreeLibrary(gTwain.library);
            gTwain.library = nullptr;
            return;
        }
    }
    // The application identity is reset and filled anew on every open.
    twain::Identity& app = gTwain.application;
    app = {};
    app.version.majorNum = 1;
    app.version.language = 2;  // English
    app.version.country = 1;   // USA
    Name(app.version.info, "1.0");
    app.protocolMajor = 1;
    app.protocolMinor = 9;
    app.supportedGroups = twain::kControl | twain::kImage;
    Name(app.manufacturer, "Kelpo");
    Name(app.productFamily, "Kelpo");
    Name(app.productName, "Kelpo projector");
    // The manager receives a pointer to a local copy of the main window handle.
    gTwain.parent = SyslibMainWindow();
    HWND parent = gTwain.parent;
    gTwain.managerOpen = Call(nullptr, twain::kControl, twain::kDatParent, twain::kMsgOpenDsm,
                              &parent) == twain::kSuccess;
}

// Works only while the manager is open and no source is open. A cancelled dialog keeps the earlier
// choice.
void TwainSelectSource() {
    if (!gTwain.managerOpen || gTwain.sourceOpen) return;
    twain::Identity chosen = {};
    if (Call(nullptr, twain::kControl, twain::kDatIdentity, twain::kMsgUserSelect, &chosen) ==
        twain::kSuccess) {
        gTwain.source = chosen;
        gTwain.sourceSelected = true;
    }
}

// Without a selection, the default source is opened. sourceSelected stays false, so the default is
// asked for again on the next acquire.
void TwainAcquire() {
    if (!gTwain.managerOpen || gTwain.sourceOpen) return;
    if (!gTwain.sourceSelected) {
        twain::Identity fallback = {};
        if (Call(nullptr, twain::kControl, twain::kDatIdentity, twain::kMsgGetDefault, &fallback) !=
            twain::kSuccess) {
            return;
        }
        gTwain.source = fallback;
    }
    if (Call(nullptr, twain::kControl, twain::kDatIdentity, twain::kMsgOpenDs, &gTwain.source) !=
        twain::kSuccess) {
        return;
    }
    gTwain.sourceOpen = true;
    // Any number of pictures.
    HGLOBAL container = GlobalAlloc(GHND, sizeof(twain::OneValue));
    if (auto* one = static_cast<twain::OneValue*>(GlobalLock(container))) {
        one->itemType = twain::kTypeInt16;
        one->item = static_cast<uint16_t>(gTwain.wantedTransfers);
        GlobalUnlock(container);
        twain::Capability capability = {twain::kCapXferCount, twain::kOneValue, container};
        Call(&gTwain.source, twain::kControl, twain::kDatCapability, twain::kMsgSet, &capability);
    }
    // The container belongs to this code and is freed right after the set call.
    if (container != nullptr) GlobalFree(container);
    // showUI is 1 and modalUI is 0: the source shows its interface non-modally, and pictures
    // arrive through TwainProcessMessage.
    twain::UserInterface ui = {1, 0, gTwain.parent};
    if (Call(&gTwain.source, twain::kControl, twain::kDatUserInterface, twain::kMsgEnableDs, &ui) ==
        twain::kSuccess) {
        gTwain.sourceEnabled = true;
    } else {
        // If enabling fails, the source just opened is closed again, so sourceOpen never stays set
        // alone.
        CloseSource();
    }
}

bool TwainReady() { return gTwain.library != nullptr; }
bool TwainSourceSelected() { return gTwain.sourceSelected; }

// While transferring is set, messages go straight to the window. Handlers run by TransferPictures
// may pump messages, which would otherwise re-enter here.
bool TwainProcessMessage(MSG* message) {
    if (!gTwain.sourceEnabled || gTwain.transferring) return false;
    twain::Event event = {message, 0};
    uint16_t result =
        Call(&gTwain.source, twain::kControl, twain::kDatEvent, twain::kMsgProcessEvent, &event);
    // The notification is acted on whatever result the call gave.
    if (event.message == twain::kMsgXferReady) {
        gTwain.transferring = true;
        TransferPictures();
        gTwain.transferring = false;
    } else if (event.message == twain::kMsgCloseDsReq || event.message == twain::kMsgCloseDsOk) {
        CloseSource();
    }
    // Only kDsEvent keeps the message from the window.
    return result == twain::kDsEvent;
}

void SetTwainHandlerContext(ScriptContext* context) { gTwain.context = context; }

// Clears the context only when it is the registered one, so finalizing another engine changes
// nothing.
void TwainForgetContext(ScriptContext* context) {
    if (gTwain.context == context) gTwain.context = nullptr;
}

// Undoes the session in reverse order and then resets every field, context and wantedTransfers
// included, so TwainInit can start over.
void TwainShutdown() {
    CloseSource();
    if (gTwain.managerOpen) {
        HWND parent = gTwain.parent;
        Call(nullptr, twain::kControl, twain::kDatParent, twain::kMsgCloseDsm, &parent);
        gTwain.managerOpen = false;
    }
    if (gTwain.library != nullptr) FreeLibrary(gTwain.library);
    gTwain = TwainState();
}

}  // namespace kelpo
