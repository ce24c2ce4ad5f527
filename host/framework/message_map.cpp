// Looking up message map entries.
#include "host/framework/message_map.h"

namespace kelpo::framework {

// Message entries match on the message alone. A command entry also needs LOWORD(wParam) within
// firstId..lastId inclusive, so a range of 102–103 takes 103.
bool EntryTakes(const MessageEntry& entry, UINT message, WPARAM wParam) {
    if (entry.message != message) return false;
    UINT id = LOWORD(wParam);
    return !entry.onCommand || (id >= entry.firstId && id <= entry.lastId);
}

const MessageEntry* FindMessageEntry(const MessageMap* map, UINT message, WPARAM wParam) {
    for (; map; map = map->base) {
        for (size_t i = 0; i < map->count; ++i) {
            if (EntryTakes(map->entries[i], message, wParam)) return &map->entries[i];
        }
    }
    return nullptr;
}

}  // namespace kelpo::framework
