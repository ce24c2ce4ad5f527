// The SysInfo class (Windows only): facts about the machine and the user,
// the screen saver and the display mode, and ending the session, all on
// the class object. Every read asks the system afresh; a failed read gives
// Null for names, false for folders and NaN for numbers. Writes to
// read-only properties, and writes of the wrong kind, are ignored.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/script_api.h"
#include "syslib/classes.h"
#include "syslib/sys_info_win32.h"

namespace kelpo {
namespace {

// The enumerators are the member indexes SysInfoMethod switches on, so their order has to match
// the rows of kMethods one for one.
enum Method { kGetDisplaySettings, kLogOff, kShutdown, kReboot, kPowerOff };
const MemberRow kMethods[] = {
    {"getDisplaySettings",
     "getDisplaySettings() -> Array: every display mode as an Object with "
     "pelsWidth, pelsHeight, bitsPerPel, displayFrequency"},
    {"logOff", "logOff() -> nothing: ends the user's session"},
    {"shutdown", "shutdown() -> nothing: shuts the system down"},
    {"reboot", "reboot() -> nothing: restarts the system"},
    {"powerOff", "powerOff() -> nothing: shuts the system down and turns the power off"},
};

// The order matches kProperties row by row; WorkArea and Memory also rely on the values, choosing
// the edge or the amount from the member index they are given.
enum Property {
    kComputerName,
    kUserName,
    kVersion,
    kWinDir,
    kSysDir,
    kWorkareaLeft,
    kWorkareaTop,
    kWorkareaRight,
    kWorkareaBottom,
    kTotalPhysMemory,
    kAvailPhysMemory,
    kCpuSpeed,
    kScreenSaver,
    kScreenSaverActive,
    kScreenSaverTimeout,
    kDisplaySetting
};
const MemberRow kProperties[] = {
    {"computerName", "String: the computer's name, null on failure; writing a String renames it"},
    {"userName", "String, read-only: the name of the user running the program; null on failure"},
    {"version",
     "String, read-only: the Windows family name, major.minor.build and the service "
     "pack text"},
    {"winDir", "String, read-only: the Windows folder; false on failure"},
    {"sysDir", "String, read-only: the Windows system folder; false on failure"},
    {"workareaLeft", "Integer, read-only: the left edge of the desktop's work area, in pixels"},
    {"workareaTop", "Integer, read-only: the top edge of the desktop's work area"},
    {"workareaRight", "Integer, read-only: the right edge of the desktop's work area"},
    {"workareaBottom", "Integer, read-only: the bottom edge of the desktop's work area"},
    {"totalPhysMemory", "Integer, read-only: the physical memory in bytes"},
    {"availPhysMemory", "Integer, read-only: the free physical memory in bytes"},
    {"cpuSpeed",
     "Float, read-only: the processor's clock in MHz, counted over half a second; NaN "
     "without a counter"},
    {"screenSaver", "String: the screen-saver file; writing an empty String removes it"},
    {"screenSaverActive", "Boolean: whether the screen saver is on"},
    {"screenSaverTimeout", "Integer: the screen saver's idle time in seconds"},
    {"displaySetting",
     "Object: the display mode (pelsWidth, pelsHeight, bitsPerPel, "
     "displayFrequency); writing one changes the mode (only tests it when its "
     "test is true) and stores the result code in its test"},
};

// Anything other than the listed platform and version pairs gives an empty name, so VersionText
// then begins with the space before the numbers.
const char* FamilyName(const OSVERSIONINFOA& version) {
    switch (version.dwPlatformId) {
        case VER_PLATFORM_WIN32s: return "Windows 32s";
        case VER_PLATFORM_WIN32_WINDOWS:
            // The 9x family has major version 4 only; minors 0, 10 and 90 tell its members apart.
            if (version.dwMajorVersion != 4) return "";
            if (version.dwMinorVersion == 0) return "Windows 95";
            if (version.dwMinorVersion == 10) return "Windows 98";
            if (version.dwMinorVersion == 90) return "Windows ME";
            return "";
        case VER_PLATFORM_WIN32_NT:
            // Major versions 3 and 4 share one name.
            if (version.dwMajorVersion == 3 || version.dwMajorVersion == 4) return "Windows NT";
            if (version.dwMajorVersion == 5 && version.dwMinorVersion == 0) return "Windows 2000";
            if (version.dwMajorVersion == 5 && version.dwMinorVersion == 1) return "Windows XP";
            return "";
    }
    return "";
}

// For example, platform NT with major 5, minor 1, build 2600 and the service pack text "Service
// Pack 2" formats as "Windows XP 5.01.2600 Service Pack 2": %02lu pads the minor to "01" and %04lu
// pads the build to four digits.
Value VersionText(ScriptContext* context) {
    OSVERSIONINFOA version = {};
    // The size field has to be set before the call; it tells the system which structure it is
    // filling.
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version)) return MakeNull();
    // There are 64 bytes for the family name and the three numbers, plus room for the whole
    // service pack text; snprintf truncates rather than overflows if the text is longer.
    char text[64 + sizeof version.szCSDVersion];
    // Only the low 16 bits of the build number are shown, and %.*s with strnlen keeps the read
    // inside szCSDVersion even if it has no terminator.
    const int length =
        std::snprintf(text, sizeof text, "%s %lu.%02lu.%04lu %.*s", FamilyName(version),
                      static_cast<unsigned long>(version.dwMajorVersion),
                      static_cast<unsigned long>(version.dwMinorVersion),
                      static_cast<unsigned long>(version.dwBuildNumber & 0xFFFF),
                      static_cast<int>(strnlen(version.szCSDVersion, sizeof version.szCSDVersion)),
                      version.szCSDVersion);
    // A negative result is an encoding failure; a result at or past the buffer size means the text
    // was truncated, so the length is clamped to the bytes actually written.
    if (length < 0) return MakeNull();
    return NewStringFromAnsi(context, text, std::min<size_t>(length, sizeof text - 1));
}

