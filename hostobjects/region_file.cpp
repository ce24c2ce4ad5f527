/*
 * Reads region mask files, which hold a little-endian 32-bit length followed by that many bytes of
 * region data. It also builds a mask file's path from a bare name inside an instance folder.
 */
#include "hostobjects/region_file.h"

#include "host/data/safe_names.h"

namespace kelpo {

bool ParseRegionFile(const std::vector<uint8_t>& file, std::vector<uint8_t>& regionData) {
    regionData.clear();
    if (file.size() < 4) return false;
    uint32_t size = static_cast<uint32_t>(file[0]) | static_cast<uint32_t>(file[1]) << 8 |
                    static_cast<uint32_t>(file[2]) << 16 | static_cast<uint32_t>(file[3]) << 24;
    // The check cannot underflow because the size was seen to be at least 4. For example, a
    // 100-byte file allows at most 96 bytes; any bytes after them are ignored.
    if (size < kRegionHeaderSize || size > file.size() - 4) return false;
    regionData.assign(file.begin() + 4, file.begin() + 4 + size);
    return true;
}

std::string RegionFilePath(const std::string& instanceFolder, const std::string& name) {
    std::string file = name + ".msk";
    // Gives an empty path when the folder or name is empty or the name plus ".msk" is not a bare
    // file name. The folder is joined without a separator, so it must already end with one.
    if (instanceFolder.empty() || name.empty() || !IsBareFileName(file)) return "";
    return instanceFolder + file;
}

}  // namespace kelpo
