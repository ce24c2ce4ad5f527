// Splitting icon files into icon resources.
#include "tools/kelpo-build/icon_file.h"

#include "host/data/byte_buffers.h"

namespace kelpo::build {

namespace {

// An icon file starts with a 6-byte directory header: reserved 0, type 1, then the image count.
// Each 16-byte entry holds the image size at offset 8 and its file offset at offset 12.
constexpr size_t kIconDirSize = 6;
constexpr size_t kIconDirEntrySize = 16;
constexpr size_t kGroupEntryPrefix = 12;  // the entry fields the group repeats

uint16_t LoadU16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

}  // namespace

// On failure out is reset and reason says why. Image ids run up from firstImageId, so a first id
// of 1 with three images gives 1, 2, 3.
bool SplitIconFile(const std::vector<uint8_t>& ico, uint16_t firstImageId, IconResources& out,
                   std::string& reason) {
    out = IconResources{};
    if (ico.size() < kIconDirSize || LoadU16(&ico[0]) != 0 || LoadU16(&ico[2]) != 1) {
        reason = "not an icon file";
        return false;
    }
    uint16_t count = LoadU16(&ico[4]);
    if (count == 0) {
        reason = "the icon file holds no images";
        return false;
    }
    if (ico.size() < kIconDirSize + count * kIconDirEntrySize) {
        reason = "the icon file's directory is cut short";
        return false;
    }
    if (static_cast<uint32_t>(firstImageId) + count > 0xFFFF) {
        reason = "too many images";
        return false;
    }
    WriteBytes(out.group, ico.data(), kIconDirSize);
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* entry = &ico[kIconDirSize + i * kIconDirEntrySize];
        uint32_t size = LoadU32(entry + 8);
        uint32_t offset = LoadU32(entry + 12);
        // Checking offset first and then comparing size with the remaining length means offset
        // plus size is never computed, so it cannot overflow.
        if (size == 0 || offset > ico.size() || size > ico.size() - offset) {
            reason = "image " + std::to_string(i + 1) + " lies outside the icon file";
            out = IconResources{};
            return false;
        }
        auto id = static_cast<uint16_t>(firstImageId + i);
        out.images.push_back(
            {id, std::vector<uint8_t>(ico.begin() + offset, ico.begin() + offset + size)});
        // A group entry keeps the first 12 entry bytes and replaces the 4-byte file offset with
        // the 2-byte image id.
        WriteBytes(out.group, entry, kGroupEntryPrefix);
        WriteU16(out.group, id);
    }
    return true;
}

}  // namespace kelpo::build
