// Clip action records; see clip_action_reader.h. Each record's actions are
// kept only when they lie wholly inside the tag.
#include "player/core/clip_action_reader.h"

namespace kelpo::player {

ClipActions ReadClipActions(ByteReader& reader, int version, const MovieBytes& bytes,
                            size_t bodyOffset) {
    bool wide = version >= 6;
    auto readFlags = [&] { return wide ? ReadU32(reader) : ReadU16(reader); };
    ReadU16(reader);  // reserved
    readFlags();      // the union of every record's events
    auto actions = std::make_shared<std::vector<ClipAction>>();
    while (!reader.failed && actions->size() < kMaxClipActions) {
        uint32_t events = readFlags();
        if (events == 0 || reader.failed) break;
        size_t size = ReadU32(reader);
        if (reader.failed || size > Remaining(reader)) break;
        size_t end = reader.position + size;
        ClipAction action;
        action.events = events;
        if ((events & kClipKeyPress) && size > 0) action.key = ReadU8(reader);
        action.actions = ActionBlock{bytes, bodyOffset + reader.position, end - reader.position};
        reader.position = end;
        actions->push_back(std::move(action));
    }
    if (actions->empty()) return nullptr;
    return actions;
}

}  // namespace kelpo::player
