// The interaction locks of the project settings: hiding the mouse cursor
// (16), and on Windows 9x blocking Alt+Tab with the taskbar (1) and the
// screen saver (256). Applying returns the mask of what was changed, so that
// undoing restores exactly that; the mask in force is kept process-wide.
#pragma once

#include <cstdint>

namespace kelpo {

constexpr uint32_t kLockAltTab = 1;
constexpr uint32_t kLockCursor = 16;
constexpr uint32_t kLockScreenSaver = 256;

uint32_t ApplyInteractionLocks(uint32_t lockFlags);
void UndoInteractionLocks(uint32_t mask);

// Undoes the locks in force and applies `lockFlags` instead (start-up, the
// Interaction object, the option pages); UndoAllInteractionLocks at exit.
void ReapplyInteractionLocks(uint32_t lockFlags);
void UndoAllInteractionLocks();

}  // namespace kelpo
