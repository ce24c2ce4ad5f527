// Composing the instance folder's path.
#include "host/data/instance_folder.h"

namespace kelpo {

std::string InstanceFolderBase(const std::string& tmp, const std::string& temp,
                               const std::string& windowsFolder) {
    // A value of 260 or more characters is passed over like an empty one: with TMP empty and TEMP
    // "C:\T", the base becomes "C:\T\".
    auto usable = [](const std::string& value) { return !value.empty() && value.size() <= 259; };
    std::string base = usable(tmp) ? tmp : usable(temp) ? temp : windowsFolder;
    // A trailing slash is replaced, not followed, by a backslash; when all three inputs are
    // unusable the base is just "\".
    if (!base.empty() && base.back() == '/') base.back() = '\\';
    if (base.empty() || base.back() != '\\') base += '\\';
    return base;
}

std::string ComposeInstanceFolder(const std::string& tmp, const std::string& temp,
                                  const std::string& windowsFolder, const std::string& guidText) {
    return InstanceFolderBase(tmp, temp, windowsFolder) + guidText + '\\';
}

bool IsInstanceFolderName(const std::string& name) {
    // Each dot takes one hexadecimal digit of either case; braces and hyphens must match exactly,
    // and the name must be 38 characters long.
    static const char kPattern[] = "{........-....-....-....-............}";
    if (name.size() != sizeof kPattern - 1) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (kPattern[i] != '.') {
            if (c != kPattern[i]) return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

}  // namespace kelpo
