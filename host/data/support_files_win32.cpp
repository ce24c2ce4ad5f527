// Supplying and updating the player's support DLLs.
#include "host/data/support_files_win32.h"

#include <windows.h>

#include <vector>

#include "host/data/failure_report.h"
#include "host/data/host_exceptions.h"
#include "host/data/packed_container.h"
#include "host/data/project_data.h"
#include "host/data/project_loading_win32.h"
#include "host/data/resources_win32.h"
#include "platform/files.h"

namespace kelpo {

namespace {

// This only tests whether the DLL loads; the module is freed at once.
bool CanLoad(const char* dllName) {
    HMODULE module = LoadLibraryA(dllName);
    if (!module) return false;
    FreeLibrary(module);
    return true;
}

// The support file's bytes; false when the project does not carry it (a
// one-byte placeholder) or its container is damaged (reported).
bool LoadSupportFile(int index, std::vector<uint8_t>& bytes) {
    // The resource name is "$" plus the index, so index 2 looks up "$2".
    std::string name = "$" + std::to_string(index);
    std::vector<uint8_t> raw;
    // A resource no larger than the container header is taken as the "not carried" placeholder and
    // is not unpacked.
    if (!ReadRawResource("SUPPORT", name.c_str(), raw) || raw.size() <= kContainerHeaderSize)
        return false;
    return UnpackContainer(raw.data(), raw.size(), bytes);
}

}  // namespace

bool ReadFileVersion(const std::string& path, uint32_t& mostSignificant,
                     uint32_t& leastSignificant) {
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0) return false;
    std::vector<uint8_t> info(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The "\\" query returns the fixed version block; a null pointer counts as no version.
    if (!GetFileVersionInfoA(path.c_str(), 0, size, info.data()) ||
        !VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length) || !fixed)
        return false;
    mostSignificant = fixed->dwFileVersionMS;
    leastSignificant = fixed->dwFileVersionLS;
    return true;
}

bool ProvideSupportFile(int index, const char* dllName, const std::string& folder) {
    // A DLL that already loads is never overwritten.
    if (CanLoad(dllName)) return true;
    std::vector<uint8_t> bytes;
    if (!LoadSupportFile(index, bytes)) return false;
    if (WriteWholeFile(folder + dllName, bytes.data(), bytes.size())) return true;
    ReportFailure(LastErrorException().what());
    return false;
}

bool UpdateSystemDll(int index, const char* dllName, unsigned major, unsigned minor) {
    std::string loadedPath;
    if (HMODULE module = LoadLibraryA(dllName)) {
        char path[MAX_PATH] = "";
        DWORD length = GetModuleFileNameA(module, path, sizeof path);
        FreeLibrary(module);
        // A return equal to the buffer size means the path was cut off, so it is discarded and the
        // system-directory path is used instead.
        loadedPath.assign(path, length < sizeof path ? length : 0);
        uint32_t version = 0, build = 0;
        // HIWORD and LOWORD split the major and minor numbers: 0x00020004 is 2.4, which counts as
        // recent enough for major 2, minor 3.
        if (!loadedPath.empty() && ReadFileVersion(loadedPath, version, build) &&
            (HIWORD(version) > major || (HIWORD(version) == major && LOWORD(version) >= minor)))
            return true;
    }
    // Used when the DLL did not load or its path was unknown: the system directory plus dllName.
    if (loadedPath.empty()) {
        char system[MAX_PATH] = "";
        UINT length = GetSystemDirectoryA(system, sizeof system);
        loadedPath = std::string(system, length < sizeof system ? length : 0) + "\\" + dllName;
    }

    ProjectData& project = TheProject();
    std::vector<uint8_t> bytes;
    if (!LoadSupportFile(index, bytes)) return false;
    // The carried copy is written to the instance folder first, and only copied over the old DLL
    // if the user agrees.
    std::string fresh = project.instanceFolder + dllName;
    if (!WriteWholeFile(fresh, bytes.data(), bytes.size())) {
        ReportFailure(LastErrorException().what());
        return false;
    }
    std::string title = MessageTitle(project);
    int answer = MessageBoxA(
        nullptr,
        "The OleAut32.dll in your system is too old to run this application. Do you want to update it?"
        "\r\n\r\nIf you decide to update the dll, be sure to close any other running applications.",
        title.c_str(), MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) return false;
    // FALSE lets CopyFileA overwrite the existing file.
    if (CopyFileA(fresh.c_str(), loadedPath.c_str(), FALSE)) return true;
    MessageBoxA(nullptr, "Failed to update the OleAut32.dll!", title.c_str(), MB_OK | MB_ICONERROR);
    return false;
}

}  // namespace kelpo
