// What the script objects reach of the running projector's windows. The
// projector fills the port when it starts; before that, in engines without
// a main frame (install hooks, resource runs) and after the frame is gone,
// every operation does nothing and answers null or false.
#pragma once

#include <windows.h>

#include <string>

namespace kelpo {

struct CommandBridge;

// What the option objects ask the main frame to apply again after a
// setting changed.
enum class SettingsChange {
    Frame,       // styles, caption and scale mode, then size and position
    SizeAndPos,  // size and position for the current movie, then the shape
    Shape,       // the clip shape or transparent background
    SystemMenu,  // the items the context-menu word adds
    Topmost,     // start minimized and always on top
};

struct ProjectorPort {
    HWND (*mainWindow)() = nullptr;
    HWND (*playerWindow)() = nullptr;
    // The player window shows this cursor (null: its own).
    void (*setPlayerCursor)(HCURSOR cursor) = nullptr;
    // Clips the player's drag region to `region`, which the player window
    // owns from then on; false (region untouched) without a main frame.
    bool (*setPlayerClipRegion)(HRGN region) = nullptr;
    // The main frame's command bridge.
    CommandBridge* (*bridge)() = nullptr;
    // True once for a close that was deferred while a script ran.
    bool (*takeDeferredClose)() = nullptr;
    // The player control file the main frame was created from; "" for the
    // installed control.
    std::string (*playerFile)() = nullptr;
    void (*applySettings)(SettingsChange change) = nullptr;
};

void SetProjectorPort(const ProjectorPort& port);

HWND ProjectorMainWindow();
HWND ProjectorPlayerWindow();
void SetProjectorPlayerCursor(HCURSOR cursor);
bool SetProjectorPlayerClipRegion(HRGN region);
CommandBridge* ProjectorCommandBridge();
bool TakeDeferredClose();
std::string ProjectorPlayerFile();
void ApplyProjectorSettings(SettingsChange change);

}  // namespace kelpo
