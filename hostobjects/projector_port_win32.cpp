// The projector port: each operation asks the host's function when there is
// one.
#include "hostobjects/projector_port_win32.h"

namespace kelpo {
namespace {

// Every function pointer starts null through the struct's member initialisers, so until
// SetProjectorPort runs each wrapper below takes its null, empty or false branch.
ProjectorPort gPort;

}  // namespace

// Copies the whole port, so a later call replaces every function, and a null member switches that
// operation off again.
void SetProjectorPort(const ProjectorPort& port) { gPort = port; }

HWND ProjectorMainWindow() { return gPort.mainWindow ? gPort.mainWindow() : nullptr; }

HWND ProjectorPlayerWindow() { return gPort.playerWindow ? gPort.playerWindow() : nullptr; }

void SetProjectorPlayerCursor(HCURSOR cursor) {
    if (gPort.setPlayerCursor) gPort.setPlayerCursor(cursor);
}

bool SetProjectorPlayerClipRegion(HRGN region) {
    // Short-circuits to false when no function is set, leaving the region with the caller.
    return gPort.setPlayerClipRegion && gPort.setPlayerClipRegion(region);
}

CommandBridge* ProjectorCommandBridge() { return gPort.bridge ? gPort.bridge() : nullptr; }

bool TakeDeferredClose() { return gPort.takeDeferredClose && gPort.takeDeferredClose(); }

std::string ProjectorPlayerFile() { return gPort.playerFile ? gPort.playerFile() : std::string(); }

void ApplyProjectorSettings(SettingsChange change) {
    if (gPort.applySettings) gPort.applySettings(change);
}

}  // namespace kelpo