// The computer's name: a 16-byte buffer holds every NetBIOS name; a longer
// name (as some systems give) is asked for again with the size reported.
Value ComputerName(ScriptContext* context) {
    // The +1 leaves room for the terminator, and the loop allows at most three attempts.
    std::vector<char> name(MAX_COMPUTERNAME_LENGTH + 1);
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD size = static_cast<DWORD>(name.size());
        if (GetComputerNameA(name.data(), &size))
            return NewStringFromAnsi(context, name.data(), strnlen(name.data(), name.size()));
        // A retry happens only on a buffer-overflow error whose reported size is larger than the
        // current buffer and no more than 4096; any other failure gives Null. For example, a
        // reported size of 20 regrows the buffer to 21 bytes.
        if (GetLastError() != ERROR_BUFFER_OVERFLOW || size <= name.size() || size > 4096) break;
        // The extra byte leaves room for the terminator beyond the size the system reported.
        name.assign(size + 1, '\0');
    }
    return MakeNull();
}

Value UserName(ScriptContext* context) {
    char name[257] = "";  // UNLEN + 1
    DWORD size = sizeof name;
    if (!GetUserNameA(name, &size)) return MakeNull();
    // The length comes from strnlen, bounded by the buffer, rather than from the size the call
    // passes back.
    return NewStringFromAnsi(context, name, strnlen(name, sizeof name));
}

// Query is GetWindowsDirectoryA or GetSystemDirectoryA, passed in directly; it fills the buffer
// and returns the length.
template <class Query>
Value FolderOf(ScriptContext* context, Query query) {
    char path[MAX_PATH] = "";
    const UINT length = query(path, MAX_PATH);
    // Zero means the call failed. A length of MAX_PATH or more is the size the call needed when
    // the buffer was too short, so both cases give false instead of a String.
    if (length == 0 || length >= MAX_PATH) return MakeBoolean(false);
    return NewStringFromAnsi(context, path, length);
}

// Each read makes one fresh query and returns one edge. The default branch serves kWorkareaBottom,
// because ReadProperty passes only the four work-area members.
Value WorkArea(int member) {
    RECT area;
    // A failed query gives NaN, as the numeric properties do.
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) return MakeNaN();
    switch (member) {
        case kWorkareaLeft: return MakeInteger(area.left);
        case kWorkareaTop: return MakeInteger(area.top);
        case kWorkareaRight: return MakeInteger(area.right);
        default: return MakeInteger(area.bottom);
    }
}

// The extended query: it counts memory past 4 GB (and past 2 GB in a 32-bit
// process) where the old one stops.
Value Memory(int member) {
    // dwLength has to be set to the structure's size, or the call fails.
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return MakeNaN();
    // Any member other than kTotalPhysMemory reads the available amount; ReadProperty passes only
    // these two.
    const DWORDLONG bytes = member == kTotalPhysMemory ? status.ullTotalPhys : status.ullAvailPhys;
    return MakeInteger(static_cast<int64_t>(bytes));
}

// mhz == mhz is false only for NaN, so a measurement without a counter reaches the script as NaN
// and any other value as a Float.
Value CpuSpeed() {
    const double mhz = MeasureCpuSpeedMhz();
    return mhz == mhz ? MakeFloat(mhz) : MakeNaN();
}

// Null when ReadScreenSaverFile answers false, which it does when no file is configured.
Value ScreenSaver(ScriptContext* context) {
    std::string file;
    if (!ReadScreenSaverFile(&file)) return MakeNull();
    return AnsiString(context, file);
}

// Settings written through SystemParametersInfo are kept and announced, as
// the display control panel does.
constexpr UINT kKeepAndAnnounce = SPIF_UPDATEINIFILE | SPIF_SENDCHANGE;

// A failed query gives Null here, not NaN as the numeric reads give.
Value ScreenSaverActive() {
    BOOL active = FALSE;
    if (!SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0)) return MakeNull();
    return MakeBoolean(active != FALSE);
}

Value ScreenSaverTimeout() {
    int seconds = 0;
    // The system reports the timeout in seconds, and it is passed on unchanged.
    if (!SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &seconds, 0)) return MakeNaN();
    return MakeInteger(seconds);
}

