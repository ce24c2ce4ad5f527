// DllRegisterServer and DllUnregisterServer: the control's class under
// HKEY_CLASSES_ROOT (its file as the in-process server, apartment threaded)
// and the ProgID that names it. Projectors do not need this: they load the
// control's file themselves.
#include <windows.h>
#include <olectl.h>

#include <string>

#include "player/control/module.h"

using namespace kelpo::control;

namespace {

// kClassKey and kClassId carry the same identifier, once as a path under HKEY_CLASSES_ROOT and
// once as the bare value written under the ProgID's CLSID key, so both must change together.
const wchar_t kClassKey[] = L"CLSID\\{D27CDB6E-AE6D-11CF-96B8-444553540000}";
const wchar_t kClassId[] = L"{D27CDB6E-AE6D-11CF-96B8-444553540000}";
const wchar_t kProgId[] = L"ShockwaveFlash.ShockwaveFlash";

// Creates or opens `key` under HKEY_CLASSES_ROOT and writes a REG_SZ value there; a null `name`
// sets the key's default value. Returns false if either step fails, and the key is closed in both
// cases.
bool SetValue(const wchar_t* key, const wchar_t* name, const wchar_t* value) {
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS)
        return false;
    // REG_SZ sizes are in bytes and include the terminating null; for example, L"Apartment" has 9
    // characters, so (9 + 1) * 2 = 20 bytes.
    const DWORD bytes = static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t));
    const bool done = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                     bytes) == ERROR_SUCCESS;
    RegCloseKey(handle);
    return done;
}

// Deletes a key and everything below it.
void DeleteTree(const wchar_t* key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ | KEY_WRITE, &handle) != ERROR_SUCCESS)
        return;
    wchar_t child[256];
    // Index 0 is read on every pass because each recursive call removes that child, which moves
    // the next child to index 0; the loop ends when enumeration reports no more keys.
    for (;;) {
        // Reset on each pass, because RegEnumKeyExW overwrites it with the length of the name it
        // returned.
        DWORD size = sizeof child / sizeof child[0];
        if (RegEnumKeyExW(handle, 0, child, &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        std::wstring path = std::wstring(key) + L"\\" + child;
        DeleteTree(path.c_str());
    }
    RegCloseKey(handle);
    // RegDeleteKeyW removes only a key without subkeys, so the children are deleted first, and the
    // handle is closed before the key goes.
    RegDeleteKeyW(HKEY_CLASSES_ROOT, key);
}

}  // namespace

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(Module().instance, path, MAX_PATH);
    // GetModuleFileNameW returns MAX_PATH when it had to cut the path short, so that case counts
    // as a failure along with 0.
    if (length == 0 || length >= MAX_PATH) return SELFREG_E_CLASS;
    const std::wstring server = std::wstring(kClassKey) + L"\\InprocServer32";
    const std::wstring progId = std::wstring(kClassKey) + L"\\ProgID";
    const std::wstring control = std::wstring(kClassKey) + L"\\Control";
    const std::wstring named = std::wstring(kProgId) + L"\\CLSID";
    // The && chain stops at the first failed write and leaves the earlier values in place. The
    // Control key with an empty default marks the class as a control, and the CLSID key under the
    // ProgID points back to the class, so each name leads to the other.
    const bool done = SetValue(kClassKey, nullptr, L"Kelpo movie player") &&
                      SetValue(server.c_str(), nullptr, path) &&
                      SetValue(server.c_str(), L"ThreadingModel", L"Apartment") &&
                      SetValue(progId.c_str(), nullptr, kProgId) &&
                      SetValue(control.c_str(), nullptr, L"") &&
                      SetValue(kProgId, nullptr, L"Kelpo movie player") &&
                      SetValue(named.c_str(), nullptr, kClassId);
    return done ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
    // A key that is missing fails to open in DeleteTree and is skipped, so S_OK comes back even
    // when nothing was registered.
    DeleteTree(kClassKey);
    DeleteTree(kProgId);
    return S_OK;
}
