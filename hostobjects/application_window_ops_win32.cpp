/*
 * Carries out the window-level parts of the Application object on the projector's player and main
 * windows. The only shared state is the custom cursor handle, which is destroyed whenever another
 * replaces it and is handed to the player wrapper to show. Capture, focus and messages go straight
 * to Win32. Drag regions are built here, from a rectangle or a region file, and handed over to the
 * player window.
 */
#include "hostobjects/application_window_ops_win32.h"

#include <windows.h>

#include <climits>
#include <vector>

#include "host/data/project_data.h"
#include "host/data/safe_names.h"
#include "host/data/window_messages.h"
#include "hostobjects/projector_port_win32.h"
#include "hostobjects/region_file.h"
#include "runtime/script_api.h"
#include "platform/files.h"

namespace kelpo {
namespace {

// The process-wide custom cursor; the player wrapper shows it.
HCURSOR gCustomCursor = nullptr;

HWND PlayerWindow() { return ProjectorPlayerWindow(); }

void UseCursor(HCURSOR cursor) {
    if (gCustomCursor) DestroyCursor(gCustomCursor);
    gCustomCursor = cursor;
    SetProjectorPlayerCursor(cursor);
}

// A name that does not load as a file is looked up as an additional file and loaded from the
// extracted path.
HCURSOR LoadCursorFile(const std::string& name) {
    HCURSOR cursor = LoadCursorFromFileA(name.c_str());
    if (cursor == nullptr) {
        std::string extracted = GetAdditionalFile(name);
        if (!extracted.empty()) cursor = LoadCursorFromFileA(extracted.c_str());
    }
    return cursor;
}

// Used on 64-bit sums so x + width cannot overflow before clamping; for example, 2147483000 + 1000
// gives INT_MAX.
int ClampToInt(int64_t value) {
    return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

HRGN RegionFromMask(ScriptContext* context, const Value& nameValue) {
    std::string name;
    if (!BoundedAnsi(context, nameValue, kMaxPathText, name)) return nullptr;
    std::string path = RegionFilePath(TheProject().instanceFolder, name);
    std::vector<uint8_t> file, data;
    if (path.empty() || !ReadWholeFile(path, file) || !ParseRegionFile(file, data)) return nullptr;
    // The count given is that of the data after its header, as region files
    // have always been read.
    return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size() - kRegionHeaderSize),
                           reinterpret_cast<const RGNDATA*>(data.data()));
}

}  // namespace

// Null restores the player's own cursor, and other non-String values are ignored. ShowCursor
// adjusts a display counter, so each "hide" lowers it once and each other name raises it once.
void AssignApplicationCursor(ScriptContext* context, const Value& value) {
    if (value.tag == ValueTag::Null) {
        UseCursor(nullptr);
        return;
    }
    std::string name;
    if (value.tag != ValueTag::String) return;
    if (!BoundedAnsi(context, value, kMaxPathText, name)) {
        ShowCursor(TRUE);
        return;  // no file has so long a name
    }
    if (SameNameIgnoringCase(name, "hide")) {
        ShowCursor(FALSE);
        return;
    }
    ShowCursor(TRUE);
    if (HCURSOR cursor = LoadCursorFile(name)) UseCursor(cursor);
}

void ReleaseApplicationCursor() { UseCursor(nullptr); }

bool PlayerHasCapture() {
    HWND player = PlayerWindow();
    return player != nullptr && GetCapture() == player;
}

// Releasing does not check which window holds the capture; ReleaseCapture frees it from whichever
// window of this thread has it.
void CapturePlayerMouse(bool capture) {
    HWND player = PlayerWindow();
    if (!player) return;
    if (capture) {
        SetCapture(player);
    } else {
        ReleaseCapture();
    }
}

bool PlayerHasFocus() {
    HWND player = PlayerWindow();
    return player != nullptr && GetFocus() == player;
}

void FocusPlayer() {
    if (HWND player = PlayerWindow()) SetFocus(player);
}

void PostAboutCommand() {
    if (HWND frame = ProjectorMainWindow()) PostMessageA(frame, WM_SYSCOMMAND, kAboutCommand, 0);
}

Value SendWindowMessage(const Value* args) {
    if (!IsIntegerArg(args, 1) || !IsIntegerArg(args, 2)) return MakeUndefined();
    // The handle and message must be Integers. wParam and lParam default to 0, and the result is
    // widened to a 64-bit Integer.
    HWND window = reinterpret_cast<HWND>(static_cast<intptr_t>(args[1].integer));
    UINT message = static_cast<UINT>(args[2].integer);
    WPARAM wParam = IsIntegerArg(args, 3) ? static_cast<WPARAM>(args[3].integer) : 0;
    LPARAM lParam = IsIntegerArg(args, 4) ? static_cast<LPARAM>(args[4].integer) : 0;
    return MakeInteger(static_cast<int64_t>(SendMessageA(window, message, wParam, lParam)));
}

void SetDragRegion(ScriptContext* context, const Value* args) {
    HRGN region = nullptr;
    // With four arguments, they are x, y, width and height, so (10, 20, 100, 50) gives the
    // rectangle from 10, 20 to 110, 70. A lone String names a mask, and anything else passes a
    // null region.
    if (HasArg(args, 4)) {
        int64_t x = ToInt32(context, args[1]), y = ToInt32(context, args[2]);
        int64_t width = ToInt32(context, args[3]), height = ToInt32(context, args[4]);
        region = CreateRectRgn(ClampToInt(x), ClampToInt(y), ClampToInt(x + width),
                               ClampToInt(y + height));
    } else if (IsStringArg(args, 1)) {
        region = RegionFromMask(context, args[1]);
    }
    // Owned and freed by the player window from here on.
    if (!SetProjectorPlayerClipRegion(region) && region) DeleteObject(region);
}

}  // namespace kelpo
