// One MCI object's device: the settings a script makes before a command,
// the device it opened, its playback window, and the commands and status
// requests it sends (Windows only).
//
// The playback window is hidden until a video device shows in it. It is a
// child of the projector's main window; where there is no main window (the
// command-line tool, install hooks) it is a top-level popup window instead,
// placed on the screen at (left, top). Where no window can be shown at all
// (no desktop), a message-only window takes the device's notifications.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <string>

#include "devices/mci_commands.h"

namespace kelpo {

struct MciDevice;

// Called when the device reports the end of a command sent with notify:
// `code` is MCI_NOTIFY_SUCCESSFUL, _SUPERSEDED, _ABORTED or _FAILURE.
using MciNotifyHook = void (*)(MciDevice* device, int code);

// A text that may also be missing (none): an empty file name opens a new
// recording, a missing one opens the device without an element.
struct OptionalText {
    bool given = false;
    std::string text;
};

struct MciDevice {
    MCIDEVICEID id = 0;
    bool hasVideo = false;  // the open device shows in the playback window
    OptionalText deviceType;
    OptionalText fileName;
    OptionalText alias;
    bool sharable = false;
    bool notify = false;
    bool wait = false;
    bool recordMode = false;
    int64_t from = -1;  // -1: not given
    int64_t to = -1;
    int64_t frames = 0;
    int64_t channel = 0;  // 0 both, 1 left only, 2 right only
    int64_t track = 0;
    int64_t left = 0;
    int64_t top = 0;
    int64_t width = 0;
    int64_t height = 0;
    HWND window = nullptr;
    MCIERROR lastError = 0;
    MciNotifyHook onNotify = nullptr;
    void* owner = nullptr;  // the script side, for the hook
};

// A device record with its hidden playback window (null window when it
// cannot be made: commands still work, video has nowhere to show).
MciDevice* NewMciDevice(MciNotifyHook hook, void* owner);
// Closes the device, destroys the window and frees the record.
void FreeMciDevice(MciDevice* device);

// Runs a command as the `command` property does; `aliasCounter` numbers
// the aliases "open" makes. The error code is kept in lastError.
void RunMciCommand(MciDevice* device, MciCommand command, int* aliasCounter);

// A status item (MCI_STATUS_LENGTH ...); `flags` adds MCI_TRACK or
// MCI_STATUS_START. False when the device refused (lastError says why).
bool MciStatus(MciDevice* device, DWORD item, DWORD flags, DWORD_PTR* value);
// A capability item (MCI_GETDEVCAPS_CAN_EJECT ...).
bool MciCapability(MciDevice* device, DWORD item, DWORD_PTR* value);

// Sets the audio channels of the open device as `channel` says.
void ApplyMciChannel(MciDevice* device);
// Sets the open device's time format.
void SetMciTimeFormat(MciDevice* device, DWORD format);

// The return text of a command string, or the error text of its failure.
// `device` may be null (the class object); otherwise its window receives
// the notifications and its lastError the result.
std::string SendMciString(MciDevice* device, const std::string& command);

// The text of an MCI error code (at most 127 bytes); empty when there is
// none.
std::string MciErrorText(MCIERROR code);

}  // namespace kelpo
