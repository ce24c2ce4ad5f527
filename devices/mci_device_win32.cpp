// An MCI object's device and playback window (see mci_device_win32.h).
//
// Commands go through MCI command messages, never command strings: a file
// name or alias from a script then cannot add words of its own to the
// command (a name holding "wait" or a quote stays a name).
#include "devices/mci_device_win32.h"

#include <digitalv.h>

#include <cstdio>

#include "syslib/host_window_win32.h"

namespace kelpo {
namespace {

// Registered once per process by RegisterWindowClass. Every playback window uses this class.
const char kWindowClass[] = "Qantor_Playback_Window";
const char kWindowTitle[] = "Playback";

MciDevice* DeviceOfWindow(HWND window) {
    // GWLP_USERDATA holds the device. It is set after the window is created and cleared in
    // FreeMciDevice, so messages outside that span see null.
    return reinterpret_cast<MciDevice*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// The flags every command carries, with the window that hears the notice.
DWORD CommandFlags(const MciDevice* device) {
    // With MCI_NOTIFY, the driver posts MM_MCINOTIFY to the window that Callback puts in
    // dwCallback. Commands that never set dwCallback get no notice.
    return (device->notify ? MCI_NOTIFY : 0) | (device->wait ? MCI_WAIT : 0);
}

DWORD_PTR Callback(const MciDevice* device) { return reinterpret_cast<DWORD_PTR>(device->window); }

MCIERROR Send(MciDevice* device, UINT message, DWORD flags, void* parameters) {
    return mciSendCommandA(device->id, message, flags, reinterpret_cast<DWORD_PTR>(parameters));
}

// A position the device takes as a DWORD; -1 (or any negative) is "not
// given" and never reaches it.
DWORD Position(int64_t value) { return static_cast<DWORD>(value); }

void PutDestination(MciDevice* device, LONG width, LONG height) {
    MCI_DGV_PUT_PARMS put{};
    // For MCI_PUT the rectangle's right and bottom hold the size.
    put.rc = RECT{0, 0, width, height};
    Send(device, MCI_PUT, MCI_DGV_PUT_DESTINATION | MCI_DGV_RECT, &put);
}

void Repaint(MciDevice* device, HDC dc, LONG width, LONG height) {
    MCI_DGV_UPDATE_PARMS update{};
    update.rc = RECT{0, 0, width, height};
    update.hDC = dc;
    Send(device, MCI_UPDATE, MCI_DGV_UPDATE_HDC | MCI_DGV_RECT, &update);
}

// Messages arriving before the device is attached, or after it is detached, see a null device.
// They still return, so painting falls back to white and notices are dropped.
LRESULT CALLBACK PlaybackWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MciDevice* device = DeviceOfWindow(window);
    switch (message) {
        case WM_SIZE: {
            HWND child = GetWindow(window, GW_CHILD);
            if (child != nullptr) {
                // A child window, such as one the driver may create, is stretched to fill the
                // client area. Otherwise the open video device's destination is resized. LOWORD
                // and HIWORD of lParam hold the new client width and height.
                MoveWindow(child, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            } else if (device != nullptr && device->id != 0 && device->hasVideo) {
                PutDestination(device, LOWORD(lParam), HIWORD(lParam));
            }
            return 0;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            RECT client;
            GetClientRect(window, &client);
            if (device != nullptr && device->id != 0 && device->hasVideo) {
                Repaint(device, dc, client.right, client.bottom);
            } else {
                FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            }
            EndPaint(window, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            // WM_PAINT covers the whole client area; erasing first flickers.
            return 1;
        // lParam carries the ID of the device that finished. Comparing it with the current id
        // filters out notices from a device that was closed or replaced since.
        case MM_MCINOTIFY:
            // A late notice of a device this instance has closed is not its own.
            if (device != nullptr && device->onNotify != nullptr &&
                static_cast<MCIDEVICEID>(lParam) == device->id)
                device->onNotify(device, static_cast<int>(wParam));
            return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The static flag stays false after a failure, so the next call tries again. A class that already
// exists counts as success.
bool RegisterWindowClass() {
    static bool registered = false;
    if (registered) return true;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = PlaybackWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClass;
    registered = RegisterClassA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    return registered;
}

HWND CreatePlaybackWindow(MciDevice* device) {
    if (!RegisterWindowClass()) return nullptr;
    HWND parent = SyslibMainWindow();
    const DWORD style =
        (parent != nullptr ? WS_CHILD : WS_POPUP) | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    HWND window = CreateWindowExA(0, kWindowClass, kWindowTitle, style, 0, 0, 0, 0, parent, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    // Without a desktop to show windows on, a message-only window still
    // receives the device's notifications.
    if (window == nullptr)
        window = CreateWindowExA(0, kWindowClass, kWindowTitle, 0, 0, 0, 0, 0, HWND_MESSAGE,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    // The device is attached only after creation. Messages sent during CreateWindowExA find no
    // device, and the window procedure handles that.
    if (window != nullptr)
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(device));
    return window;
}

bool HasVideo(MciDevice* device) {
    MCI_GETDEVCAPS_PARMS caps{};
    caps.dwItem = MCI_GETDEVCAPS_HAS_VIDEO;
    return Send(device, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM, &caps) == 0 && caps.dwReturn != 0;
}

// A video device draws into the playback window, sized from the source
// when the script gave no size, shown at (left, top).
void ShowVideo(MciDevice* device) {
    MCI_DGV_WINDOW_PARMSA windowParms{};
    windowParms.hWnd = device->window;
    Send(device, MCI_WINDOW, MCI_DGV_WINDOW_HWND, &windowParms);
    if (device->width == 0 || device->height == 0) {
        MCI_DGV_WHERE_PARMS where{};
        if (Send(device, MCI_WHERE, MCI_DGV_WHERE_SOURCE, &where) == 0) {
            device->width = where.rc.right;
            device->height = where.rc.bottom;
        }
    }
    const int width = static_cast<int>(device->width);
    const int height = static_cast<int>(device->height);
    PutDestination(device, width, height);
    SetWindowPos(device->window, HWND_TOP, static_cast<int>(device->left),
                 static_cast<int>(device->top), width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// With no device open, nothing is sent and lastError becomes 0. The window is hidden in either
// case. The ID is kept when closing fails, so the record still owns the device.
void Close(MciDevice* device) {
    MCI_GENERIC_PARMS parms{};
    parms.dwCallback = Callback(device);
    device->lastError = device->id != 0 ? Send(device, MCI_CLOSE, CommandFlags(device), &parms) : 0;
    if (device->window != nullptr) ShowWindow(device->window, SW_HIDE);
    if (device->lastError == 0) {
        device->id = 0;
        device->hasVideo = false;
    }
}

void Open(MciDevice* device, int* aliasCounter) {
    // One device a record: an open one is closed first, so its ID is not
    // lost and its alias is free again.
    if (device->id != 0) {
        Close(device);
        if (device->lastError != 0) return;
    }
    // A generated alias is stored as if the script had given it. A later reopen of this record
    // therefore reuses the same name.
    if (!device->alias.given) {
        char alias[32];
        snprintf(alias, sizeof alias, "_Kelpo_MCI_%d", (*aliasCounter)++);
        device->alias.given = true;
        device->alias.text = alias;
    }
    MCI_OPEN_PARMSA open{};
    open.dwCallback = Callback(device);
    DWORD flags = CommandFlags(device) | MCI_OPEN_ALIAS;
    open.lpstrAlias = device->alias.text.c_str();
    if (device->deviceType.given && !device->deviceType.text.empty()) {
        flags |= MCI_OPEN_TYPE;
        open.lpstrDeviceType = device->deviceType.text.c_str();
    }
    if (device->fileName.given) {
        flags |= MCI_OPEN_ELEMENT;
        open.lpstrElementName = device->fileName.text.c_str();
    }
    if (device->sharable) flags |= MCI_OPEN_SHAREABLE;
    // MCI_OPEN is sent to device ID 0 because no device exists yet. The new ID comes back in
    // wDeviceID.
    device->lastError = mciSendCommandA(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&open));
    if (device->lastError != 0) return;
    device->id = open.wDeviceID;
    // from and to are reset after each open, so positions set for an earlier device do not carry
    // over.
    device->from = -1;
    device->to = -1;
    // Without a playback window, hasVideo stays false, and video is never routed to the window.
    device->hasVideo = device->window != nullptr && HasVideo(device);
    if (device->hasVideo) ShowVideo(device);
}

void Play(MciDevice* device) {
    MCI_PLAY_PARMS play{};
    play.dwCallback = Callback(device);
    DWORD flags = CommandFlags(device);
    // Negative from or to means "not given", and the flag is left out; for example, from -1 and to
    // 5000 plays from the current position to 5000.
    if (device->from >= 0) {
        flags |= MCI_FROM;
        play.dwFrom = Position(device->from);
    }
    if (device->to >= 0) {
        flags |= MCI_TO;
        play.dwTo = Position(device->to);
    }
    device->lastError = Send(device, MCI_PLAY, flags, &play);
}

void Record(MciDevice* device) {
    MCI_RECORD_PARMS record{};
    record.dwCallback = Callback(device);
    DWORD flags =
        CommandFlags(device) | (device->recordMode ? MCI_RECORD_OVERWRITE : MCI_RECORD_INSERT);
    if (device->from >= 0) {
        flags |= MCI_FROM;
        record.dwFrom = Position(device->from);
    }
    if (device->to >= 0) {
        flags |= MCI_TO;
        record.dwTo = Position(device->to);
    }
    device->lastError = Send(device, MCI_RECORD, flags, &record);
}

void Step(MciDevice* device, bool backwards) {
    MCI_DGV_STEP_PARMS step{};
    step.dwCallback = Callback(device);
    // frames is sent as a DWORD. MCI_DGV_STEP_REVERSE turns the same count into a backward step.
    step.dwFrames = static_cast<DWORD>(device->frames);
    const DWORD flags =
        CommandFlags(device) | MCI_DGV_STEP_FRAMES | (backwards ? MCI_DGV_STEP_REVERSE : 0);
    device->lastError = Send(device, MCI_STEP, flags, &step);
}

// where is one of MCI_SEEK_TO_START, MCI_SEEK_TO_END or MCI_TO. Only MCI_TO needs the to field.
void Seek(MciDevice* device, DWORD where) {
    MCI_SEEK_PARMS seek{};
    seek.dwCallback = Callback(device);
    DWORD flags = CommandFlags(device) | where;
    if (where == MCI_TO) {
        // "seek" with `to` not given names no place to go.
        if (device->to < 0) {
            device->lastError = MCIERR_MISSING_PARAMETER;
            return;
        }
        seek.dwTo = Position(device->to);
    }
    device->lastError = Send(device, MCI_SEEK, flags, &seek);
}

void Save(MciDevice* device) {
    // Fails with MCIERR_FILENAME_REQUIRED without contacting the device when no non-empty fileName
    // is set.
    if (!device->fileName.given || device->fileName.text.empty()) {
        device->lastError = MCIERR_FILENAME_REQUIRED;
        return;
    }
    MCI_SAVE_PARMSA save{};
    save.dwCallback = Callback(device);
    save.lpfilename = device->fileName.text.c_str();
    device->lastError = Send(device, MCI_SAVE, CommandFlags(device) | MCI_SAVE_FILE, &save);
}

void Generic(MciDevice* device, UINT message, DWORD extraFlags) {
    MCI_GENERIC_PARMS parms{};
    parms.dwCallback = Callback(device);
    device->lastError = Send(device, message, CommandFlags(device) | extraFlags, &parms);
}

// Draws the current frame into the window's DC, using the stored width and height as the
// rectangle. With no window, the DC is null.
void Update(MciDevice* device) {
    HDC dc = device->window != nullptr ? GetDC(device->window) : nullptr;
    MCI_DGV_UPDATE_PARMS update{};
    update.dwCallback = Callback(device);
    update.rc = RECT{0, 0, static_cast<LONG>(device->width), static_cast<LONG>(device->height)};
    update.hDC = dc;
    device->lastError =
        Send(device, MCI_UPDATE, CommandFlags(device) | MCI_DGV_UPDATE_HDC | MCI_DGV_RECT, &update);
    if (dc != nullptr) ReleaseDC(device->window, dc);
}

void Where(MciDevice* device) {
    MCI_DGV_WHERE_PARMS where{};
    where.dwCallback = Callback(device);
    device->lastError =
        Send(device, MCI_WHERE, CommandFlags(device) | MCI_DGV_WHERE_SOURCE, &where);
    // On success the stored size takes the source's, so a later open or ShowVideo uses it.
    if (device->lastError == 0) {
        device->width = where.rc.right;
        device->height = where.rc.bottom;
    }
}

// Sent without notify or wait flags and without a callback window, so channel changes produce no
// onNotify call.
void SetAudio(MciDevice* device, DWORD channels, bool on) {
    MCI_SET_PARMS set{};
    set.dwAudio = channels;
    device->lastError =
        Send(device, MCI_SET, MCI_SET_AUDIO | (on ? MCI_SET_ON : MCI_SET_OFF), &set);
}

}  // namespace

// The window may be null. The device still works, but it gets no notifications and shows no video.
MciDevice* NewMciDevice(MciNotifyHook hook, void* owner) {
    auto* device = new MciDevice;
    device->onNotify = hook;
    device->owner = owner;
    device->window = CreatePlaybackWindow(device);
    return device;
}

void FreeMciDevice(MciDevice* device) {
    if (device == nullptr) return;
    // No notice of the closing reaches a script that is gone.
    device->onNotify = nullptr;
    device->notify = false;
    device->wait = false;
    if (device->id != 0) Close(device);
    if (device->window != nullptr) {
        // The device is detached before the window is destroyed, so messages sent during
        // destruction find no device.
        SetWindowLongPtrA(device->window, GWLP_USERDATA, 0);
        DestroyWindow(device->window);
    }
    delete device;
}

void RunMciCommand(MciDevice* device, MciCommand command, int* aliasCounter) {
    switch (command) {
        case MciCommand::kNone: return;
        case MciCommand::kOpen: Open(device, aliasCounter); break;
        case MciCommand::kClose: Close(device); break;
        case MciCommand::kPlay: Play(device); break;
        case MciCommand::kPause: Generic(device, MCI_PAUSE, 0); break;
        case MciCommand::kStop: Generic(device, MCI_STOP, 0); break;
        case MciCommand::kResume: Generic(device, MCI_RESUME, 0); break;
        case MciCommand::kStep: Step(device, false); break;
        case MciCommand::kBack: Step(device, true); break;
        case MciCommand::kPrev: Seek(device, MCI_SEEK_TO_START); break;
        case MciCommand::kNext: Seek(device, MCI_SEEK_TO_END); break;
        case MciCommand::kSeek: Seek(device, MCI_TO); break;
        case MciCommand::kRecord: Record(device); break;
        case MciCommand::kSave: Save(device); break;
        case MciCommand::kEject: Generic(device, MCI_SET, MCI_SET_DOOR_OPEN); break;
        case MciCommand::kUpdate: Update(device); break;
        case MciCommand::kWhere: Where(device); break;
    }
    // from is cleared only after a move succeeds. For example, with from 1000, a successful seek
    // makes the next play start at the new current position instead of 1000.
    if (device->lastError == 0 && MciCommandMovesPosition(command)) device->from = -1;
}

bool MciStatus(MciDevice* device, DWORD item, DWORD flags, DWORD_PTR* value) {
    MCI_STATUS_PARMS status{};
    status.dwCallback = Callback(device);
    status.dwItem = item;
    // The track is always filled in, but the device reads it only when flags include MCI_TRACK, as
    // trackLength and trackPosition do.
    status.dwTrack = static_cast<DWORD>(device->track);
    device->lastError =
        Send(device, MCI_STATUS, CommandFlags(device) | MCI_STATUS_ITEM | flags, &status);
    *value = status.dwReturn;
    return device->lastError == 0;
}

bool MciCapability(MciDevice* device, DWORD item, DWORD_PTR* value) {
    MCI_GETDEVCAPS_PARMS caps{};
    caps.dwCallback = Callback(device);
    caps.dwItem = item;
    device->lastError =
        Send(device, MCI_GETDEVCAPS, CommandFlags(device) | MCI_GETDEVCAPS_ITEM, &caps);
    *value = caps.dwReturn;
    return device->lastError == 0;
}

void ApplyMciChannel(MciDevice* device) {
    // Does nothing with no device open. For one-sided output, the chosen side is turned on first,
    // and the other side is turned off only if that succeeded.
    if (device->id == 0) return;
    switch (device->channel) {
        case 0: SetAudio(device, MCI_SET_AUDIO_ALL, true); break;
        case 1:
            SetAudio(device, MCI_SET_AUDIO_LEFT, true);
            if (device->lastError == 0) SetAudio(device, MCI_SET_AUDIO_RIGHT, false);
            break;
        case 2:
            SetAudio(device, MCI_SET_AUDIO_RIGHT, true);
            if (device->lastError == 0) SetAudio(device, MCI_SET_AUDIO_LEFT, false);
            break;
    }
}

void SetMciTimeFormat(MciDevice* device, DWORD format) {
    MCI_SET_PARMS set{};
    set.dwCallback = Callback(device);
    set.dwTimeFormat = format;
    device->lastError = Send(device, MCI_SET, CommandFlags(device) | MCI_SET_TIME_FORMAT, &set);
}

std::string SendMciString(MciDevice* device, const std::string& command) {
    char answer[4096] = "";
    HWND callback = device != nullptr ? device->window : nullptr;
    // The device's window, when there is one, receives notifications that the string itself
    // requests.
    const MCIERROR code = mciSendStringA(command.c_str(), answer, sizeof answer, callback);
    if (device != nullptr) device->lastError = code;
    // On failure the error text is returned in place of an answer. The caller can tell the two
    // apart only through the device's error, which is not recorded when device is null.
    if (code != 0) return MciErrorText(code);
    answer[sizeof answer - 1] = '\0';
    return answer;
}

std::string MciErrorText(MCIERROR code) {
    char text[128] = "";
    // An unknown code gives an empty string.
    if (!mciGetErrorStringA(code, text, sizeof text)) return std::string();
    text[sizeof text - 1] = '\0';
    return text;
}

}  // namespace kelpo
