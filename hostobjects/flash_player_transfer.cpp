// FlashPlayer's data members: bound names, updateData, arrays and objects
// through movie variables, movie-to-window coordinates and movie file
// information.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/data/movie_info.h"
#include "hostobjects/flash_player_data.h"
#include "hostobjects/movie_text.h"
#include "hostobjects/movie_to_window.h"
#include "platform/ansi.h"
#include "platform/files.h"
#include "runtime/script_api.h"

namespace kelpo {
namespace {

// Movie arrays longer than this arrive as their comma-joined text.
constexpr int64_t kLargestReadArray = 5000;
// Indexes of a script array written into the movie stop here: a sparse
// array with an absurd length must not keep the projector busy for hours.
constexpr uint64_t kLargestWrittenArray = uint64_t(1) << 24;

// Builds a movie variable path from a base name and one or two suffixes; for example,
// `Concat(u"scores", u"[", u"3]")` gives `u"scores[3]"`, and `Concat(u"player", u".", u"name")`
// gives `u"player.name"`.
std::u16string Concat(const std::u16string& a, const char16_t* b, const std::u16string& c = u"") {
    std::u16string text = a;
    text += b;
    text += c;
    return text;
}

// `std::to_string` yields only ASCII digits, so widening each char to a `char16_t` keeps the text;
// 42 becomes `u"42"`.
std::u16string DecimalText(uint64_t value) {
    std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// The ANSI copy exists only long enough to intern it and is freed right after, so the returned
// atom does not point into it.
Atom AtomOfString(ScriptContext* context, const Value& string) {
    char* name = StringToAnsi(context, string);
    Atom atom = InternAtom(context, name);
    ContextFree(name);
    return atom;
}

// Interns the property name on every call; used for the fixed member names of the result objects
// built below.
void PutInteger(ScriptContext* context, ScriptObject* object, const char* name, int64_t value) {
    PutProperty(context, object, InternAtom(context, name), MakeInteger(value));
}

// The last dot counts only if no slash or backslash follows it. For example, `"dir.v2/movie"` has
// its dot at index 3, but a `/` comes after it, so the result is false. OR-ing each byte with
// `0x20` lowercases ASCII letters, so `"Intro.SWF"` matches `"swf"`.
bool HasMovieExtension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find_first_of("\\/", dot) != std::string::npos)
        return false;
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c | 0x20); });
    return extension == "swf" || extension == "spl" || extension == "exe";
}

}  // namespace

// The buffer holds one UTF-16 unit per byte of the ANSI name and is then cut to the count
// `AnsiToUtf16` reports, which can be smaller.
std::u16string AtomText(ScriptContext* context, Atom atom) {
    const char* name = AtomName(context, atom);
    const size_t length = strlen(name);
    std::u16string text(length, u'\0');
    text.resize(AnsiToUtf16(name, length, &text[0], length));
    return text;
}

// Variables are searched before clip paths, so a name present in both tables reads as the cached
// variable value. A clip path gives a fresh MovieClip on every read.
bool ReadBinding(ScriptContext* context, FlashPlayerData* data, const std::u16string& name,
                 Value* out) {
    if (BindingTable::Entry* variable = data->bindings.variables.Find(name)) {
        *out = variable->value;
        return true;
    }
    if (data->bindings.clipPaths.Find(name) != nullptr) {
        *out = NewMovieClip(context, data, name);
        return true;
    }
    return false;
}

// Only bound variables accept writes; a clip path name returns false and nothing is stored.
bool WriteBinding(FlashPlayerData* data, const std::u16string& name, const Value& value) {
    BindingTable::Entry* variable = data->bindings.variables.Find(name);
    if (variable == nullptr) return false;
    variable->value = value;
    return true;
}

// Any control value kind other than the four listed becomes Undefined.
Value ScriptValueOf(ScriptContext* context, const ControlValue& value) {
    switch (value.kind) {
        case ControlValue::Kind::Boolean: return MakeBoolean(value.boolean);
        case ControlValue::Kind::Integer: return MakeInteger(value.integer);
        case ControlValue::Kind::Float: return MakeFloat(value.number);
        case ControlValue::Kind::Text: return NewText(context, value.text);
        default: return MakeUndefined();
    }
}

// Fails when the port has no call function, when the call fails, or when the movie answers with
// anything but text. On failure `text` is left as it was.
bool ReadMovieVariable(const PlayerPort& port, const std::u16string& name, std::u16string& text) {
    if (port.call == nullptr) return false;
    ControlValue argument = ControlValue::OfText(name), result;
    if (!port.call(port.user, "GetVariable", &argument, 1, result)) return false;
    if (result.kind != ControlValue::Kind::Text) return false;
    text = result.text;
    return true;
}

// Success means only that the control call returned true; the result value is not looked at.
bool WriteMovieVariable(const PlayerPort& port, const std::u16string& name,
                        const std::u16string& text) {
    if (port.call == nullptr) return false;
    ControlValue arguments[2] = {ControlValue::OfText(name), ControlValue::OfText(text)};
    ControlValue result;
    return port.call(port.user, "SetVariable", arguments, 2, result);
}

