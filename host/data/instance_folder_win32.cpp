// Creating the instance folder from the environment and a new GUID.
#include <windows.h>
#include <objbase.h>

#include <vector>

#include "host/data/instance_folder.h"
#include "platform/files.h"

namespace kelpo {

namespace {

std::string Environment(const char* name) {
    char value[MAX_PATH + 1];
    DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

std::string NewGuidText() {
    GUID guid;
    if (FAILED(CoCreateGuid(&guid))) return std::string();
    wchar_t wide[40];
    if (StringFromGUID2(guid, wide, 40) == 0) return std::string();
    std::string text;
    for (const wchar_t* c = wide; *c; ++c)
        text += static_cast<char>(*c);  // hex digits and punctuation
    return text;
}

}  // namespace

namespace {

std::string WindowsFolder() {
    char windows[MAX_PATH] = "";
    UINT length = GetWindowsDirectoryA(windows, sizeof windows);
    return std::string(windows, length < sizeof windows ? length : 0);
}

std::string Base() { return InstanceFolderBase(Environment("TMP"), Environment("TEMP"), WindowsFolder()); }

// This process's lock file, open without delete sharing while it runs; the
// system closes it when the process ends, however it ends.
HANDLE gLock = INVALID_HANDLE_VALUE;

}  // namespace

std::string CreateInstanceFolder() {
    std::string guid = NewGuidText();
    if (guid.empty()) return std::string();
    std::string folder =
        ComposeInstanceFolder(Environment("TMP"), Environment("TEMP"), WindowsFolder(), guid);
    if (!CreateFolder(folder)) return std::string();
    gLock = CreateFileA((folder + kInstanceLockName).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                        nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    return folder;
}

void UnlockInstanceFolder() {
    if (gLock == INVALID_HANDLE_VALUE) return;
    CloseHandle(gLock);
    gLock = INVALID_HANDLE_VALUE;
}

int RemoveStaleInstanceFolders() {
    std::string base = Base();
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((base + "{*}").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    std::vector<std::string> stale;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (!IsInstanceFolderName(found.cFileName)) continue;
        std::string folder = base + found.cFileName + "\\";
        // Deleting the lock succeeds only when no process holds it open.
        if (DeleteFileA((folder + kInstanceLockName).c_str())) stale.push_back(folder);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    int removed = 0;
    for (const std::string& folder : stale) {
        if (RemoveFolderTree(folder)) {
            ++removed;
            continue;
        }
        // Something inside is still held (a program the dead projector
        // started): a lock that nobody holds marks the folder for the next
        // start to try again.
        HANDLE mark = CreateFileA((folder + kInstanceLockName).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (mark != INVALID_HANDLE_VALUE) CloseHandle(mark);
    }
    return removed;
}

}  // namespace kelpo
