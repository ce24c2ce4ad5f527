// Reading and writing stored menus.
#include "host/data/stored_menu.h"

#include "host/data/byte_buffers.h"
#include "host/data/counted_text.h"
#include "host/data/host_exceptions.h"

namespace kelpo {

namespace {

// The smallest item: three words and three empty counted texts.
constexpr size_t kMinItemSize = 3 * 4 + 3 * 4;

// The depth limit bounds the recursion through nested pop-ups.
void ReadItems(ByteReader& reader, std::vector<StoredMenuItem>& items, int depth) {
    if (depth > kMaxMenuDepth) throw CTopBaseException("Menu nested too deeply");
    uint32_t count = ReadU32(reader);
    // The count is checked before resize, so a huge count cannot force a huge allocation: 100
    // bytes left allows at most 100 / 24 = 4 items.
    if (count > RemainingBytes(reader) / kMinItemSize)
        throw CTopBaseException("Unexpected end of data");
    items.resize(count);
    for (StoredMenuItem& item : items) {
        item.flags = ReadU32(reader);
        // Skips the two reserved words.
        ReadU32(reader);
        ReadU32(reader);
        item.name = ReadCountedText(reader);
        item.caption = ReadCountedText(reader);
        item.iconPath = ReadCountedText(reader);
        // Only a pop-up flag makes the child list follow, so this test must match the one in
        // WriteItems.
        if (item.flags & kMenuItemPopup) ReadItems(reader, item.children, depth + 1);
    }
}

void WriteItems(ByteWriter& writer, const std::vector<StoredMenuItem>& items) {
    WriteU32(writer, static_cast<uint32_t>(items.size()));
    for (const StoredMenuItem& item : items) {
        WriteU32(writer, item.flags);
        // The reserved words are always written as zero.
        WriteU32(writer, 0);
        WriteU32(writer, 0);
        WriteCountedText(writer, item.name);
        WriteCountedText(writer, item.caption);
        WriteCountedText(writer, item.iconPath);
        if (item.flags & kMenuItemPopup) WriteItems(writer, item.children);
    }
}

}  // namespace

bool ReadStoredMenu(const uint8_t* bytes, size_t length, std::vector<StoredMenuItem>& items) {
    ByteReader reader = MakeByteReader(bytes, length);
    try {
        // The header is read and thrown away.
        for (int i = 0; i < 3; ++i) ReadU32(reader);
        for (int i = 0; i < 3; ++i) ReadCountedText(reader);
        ReadItems(reader, items, 0);
        return true;
    } catch (const CTopBaseException&) {
        // A damaged store leaves no partly read tree behind.
        items.clear();
        return false;
    }
}

std::vector<uint8_t> WriteStoredMenu(const std::vector<StoredMenuItem>& items) {
    ByteWriter writer;
    for (int i = 0; i < 3; ++i) WriteU32(writer, 0);
    for (int i = 0; i < 3; ++i) WriteCountedText(writer, std::string());
    WriteItems(writer, items);
    return writer;
}

}  // namespace kelpo
