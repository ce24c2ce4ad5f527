// Scripted input: JSON events to player input calls.
#include "tools/kelpo-play/scripted_input.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "player/core/player.h"

namespace kelpo::play {

namespace {

// Event positions are in pixels: DeliverInput turns pos [10, 2.5] into (200, 50) in twips.
constexpr double kTwipsPerPixel = 20;

// Several names share one code (Enter and Return give 13; Shift, LeftShift and RightShift give
// 16), so left and right keys are not told apart.
struct NamedKey {
    const char* name;
    int code;
};

// Names of the keys that are not characters, with their virtual-key codes.
constexpr NamedKey kNamedKeys[] = {
    {"Backspace", 8}, {"Tab", 9},        {"Enter", 13},     {"Return", 13},   {"LeftShift", 16},
    {"RightShift", 16}, {"Shift", 16},   {"LeftControl", 17}, {"RightControl", 17},
    {"Control", 17},  {"LeftAlt", 18},   {"RightAlt", 18},  {"Alt", 18},      {"Pause", 19},
    {"CapsLock", 20}, {"Escape", 27},    {"Space", 32},     {"PgUp", 33},     {"PageUp", 33},
    {"PgDown", 34},   {"PageDown", 34},  {"End", 35},       {"Home", 36},     {"Left", 37},
    {"Up", 38},       {"Right", 39},     {"Down", 40},      {"Insert", 45},   {"Delete", 46},
    {"F1", 112},      {"F2", 113},       {"F3", 114},       {"F4", 115},      {"F5", 116},
    {"F6", 117},      {"F7", 118},       {"F8", 119},       {"F9", 120},      {"F10", 121},
    {"F11", 122},     {"F12", 123},
};

// Letters and digits give their uppercase ASCII value ('a' and 'A' both give 65, '7' gives 55). A
// punctuation character gives the code it shares with its partner on the same key, so ';' and ':'
// both give 186. Anything else gives 0, which DeliverInput skips.
int KeyCodeOfCharacter(unsigned char c) {
    if (std::isalnum(c)) return std::toupper(c);
    switch (c) {
        case ' ': return 32;
        case ';': case ':': return 186;
        case '=': case '+': return 187;
        case ',': case '<': return 188;
        case '-': case '_': return 189;
        case '.': case '>': return 190;
        case '/': case '?': return 191;
        case '`': case '~': return 192;
        case '[': case '{': return 219;
        case '\\': case '|': return 220;
        case ']': case '}': return 221;
        case '\'': case '"': return 222;
        default: return 0;
    }
}

// "key" is either a name for KeyCodeOfName or an object {"Char": "x"} of exactly one byte;
// multi-byte characters and any other shape give 0.
int KeyOf(const nlohmann::json& key) {
    if (key.is_string()) return KeyCodeOfName(key.get<std::string>());
    if (key.is_object() && key.contains("Char") && key["Char"].is_string()) {
        std::string c = key["Char"].get<std::string>();
        return c.size() == 1 ? KeyCodeOfCharacter(static_cast<unsigned char>(c[0])) : 0;
    }
    return 0;
}

// The first code point of UTF-8 text (0 for none or a broken sequence).
uint32_t FirstCodePoint(const std::string& text) {
    if (text.empty()) return 0;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    // The byte count comes from the lead byte's high bits: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx
    // 3 and 11110xxx 4; a continuation byte 10xxxxxx, or a lead of 0xF8 and above, gives 0.
    size_t count = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : lead >> 3 == 30 ? 4 : 0;
    if (count == 0 || text.size() < count) return 0;
    // 0x7F >> count keeps the lead's payload bits. For "é" (C3 A9) the lead gives C3 & 1F = 3,
    // then (3 << 6) | (A9 & 3F) = 0xE9.
    uint32_t cp = count == 1 ? lead : lead & (0x7F >> count);
    for (size_t i = 1; i < count; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (byte(i) & 0x3F);
    }
    return cp;
}

bool ReadPosition(const nlohmann::json& event, InputEvent& out) {
    // Without "pos", x and y keep the values InputEvent starts with; a "pos" of the wrong shape
    // fails the whole parse.
    if (!event.contains("pos")) return true;
    const auto& pos = event["pos"];
    if (!pos.is_array() || pos.size() != 2 || !pos[0].is_number() || !pos[1].is_number())
        return false;
    out.x = pos[0].get<double>();
    out.y = pos[1].get<double>();
    return true;
}

}  // namespace

// Table names are matched exactly, so "enter" gives 0. Any other single character goes to
// KeyCodeOfCharacter, so "a" gives 65.
int KeyCodeOfName(const std::string& name) {
    for (const NamedKey& key : kNamedKeys)
        if (name == key.name) return key.code;
    if (name.size() == 1) return KeyCodeOfCharacter(static_cast<unsigned char>(name[0]));
    return 0;
}

bool ParseScriptedInput(const std::string& json, std::vector<InputBatch>& batches,
                        std::string& error) {
    // The false argument makes a syntax error yield a discarded value instead of throwing.
    nlohmann::json events = nlohmann::json::parse(json, nullptr, false);
    if (events.is_discarded() || !events.is_array()) {
        error = "not a JSON list of input events";
        return false;
    }
    // Batches are rebuilt on each call. Events before the first "Wait" fill batch 0, and each
    // "Wait" starts a new one: [MouseMove, Wait, Wait, KeyDown] gives [[MouseMove], [],
    // [KeyDown]].
    batches.assign(1, {});
    for (const auto& event : events) {
        if (!event.is_object() || !event.contains("type") || !event["type"].is_string()) {
            error = "an input event without a \"type\"";
            return false;
        }
        std::string type = event["type"].get<std::string>();
        if (type == "Wait") {
            batches.emplace_back();
            continue;
        }
        InputEvent e;
        if (!ReadPosition(event, e)) {
            error = "an input event's \"pos\" is not two numbers";
            return false;
        }
        // A type not named here leaves kind as InputEvent starts it, and the event is still
        // stored.
        if (type == "MouseMove") e.kind = InputKind::MouseMove;
        else if (type == "MouseDown") e.kind = InputKind::MouseDown;
        else if (type == "MouseUp") e.kind = InputKind::MouseUp;
        else if (type == "KeyDown") e.kind = InputKind::KeyDown;
        else if (type == "KeyUp") e.kind = InputKind::KeyUp;
        else if (type == "TextInput") e.kind = InputKind::TextInput;
        else if (type == "TextControl") e.kind = InputKind::TextControl;
        if (event.contains("btn") && event["btn"].is_string())
            e.leftButton = event["btn"].get<std::string>() == "Left";
        if (event.contains("key")) e.key = KeyOf(event["key"]);
        if (event.contains("codepoint") && event["codepoint"].is_string())
            e.codePoint = FirstCodePoint(event["codepoint"].get<std::string>());
        // For TextControl, "code" overrides any "key": Enter gives 13, Backspace 8, Delete 46, and
        // anything else 0, which DeliverInput skips.
        if (e.kind == InputKind::TextControl && event.contains("code") &&
            event["code"].is_string()) {
            std::string code = event["code"].get<std::string>();
            e.key = code == "Enter" ? 13 : code == "Backspace" ? 8 : code == "Delete" ? 46 : 0;
        }
        batches.back().push_back(e);
    }
    return true;
}

// A batch's events go to the player in list order, all within one call.
void DeliverInput(player::Player* player, const InputBatch& batch) {
    for (const InputEvent& e : batch) {
        double x = e.x * kTwipsPerPixel, y = e.y * kTwipsPerPixel;
        switch (e.kind) {
            case InputKind::MouseMove: player::MouseMove(player, x, y); break;
            case InputKind::MouseDown:
                // The pointer is moved first, so the press lands at the event's position.
                player::MouseMove(player, x, y);
                if (e.leftButton) player::MouseDown(player, x, y);
                break;
            case InputKind::MouseUp:
                player::MouseMove(player, x, y);
                if (e.leftButton) player::MouseUp(player, x, y);
                break;
            case InputKind::KeyDown:
                if (e.key) player::PressKey(player, e.key);
                break;
            case InputKind::KeyUp:
                if (e.key) player::ReleaseKey(player, e.key);
                break;
            case InputKind::TextInput:
                if (e.codePoint) player::TypeCharacter(player, e.codePoint);
                break;
            case InputKind::TextControl:
                // One TextControl event is a complete press and release of its key.
                if (e.key) {
                    player::PressKey(player, e.key);
                    player::ReleaseKey(player, e.key);
                }
                break;
            case InputKind::Other: break;
        }
    }
}

}  // namespace kelpo::play
