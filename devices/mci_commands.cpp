// The command names of the MCI object (see mci_commands.h).
#include "devices/mci_commands.h"

#include <cstddef>

namespace kelpo {
namespace {

struct CommandName {
    const char* name;
    MciCommand command;
};
// Searched in order. Because every name is distinct and lowercase, the order of rows does not
// matter.
const CommandName kCommandNames[] = {
    {"open", MciCommand::kOpen},   {"close", MciCommand::kClose}, {"play", MciCommand::kPlay},
    {"pause", MciCommand::kPause}, {"stop", MciCommand::kStop},   {"resume", MciCommand::kResume},
    {"step", MciCommand::kStep},   {"back", MciCommand::kBack},   {"prev", MciCommand::kPrev},
    {"next", MciCommand::kNext},   {"seek", MciCommand::kSeek},   {"record", MciCommand::kRecord},
    {"save", MciCommand::kSave},   {"eject", MciCommand::kEject}, {"update", MciCommand::kUpdate},
    {"where", MciCommand::kWhere},
};

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameWithoutCase(const std::string& text, const char* name) {
    size_t i = 0;
    for (; name[i] != '\0'; ++i) {
        // Only the text is lowered, so each table name must be lowercase. For example, "PLAY"
        // matches "play", while "pla" runs out of text in the loop.
        if (i >= text.size() || LowerAscii(text[i]) != name[i]) return false;
    }
    // Rejects text that merely begins with a name; for example, "plays" ends the loop with one
    // character left over.
    return i == text.size();
}

}  // namespace

MciCommand MciCommandOfName(const std::string& name) {
    for (const CommandName& entry : kCommandNames) {
        if (SameWithoutCase(name, entry.name)) return entry.command;
    }
    return MciCommand::kNone;
}

bool MciCommandMovesPosition(MciCommand command) {
    switch (command) {
        case MciCommand::kStep:
        case MciCommand::kBack:
        case MciCommand::kPrev:
        case MciCommand::kNext:
        case MciCommand::kSeek: return true;
        default: return false;
    }
}

}  // namespace kelpo