// With no second argument, or a true one, each bound variable is refreshed from the movie. With
// false, the cached script values are written into the movie. A failed read keeps the old cached
// value.
void UpdateData(ScriptContext* context, const PlayerPort& port, FlashPlayerData* data, Value* args,
                Value*) {
    const bool toScript = !HasArg(args, 1) || ToBoolean(context, args[1]);
    // Conversions may run script code that binds or unbinds names, so the
    // names are taken first and looked up again one by one.
    std::vector<std::u16string> names;
    data->bindings.variables.ForEach(
        [&](BindingTable::Entry& entry) { names.push_back(entry.name); });
    for (const std::u16string& name : names) {
        BindingTable::Entry* entry = data->bindings.variables.Find(name);
        if (entry == nullptr) continue;
        if (toScript) {
            std::u16string text;
            if (ReadMovieVariable(port, name, text)) entry->value = MovieTextToValue(context, text);
        } else {
            // The value is copied out before conversion because `TextOfValue` may run script code
            // that changes or removes this entry.
            const Value cached = entry->value;
            WriteMovieVariable(port, name, TextOfValue(context, cached));
        }
    }
}

// First tries `name.length`. If that reads as an integer from 0 to 5000, the array is filled from
// `name[0]` up to `name[length-1]`, and failed reads leave holes. Otherwise, for example with a
// length of 5001 or no length at all, the variable's own text is split at commas into strings.
void GetArray(ScriptContext* context, const PlayerPort& port, Value* args, Value* out) {
    if (!IsStringArg(args, 1)) return;
    const std::u16string name = TextOf(args[1]);
    std::u16string text;
    if (ReadMovieVariable(port, Concat(name, u".length"), text)) {
        const Value length = MovieTextToValue(context, text);
        if (length.tag == ValueTag::Integer && length.integer >= 0 &&
            length.integer <= kLargestReadArray) {
            *out = NewArray(context, static_cast<uint64_t>(length.integer));
            for (int64_t i = 0; i < length.integer; ++i) {
                if (ReadMovieVariable(port, Concat(name, u"[", DecimalText(i) + u"]"), text)) {
                    ArraySet(context, *out, MovieTextToValue(context, text),
                             static_cast<uint64_t>(i));
                }
            }
            // Returns here even if some elements failed to read; the comma-splitting fallback
            // below is only for a missing or out-of-range length.
            return;
        }
    }
    std::vector<std::u16string> items;
    // A failed read or an empty text gives an empty array, not an array holding one empty string.
    if (ReadMovieVariable(port, name, text) && !text.empty()) {
        size_t start = 0;
        // Splitting `"a,b,,c"` yields `"a"`, `"b"`, `""` and, after the loop, `"c"`, so empty
        // fields between commas are kept.
        for (size_t comma; (comma = text.find(u',', start)) != std::u16string::npos;
             start = comma + 1) {
            items.push_back(text.substr(start, comma - start));
        }
        items.push_back(text.substr(start));
    }
    *out = NewArray(context, items.size());
    for (size_t i = 0; i < items.size(); ++i)
        ArraySet(context, *out, NewText(context, items[i]), i);
}

// Writes each present element as `name[i]`. Holes, where `ArrayGet` returns null, are skipped, so
// the movie keeps whatever it had at those indexes.
void PutArray(ScriptContext* context, const PlayerPort& port, Value* args, Value*) {
    if (!IsStringArg(args, 1) || !HasArg(args, 2) || args[2].tag != ValueTag::Array) return;
    const std::u16string name = TextOf(args[1]);
    const Value array = args[2];
    const uint64_t length = std::min(array.array->length, kLargestWrittenArray);
    // The live length is checked again on each step because converting an element can run its
    // `toString`, which may shorten the array.
    for (uint64_t i = 0; i < length && i < array.array->length; ++i) {
        Value* element = ArrayGet(context, array, i);
        if (element == nullptr) continue;
        // The element is copied before conversion, since the pointer into the array may not
        // survive script code run by `TextOfValue`.
        const Value item = *element;
        WriteMovieVariable(port, Concat(name, u"[", DecimalText(i) + u"]"),
                           TextOfValue(context, item));
    }
}

