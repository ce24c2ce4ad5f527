// The text assembler.
#include "compiler/machine/assembler.h"

#include <cstdlib>
#include <map>
#include <sstream>

#include "compiler/machine/image_writer.h"
#include "compiler/machine/opcodes.h"

namespace kelpo {
namespace {

// A jump whose label is resolved only after the whole text is read, so a jump may name a label
// defined further down; sourceLine is the text line of the jump and is used in the error message.
struct Fixup {
    uint32_t end;  // code offset after the jump's operand
    std::string label;
    int sourceLine;
};

// Trims spaces, tabs and carriage returns at both ends; an all-blank string gives "", so the
// caller skips blank lines.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Strips a trailing comment that is not inside a string literal.
std::string StripComment(const std::string& s) {
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        // A quote directly after a backslash counts as escaped and neither opens nor closes a
        // literal, so a ';' inside a string such as "x;y" is kept.
        if (s[i] == '"' && (i == 0 || s[i - 1] != '\\')) quoted = !quoted;
        if (s[i] == ';' && !quoted) return s.substr(0, i);
    }
    return s;
}

bool ParseInteger(const std::string& s, int64_t* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // Base 0 accepts decimal, 0x hexadecimal and leading-0 octal, so "0x10" and "020" both give
    // 16; any trailing character, as in "5k", makes the parse fail.
    long long v = strtoll(s.c_str(), &end, 0);
    if (*end != '\0') return false;
    *out = v;
    return true;
}

bool ParseString(const std::string& s, std::string* out) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    out->clear();
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        char c = s[i];
        if (c == '\\' && i + 2 < s.size()) {
            char e = s[++i];
            c = e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e == '0' ? '\0' : e;
        }
        out->push_back(c);
    }
    return true;
}

// The pool index of a PUSHCONST literal.
bool PoolLiteral(ImageWriter* w, const std::string& s, uint32_t* index) {
    std::string text;
    int64_t i;
    if (ParseString(s, &text)) {
        *index = PoolString(w, text);
        return true;
    }
    // A literal starting with '/' is a regular expression up to its last '/', so /a/b/g has
    // pattern a/b; its flags are ORed as g=1, i=2, m=4, and any other flag letter rejects the
    // literal.
    if (s.size() >= 2 && s[0] == '/') {
        size_t close = s.rfind('/');
        if (close == 0) return false;
        uint8_t flags = 0;
        for (char f : s.substr(close + 1)) {
            if (f == 'g')
                flags |= 1;
            else if (f == 'i')
                flags |= 2;
            else if (f == 'm')
                flags |= 4;
            else
                return false;
        }
        *index = PoolRegExp(w, s.substr(1, close - 1), flags);
        return true;
    }
    // Integers are tried before floats, so 10 is pooled as an integer, while 1.5 or 1e3 fail
    // ParseInteger and are pooled as floats.
    if (ParseInteger(s, &i)) {
        *index = PoolInteger(w, i);
        return true;
    }
    char* end = nullptr;
    double d = strtod(s.c_str(), &end);
    if (!s.empty() && *end == '\0') {
        *index = PoolFloat(w, d);
        return true;
    }
    return false;
}

}  // namespace

bool AssembleText(const std::string& text, std::vector<uint8_t>* image, std::string* error,
                  bool lineTable, const std::string& sourceName) {
    ImageWriter w;
    BeginImage(&w, lineTable, sourceName);
    std::map<std::string, uint32_t> labels;
    std::vector<Fixup> fixups;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    uint32_t sourceLine = 0;
    // Reports the current text line; the fixup loop sets lineNo back to the jump's own line before
    // calling it.
    auto fail = [&](const std::string& message) {
        *error = "line " + std::to_string(lineNo) + ": " + message;
        return false;
    };

    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = Trim(StripComment(raw));
        if (line.empty()) continue;
        // A label records the current code offset. Labels are not reset per function, and a
        // repeated label overwrites the earlier one, so every jump reaches the last definition.
        if (line.back() == ':') {
            labels[line.substr(0, line.size() - 1)] = CodeOffset(&w);
            continue;
        }
        size_t space = line.find_first_of(" \t");
        std::string word = line.substr(0, space);
        std::string operand = space == std::string::npos ? "" : Trim(line.substr(space));
        if (word == "function") {
            if (operand.empty()) return fail("missing function name");
            BeginUnit(&w, operand);
            continue;
        }
        if (word == ".line") {
            int64_t n;
            if (!ParseInteger(operand, &n)) return fail("bad line number");
            // This line number applies to every following instruction until the next .line;
            // instructions before any .line get 0.
            sourceLine = static_cast<uint32_t>(n);
            continue;
        }
        int op = OpcodeByName(word.c_str());
        if (op < 0) return fail("unknown instruction " + word);
        const OpcodeInfo& info = OpcodeInfoOf(op);
        int64_t value = 0;
        switch (info.operand) {
            case OperandKind::None:
                if (!operand.empty()) return fail(word + " takes no operand");
                break;
            case OperandKind::Name:
                if (operand.empty()) return fail(word + " needs a name");
                value = PoolName(&w, operand);
                break;
            case OperandKind::Constant: {
                uint32_t index;
                if (!PoolLiteral(&w, operand, &index)) return fail("bad constant " + operand);
                value = index;
                break;
            }
            case OperandKind::Jump:
                if (operand.empty()) return fail(word + " needs a label");
                // The jump is written with operand 0 and patched once all labels are known;
                // CodeOffset + 5 is the offset past its operand, as Fixup::end describes.
                fixups.push_back({CodeOffset(&w) + 5, operand, lineNo});
                break;
            default:
                if (!ParseInteger(operand, &value)) return fail(word + " needs a number");
                break;
        }
        WriteInstruction(&w, op, value, sourceLine);
    }
    // On any failure the image output is left unchanged, because FinishImage runs only after every
    // jump has resolved.
    for (const Fixup& f : fixups) {
        auto target = labels.find(f.label);
        if (target == labels.end()) {
            lineNo = f.sourceLine;
            return fail("unknown label " + f.label);
        }
        PatchJump(&w, f.end, target->second);
    }
    *image = FinishImage(&w);
    return true;
}

}  // namespace kelpo
