// Text fields at run time; see text_fields.h. The text is laid out again
// only when it changes, and only then is a repaint asked for.
#include "player/core/text_fields.h"

#include <algorithm>
#include <memory>

#include "player/core/geometry.h"
#include "player/core/action_interpreter.h"
#include "player/core/properties.h"
#include "player/core/text_layout.h"

namespace kelpo::player {

namespace {

// These are compared with the `key` argument of PressFieldKey. Printable characters come through
// TypeIntoField instead.
constexpr int kKeyBackspace = 8;
constexpr int kKeyEnter = 13;

// Null when the field names no font or its movie holds no font with that id. Layout then falls
// back to a device font.
const FontDefinition* FontOf(const Instance& field) {
    if (!field.movie || !field.editText->hasFont) return nullptr;
    auto found = field.movie->fonts.find(field.editText->font);
    return found == field.movie->fonts.end() ? nullptr : found->second.get();
}

void Show(Player& player, Instance& field, const std::string& text) {
    // When the text is unchanged, the field is neither laid out again nor repainted, which keeps
    // the per-frame SyncTextFields cheap.
    if (field.layout && field.text == text) return;
    field.text = text;
    auto layout = std::make_shared<FieldLayout>(LayOutField(*field.editText, FontOf(field), text));
    // This aliasing pointer shares ownership of the whole FieldLayout, so field.shape keeps the
    // layout alive while it points at its glyphs.
    field.shape = std::shared_ptr<const ShapeDefinition>(layout, &layout->glyphs);
    field.layout = std::move(layout);
    player.displayChanged = true;
}

// The variable's text; false when it has no name, or is not defined.
bool ReadVariable(Player& player, Instance& field, std::string& text) {
    const std::string& name = field.editText->variable;
    if (name.empty() || !field.parent) return false;
    Interpreter in{player};
    // The frame sits on the field's parent, so the variable name is resolved from the timeline the
    // field is placed on.
    CallFrame frame = FrameOn(field.parent);
    bool found = false;
    Value value = GetVariableValue(in, frame, name, &found);
    if (!found || value.type == ValueType::Undefined) return false;
    // Values are converted with version 5 rules, or with those of the movie's version when that is
    // later.
    text = ToString(value, std::max(player.version, 5));
    return true;
}

void WriteVariable(Player& player, Instance& field, const std::string& text) {
    const std::string& name = field.editText->variable;
    if (name.empty() || !field.parent) return;
    Interpreter in{player};
    CallFrame frame = FrameOn(field.parent);
    SetVariableValue(in, frame, name, String(text));
}

// The walk is depth-first. A removed child is skipped together with everything under it.
void SyncTree(Player& player, Instance& clip) {
    for (auto& [depth, child] : clip.children) {
        if (child->removed) continue;
        if (child->kind == InstanceKind::EditText && child->editText) {
            std::string text;
            if (ReadVariable(player, *child, text)) Show(player, *child, text);
        }
        SyncTree(player, *child);
    }
}

bool Inside(const Instance& field, Point movie) {
    Matrix inverse;
    // A world matrix that cannot be inverted, such as one scaled to zero, never counts as a hit.
    // The bounds test below includes the edges.
    if (!Invert(WorldMatrix(field), inverse)) return false;
    Point local = Transform(inverse, movie);
    const EditTextDefinition& d = *field.editText;
    return local.x >= d.xMin && local.x <= d.xMax && local.y >= d.yMin && local.y <= d.yMax;
}

Instance* TopField(Instance& clip, Point movie) {
    // An invisible clip hides every field inside it.
    if (!clip.visible) return nullptr;
    // Children are tried from the highest depth down, so the front-most field wins. Read-only
    // fields are passed over, which lets a field behind one take the focus.
    for (auto it = clip.children.rbegin(); it != clip.children.rend(); ++it) {
        Instance& child = *it->second;
        if (child.kind == InstanceKind::EditText) {
            if (child.visible && child.editText && !child.editText->readOnly &&
                Inside(child, movie))
                return &child;
        } else if (Instance* found = TopField(child, movie)) {
            return found;
        }
    }
    return nullptr;
}

size_t CharacterCount(const std::string& text) {
    size_t count = 0;
    // This counts the bytes that are not UTF-8 continuation bytes, so "é" is 2 bytes but 1
    // character.
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

// The focused field's text changed by typing: shown, and written to the variable.
void Edit(Player& player, Instance& field, const std::string& text) {
    // Typing writes the variable at once instead of waiting for the next SyncTextFields.
    WriteVariable(player, field, text);
    Show(player, field, text);
}

Instance* Focused(Player& player) {
    Instance* field = player.focusedField;
    // A focused field that has since been removed no longer takes keys.
    return field && !field->removed && field->editText ? field : nullptr;
}

void Append(Player& player, Instance& field, uint32_t code) {
    uint16_t limit = field.editText->maxLength;
    // A maxLength of 0 means no limit. The limit counts characters, not bytes.
    if (limit > 0 && CharacterCount(field.text) >= limit) return;
    std::string text = field.text;
    AppendUtf8(text, code);
    Edit(player, field, text);
}

}  // namespace

void StartTextField(Player& player, Instance& field) {
    if (!field.editText) return;
    // Once this flag is set, SyncTextFields starts walking the levels.
    player.hasTextFields = true;
    std::string text;
    if (!ReadVariable(player, field, text)) {
        text = field.editText->initialText;
        WriteVariable(player, field, text);
    }
    Show(player, field, text);
}

void SyncTextFields(Player& player) {
    if (!player.hasTextFields) return;
    for (auto& [number, level] : player.levels)
        if (!level->removed) SyncTree(player, *level);
}

void FocusTextFieldAt(Player& player, double x, double y) {
    // The focus is cleared first, so a press outside every field leaves no field focused. Levels
    // are tried from the highest number down.
    player.focusedField = nullptr;
    for (auto it = player.levels.rbegin(); it != player.levels.rend(); ++it)
        if (Instance* found = TopField(*it->second, Point{x, y})) {
            player.focusedField = found;
            return;
        }
}

void TypeIntoField(Player& player, uint32_t codePoint) {
    Instance* field = Focused(player);
    bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    // Control characters, DEL, surrogate halves and values beyond Unicode are dropped. Enter and
    // backspace arrive through PressFieldKey instead.
    if (!field || codePoint < 0x20 || codePoint == 0x7F || surrogate || codePoint > 0x10FFFF)
        return;
    Append(player, *field, codePoint);
}

void PressFieldKey(Player& player, int key) {
    Instance* field = Focused(player);
    if (!field) return;
    if (key == kKeyEnter && field->editText->multiline) {
        // Enter adds a '\r' only in a multiline field, and is ignored otherwise.
        Append(player, *field, '\r');
    } else if (key == kKeyBackspace && !field->text.empty()) {
        std::string text = field->text;
        size_t end = text.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        text.erase(end);
        Edit(player, *field, text);
    }
}

}  // namespace kelpo::player
