// OLE drag and drop on the player window: a drop target that reports text
// (CF_TEXT) and file lists (CF_HDROP) to the DragDrop script object, and
// drags of text that start from the movie. The state is process-wide: one
// target on one window at a time.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace kelpo {

// What the script object answers. `enter` and `over` learn which formats
// the data offers; the drop calls `dropText` for text, else `dropFiles`,
// and is accepted when the call handled it.
struct DropHandlers {
    void (*enter)(bool text, bool files) = nullptr;
    void (*over)(bool text, bool files) = nullptr;
    void (*leave)() = nullptr;
    bool (*dropText)(const std::string& text) = nullptr;
    bool (*dropFiles)(const std::vector<std::string>& paths) = nullptr;
    // The text a drag out of the movie carries; false starts no drag.
    bool (*dragText)(std::string& text) = nullptr;
};

void SetDropHandlers(const DropHandlers& handlers);

// Registers the drop target on `window`; false when OLE refuses.
bool EnableDropTarget(HWND window);
void DisableDropTarget();
bool DropTargetEnabled();

// Called by the player wrapper when the left button, pressed on the movie
// and passed to it, moves: runs a copy-only drag of the handlers' text when
// dropping is enabled. True when a drag ran.
bool StartMovieDrag();

// The paths of a CF_HDROP block, each at most 259 characters.
std::vector<std::string> DroppedPaths(HDROP drop);

}  // namespace kelpo
