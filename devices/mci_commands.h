// The command names an MCI object's `command` property takes, and what the
// object does with the positions after each. Portable: the lookup is
// tested natively.
#pragma once

#include <string>

namespace kelpo {

enum class MciCommand {
    kNone,  // any other text: nothing happens
    kOpen,
    kClose,
    kPlay,
    kPause,
    kStop,
    kResume,
    kStep,
    kBack,
    kPrev,
    kNext,
    kSeek,
    kRecord,
    kSave,
    kEject,
    kUpdate,
    kWhere,
};

// The command of a name, compared without case (ASCII letters only, so the
// code page does not matter); kNone for any other text.
MciCommand MciCommandOfName(const std::string& name);

// True for the commands that move the position themselves, after which a
// `from` given before no longer applies.
bool MciCommandMovesPosition(MciCommand command);

}  // namespace kelpo
