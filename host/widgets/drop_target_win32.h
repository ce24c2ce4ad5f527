// OLE drag and drop on the player window: a drop target that reports text
// (CF_TEXT), file lists (CF_HDROP) and pictures (CF_DIB, CF_BITMAP) to the
// DragDrop script object, and drags of text or a picture that start from
// the movie. The state is process-wide: one target on one window at a time.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <string>
#include <vector>

#include "medialib/dib.h"

namespace kelpo {

// The formats a drag offers, as far as the script object cares.
struct DragFormats {
    bool text = false;
    bool files = false;
    bool picture = false;
};

// What a drag out of the movie carries: CF_TEXT with its terminating NUL,
// or CF_DIB as a packed DIB.
struct DragPayload {
    UINT format = CF_TEXT;
    std::vector<uint8_t> bytes;
};

// What the script object answers. `enter` and `over` learn which formats
// the data offers; the drop calls `dropText` for text, else `dropFiles` for
// files, else `dropPicture` with the picture (bytes that are no picture give
// no call), and is accepted when the call handled it.
struct DropHandlers {
    void (*enter)(const DragFormats& offered) = nullptr;
    void (*over)(const DragFormats& offered) = nullptr;
    void (*leave)() = nullptr;
    bool (*dropText)(const std::string& text) = nullptr;
    bool (*dropFiles)(const std::vector<std::string>& paths) = nullptr;
    bool (*dropPicture)(Dib&& picture) = nullptr;
    // The data of a drag out of the movie; false starts no drag.
    bool (*dragData)(DragPayload& payload) = nullptr;
};

void SetDropHandlers(const DropHandlers& handlers);

// Registers the drop target on `window`; false when OLE refuses.
bool EnableDropTarget(HWND window);
void DisableDropTarget();
bool DropTargetEnabled();

// Called by the player wrapper when the left button, pressed on the movie
// and passed to it, moves: runs a copy-only drag of the handlers' data when
// dropping is enabled. True when a drag ran.
bool StartMovieDrag();

// The paths of a CF_HDROP block, each at most 259 characters.
std::vector<std::string> DroppedPaths(HDROP drop);

}  // namespace kelpo