// Nothing is cached: every read calls the system again. A member outside the enumeration gives
// Undefined.
Value ReadProperty(ScriptContext* context, int member) {
    switch (member) {
        case kComputerName: return ComputerName(context);
        case kUserName: return UserName(context);
        case kVersion: return VersionText(context);
        case kWinDir: return FolderOf(context, GetWindowsDirectoryA);
        case kSysDir: return FolderOf(context, GetSystemDirectoryA);
        case kWorkareaLeft:
        case kWorkareaTop:
        case kWorkareaRight:
        case kWorkareaBottom: return WorkArea(member);
        case kTotalPhysMemory:
        case kAvailPhysMemory: return Memory(member);
        case kCpuSpeed: return CpuSpeed();
        case kScreenSaver: return ScreenSaver(context);
        case kScreenSaverActive: return ScreenSaverActive();
        case kScreenSaverTimeout: return ScreenSaverTimeout();
        case kDisplaySetting: return CurrentDisplaySetting(context);
    }
    return MakeUndefined();
}

// Read-only members have no case, so writing them changes nothing and raises nothing.
void WriteProperty(ScriptContext* context, int member, const Value& value) {
    std::string text;
    switch (member) {
        case kComputerName:
            // The rename happens only when BoundedAnsi accepts the value within 16 times
            // MAX_COMPUTERNAME_LENGTH.
            if (BoundedAnsi(context, value, MAX_COMPUTERNAME_LENGTH * 16, text))
                SetComputerNameA(text.c_str());
            break;
        case kScreenSaver:
            // The text goes to WriteScreenSaverFile, where an empty name removes the screen saver.
            if (BoundedAnsi(context, value, kMaxPathText, text)) WriteScreenSaverFile(text);
            break;
        case kScreenSaverActive:
            // Any value is accepted here and converted to a Boolean; the flag travels in the
            // uiParam argument.
            SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, ToBoolean(context, value) ? TRUE : FALSE,
                                  nullptr, kKeepAndAnnounce);
            break;
        case kScreenSaverTimeout:
            // Only Integer and Float values count; a String or any other kind of value is ignored.
            if (value.tag == ValueTag::Integer || value.tag == ValueTag::Float) {
                const int32_t seconds = ToInt32(context, value);
                // A negative count is ignored; zero and above go to the system as the timeout.
                if (seconds >= 0)
                    SystemParametersInfoA(SPI_SETSCREENSAVETIMEOUT, static_cast<UINT>(seconds),
                                          nullptr, kKeepAndAnnounce);
            }
            break;
        // ApplyDisplaySetting ignores values that are not Objects, and stores the result code in
        // the Object's test.
        case kDisplaySetting: ApplyDisplaySetting(context, value); break;
    }
}

// The instance data is never read, so the class object and any instance answer alike; the result
// is 1 for every member.
int SysInfoProperty(ScriptContext* context, NativeClass*, void*, int member, int isSet, Value* io) {
    if (isSet)
        WriteProperty(context, member, *io);
    else
        *io = ReadProperty(context, member);
    return 1;
}

// Ends the session: the process may do that only with the shutdown
// privilege enabled in its token.
void EndSession(UINT how) {
    // A failure to open the token or to look up the privilege skips enabling it, but ExitWindowsEx
    // is still called.
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        TOKEN_PRIVILEGES privileges = {};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        // Exactly one privilege is named, and it is enabled; no previous state is asked back.
        if (LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid))
            AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
        // The token is closed before the session ends, whether or not the privilege change took.
        CloseHandle(token);
    }
    // A flag value of 0 asks for no forced close of running programs.
    ExitWindowsEx(how, 0);
}

// The arguments are not read, and the session-ending members leave out untouched.
int SysInfoMethod(ScriptContext* context, NativeClass*, void*, int member, Value* out, Value*) {
    switch (member) {
        case kGetDisplaySettings: *out = DisplaySettingsList(context); break;
        case kLogOff: EndSession(EWX_LOGOFF); break;
        case kShutdown: EndSession(EWX_SHUTDOWN); break;
        case kReboot: EndSession(EWX_REBOOT); break;
        case kPowerOff: EndSession(EWX_POWEROFF); break;
    }
    return 1;
}

// There is no constructor, finalizer or instance size: the members keep no state of their own and
// ask the system each time.
const ClassSpec kSysInfoClass = {
    .name = "SysInfo",
    .text = u"[object SysInfo]",
    .about =
        "The local machine: computer and user names, Windows version and folders, memory, "
        "work area, processor speed, screen saver, display modes, and ending the session; the "
        "members are the class's own",
    .methods = kMethods,
    .method = SysInfoMethod,
    .properties = kProperties,
    .property = SysInfoProperty,
};

}  // namespace

// Only the class is defined; unlike the StringStream class, it adds no globals.
void RegisterSysInfoClass(ScriptContext* context) { DefineClass(context, kSysInfoClass); }

}  // namespace kelpo
