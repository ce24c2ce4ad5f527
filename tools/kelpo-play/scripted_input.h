// Scripted input for a headless run: the events of an input file in the
// conformance suite's form (a JSON list of {"type": ...} records), cut into
// batches at each "Wait", and their delivery to a player.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelpo::player {
struct Player;
}

namespace kelpo::play {

enum class InputKind : uint8_t {
    MouseMove, MouseDown, MouseUp, KeyDown, KeyUp, TextInput, TextControl, Other
};

struct InputEvent {
    InputKind kind = InputKind::Other;
    double x = 0, y = 0;  // pixels in movie space
    bool leftButton = true;
    int key = 0;          // virtual-key code; 0 when the key's name is unknown
    uint32_t codePoint = 0;
};

// One frame's events: those up to (not including) the next Wait.
using InputBatch = std::vector<InputEvent>;

// Reads the input file's text; false with `error` set when it is not a list of events.
bool ParseScriptedInput(const std::string& json, std::vector<InputBatch>& batches,
                        std::string& error);

// The virtual-key code of a key as the input file names it ("Tab", "Escape",
// "LeftShift", {"Char": "a"} given as its character), or 0.
int KeyCodeOfName(const std::string& name);

void DeliverInput(player::Player* player, const InputBatch& batch);

}  // namespace kelpo::play
