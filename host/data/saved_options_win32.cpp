// Registry values of the saved options.
#include "host/data/saved_options_win32.h"

#include <windows.h>

#include <string>

namespace kelpo {

namespace {

std::string SettingsKey(const ProjectIdentity& identity) {
    // Example: key K and profile P give Software\K\P\Settings under HKEY_CURRENT_USER.
    return "Software\\" + identity.key + "\\" + identity.profile + "\\Settings";
}

}  // namespace

bool ReadSavedValue(const ProjectIdentity& identity, const char* name,
                    std::vector<uint8_t>& bytes) {
    // Cleared first so every false return leaves bytes empty.
    bytes.clear();
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey(identity).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = 0;
    // The first query asks only for the size and type; a value of any type other than REG_BINARY
    // is refused.
    bool ok = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
              type == REG_BINARY;
    if (ok) {
        bytes.resize(size);
        // The second query fills the buffer and sets size to the bytes written, which the resize
        // then keeps.
        ok = RegQueryValueExA(key, name, nullptr, &type, bytes.data(), &size) == ERROR_SUCCESS;
        bytes.resize(ok ? size : 0);
    }
    RegCloseKey(key);
    return ok;
}

bool WriteSavedValue(const ProjectIdentity& identity, const char* name,
                     const std::vector<uint8_t>& bytes) {
    HKEY key;
    // RegCreateKeyExA opens the key or creates the whole path, so the first save for an identity
    // needs no earlier setup.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey(identity).c_str(), 0, nullptr, 0, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = RegSetValueExA(key, name, 0, REG_BINARY, bytes.data(),
                             static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

}  // namespace kelpo