// Arguments from the second on are member names, or arrays of names. Each string name is read as
// `name.member`. Non-strings are ignored, and members the movie cannot supply are simply absent
// from the object that is returned.
void GetObject(ScriptContext* context, const PlayerPort& port, Value* args, Value* out) {
    if (!IsStringArg(args, 1)) return;
    const std::u16string name = TextOf(args[1]);
    ScriptObject* object = NewObject(context);
    *out = MakeObject(object);
    auto readMember = [&](const Value& member) {
        if (member.tag != ValueTag::String) return;
        std::u16string text;
        if (!ReadMovieVariable(port, Concat(name, u".", TextOf(member)), text)) return;
        const Value value = MovieTextToValue(context, text);
        PutProperty(context, object, AtomOfString(context, member), value);
    };
    for (int64_t k = 2; k <= ArgCount(args); ++k) {
        if (args[k].tag == ValueTag::Array) {
            // A name array is walked at most up to `kLargestWrittenArray` indexes, whatever length
            // it claims.
            const uint64_t length = std::min(args[k].array->length, kLargestWrittenArray);
            for (uint64_t i = 0; i < length; ++i) {
                if (Value* element = ArrayGet(context, args[k], i)) readMember(*element);
            }
        } else {
            readMember(args[k]);
        }
    }
}

void PutObject(ScriptContext* context, const PlayerPort& port, Value* args, Value*) {
    if (!IsStringArg(args, 1) || !HasArg(args, 2) || args[2].tag != ValueTag::Object) return;
    const std::u16string name = TextOf(args[1]);
    ScriptObject* object = args[2].object;
    // Converting an Array runs its elements' toString, which may add or
    // delete members: the slot array is read afresh for every member.
    for (uint32_t i = 0; i < object->slotCount; ++i) {
        // The slot is copied, so the atom and value used for this member stay fixed while
        // conversion runs script code.
        const PropertySlot slot = object->slots[i];
        if (slot.atom == kFreeSlotAtom) continue;
        // Only Boolean, Integer, String, Array and Float members are written as `name.member`;
        // objects, functions, null and undefined members are skipped.
        switch (slot.value.tag) {
            case ValueTag::Boolean:
            case ValueTag::Integer:
            case ValueTag::String:
            case ValueTag::Array:
            case ValueTag::Float:
                WriteMovieVariable(port, Concat(name, u".", AtomText(context, slot.atom)),
                                   TextOfValue(context, slot.value));
                break;
            default: break;
        }
    }
}

// Needs four numeric arguments and both size callbacks on the port. If any check or the layout
// computation fails, `out` is left unwritten.
void MovieToWindow(ScriptContext* context, const PlayerPort& port, Value* args, Value* out) {
    for (int k = 1; k <= 4; ++k) {
        if (!IsNumberArg(args, k)) return;
    }
    MovieLayout layout;
    if (port.movieSize == nullptr || port.clientSize == nullptr ||
        !port.movieSize(port.user, layout.movieWidth, layout.movieHeight) ||
        !port.clientSize(port.user, layout.clientWidth, layout.clientHeight)) {
        return;
    }
    ControlValue mode;
    if (port.get != nullptr && port.get(port.user, "ScaleMode", mode)) {
        // The scale mode may arrive as a float (2.0 becomes 2, truncated) or in the integer field.
        // If the property cannot be read, the layout's own default is kept.
        layout.scaleMode =
            mode.kind == ControlValue::Kind::Float ? static_cast<int>(mode.number) : mode.integer;
    }
    WindowRect rect;
    if (!kelpo::MovieToWindow(layout, NumberArg(args, 1, 0), NumberArg(args, 2, 0),
                              NumberArg(args, 3, 0), NumberArg(args, 4, 0), rect)) {
        return;
    }
    ScriptObject* object = NewObject(context);
    *out = MakeObject(object);
    PutInteger(context, object, "left", rect.left);
    PutInteger(context, object, "right", rect.right);
    PutInteger(context, object, "top", rect.top);
    PutInteger(context, object, "bottom", rect.bottom);
}

void GetMovieInfo(ScriptContext* context, Value* args, Value* out) {
    if (!IsStringArg(args, 1)) return;
    const std::string path = StringArg(context, args, 1);
    *out = MakeNull();
    MovieInfo info;
    // The extension is checked before the file system is touched, so only `.swf`, `.spl` and
    // `.exe` paths are opened.
    if (!HasMovieExtension(path) || !FileExists(path) || !ReadMovieInfoFromFile(path, info)) return;
    ScriptObject* object = NewObject(context);
    *out = MakeObject(object);
    // `frameSize` is a nested object holding the movie's bounds as `xMin`, `xMax`, `yMin` and
    // `yMax`.
    ScriptObject* frame = NewObject(context);
    PutProperty(context, object, InternAtom(context, "frameSize"), MakeObject(frame));
    PutInteger(context, frame, "xMin", info.left);
    PutInteger(context, frame, "xMax", info.right);
    PutInteger(context, frame, "yMin", info.top);
    PutInteger(context, frame, "yMax", info.bottom);
    PutInteger(context, object, "rate", info.frameRate);
    PutInteger(context, object, "frameCount", info.frameCount);
    PutInteger(context, object, "size", info.fileLength);
    // The movie's version byte, under the name older scripts read it by and
    // under the one that says what it is.
    PutInteger(context, object, "frameNum", info.version);
    PutInteger(context, object, "version", info.version);
}

}  // namespace kelpo
