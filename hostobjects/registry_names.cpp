/*
 * Checks and builds registry names taken from script strings: single key names, the profile
 * section path, and the keys and values of a file association.
 */
#include "hostobjects/registry_names.h"

#include "runtime/script_api.h"

namespace kelpo {

bool IsRegistryKeyName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxKeyName && name.find('\\') == std::string::npos;
}

bool ProfileSectionKey(const ProjectIdentity& identity, const std::string& section,
                       std::string& key) {
    key.clear();
    // Empty identity parts fail just like a bad section, and the key stays cleared whenever the
    // result is false.
    if (!IsRegistryKeyName(section) || identity.key.empty() || identity.profile.empty())
        return false;
    key = "Software\\" + identity.key + "\\" + identity.profile + "\\" + section;
    return true;
}

bool MakeAssociationKeys(const std::string& extension, const std::string& typeName,
                         const std::string& exePath, AssociationKeys& keys) {
    if (!IsRegistryKeyName(extension) || !IsRegistryKeyName(typeName) ||
        exePath.size() > kMaxPathText)
        return false;
    keys.iconKey = typeName + "\\DefaultIcon";
    // Uses the "path,index" form of DefaultIcon, taking the icon at index 1 of the executable.
    keys.iconValue = exePath + ",1";
    keys.commandKey = typeName + "\\shell\\open\\command";
    // The opened document's path is passed quoted as %1 after the executable path.
    keys.commandValue = exePath + " \"%1\"";
    return true;
}

// Binds when the value could not be read, is empty, or already equals the extension. For example,
// current "" gives true, while current "OtherType" gives false.
bool ShouldBindExtension(bool readable, const std::string& current, const std::string& extension) {
    return !readable || current.empty() || current == extension;
}

}  // namespace kelpo
