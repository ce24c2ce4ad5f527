// The symbolic movie assembler for the player's tests; see movie_assembler.h.
#include "tools/movie-writer/movie_assembler.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

#include "tools/movie-writer/block_font.h"

namespace kelpo::movies {

namespace {

// Keeps only the low eight bits of v, so 0x1FF is written as 0xFF.
void PutU8(std::vector<uint8_t>& out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }

// Little-endian, low byte first, and bits above 16 are dropped: 0x1234 is written as 34 12.
void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Two little-endian halves, low half first, so 0x12345678 is written as 78 56 34 12.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// Writes the text bytes followed by one zero byte, so an empty string becomes a single 0.
void PutText(std::vector<uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// Bit writer that fills each byte from its most significant bit down. used_ counts the bits
// already filled in the last byte, and any unfilled low bits of that byte stay zero, so Take
// always returns whole bytes.
class Bits {
public:
    // Writes the low `count` bits of value, highest first, and ignores the bits above them.
    // Example: Put(5, 3) on an empty writer pushes one byte and sets bits 1, 0, 1, giving 0xA0
    // with used_ = 3.
    void Put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            // A new byte is started only when the previous one is full, which happens when used_
            // has wrapped back to 0.
            if (used_ == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> used_);
            used_ = (used_ + 1) % 8;
        }
    }
    // The two's-complement cast makes the low `count` bits of a negative value form the field, so
    // count must be wide enough for the sign bit, as SignedBits computes.
    void PutSigned(int32_t value, int count) { Put(static_cast<uint32_t>(value), count); }
    // Resets the bit position so that the next Put starts a fresh byte.
    std::vector<uint8_t> Take() {
        used_ = 0;
        return std::move(bytes_);
    }

private:
    std::vector<uint8_t> bytes_;
    int used_ = 0;
};

// Smallest width of a two's-complement field that holds value. A negative value is measured
// through ~value (-v-1). Examples: 5 (101) needs 4 bits; -4 gives ~(-4) = 3 and needs 3 bits
// (100); 0 needs 1 bit.
int SignedBits(int32_t value) {
    uint32_t magnitude = static_cast<uint32_t>(value < 0 ? ~value : value);
    int bits = 1;
    while (magnitude) {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}

// Common field width for several signed values, which is the largest SignedBits among them and
// never less than 1.
int BitsFor(std::initializer_list<int32_t> values) {
    int bits = 1;
    for (int32_t v : values) bits = std::max(bits, SignedBits(v));
    return bits;
}

// Converts to 16.16 fixed point with rounding, so 1.5 becomes 98304 and -0.25 becomes -16384.
int32_t Fixed(double v) { return static_cast<int32_t>(std::lround(v * 65536)); }

// ---- Action text -------------------------------------------------------------

struct Opcode {
    // The mnemonic as written in action text, which Encode compares exactly, so case matters.
    const char* name;
    uint8_t code;
};

// Actions without operands.
const Opcode kSimpleActions[] = {
    {"end", 0x00},
    {"nextFrame", 0x04},
    {"prevFrame", 0x05},
    {"play", 0x06},
    {"stop", 0x07},
    {"toggleQuality", 0x08},
    {"stopSounds", 0x09},
    {"add", 0x0A},
    {"subtract", 0x0B},
    {"multiply", 0x0C},
    {"divide", 0x0D},
    {"equals", 0x0E},
    {"less", 0x0F},
    {"and", 0x10},
    {"or", 0x11},
    {"not", 0x12},
    {"stringEquals", 0x13},
    {"stringLength", 0x14},
    {"stringExtract", 0x15},
    {"pop", 0x17},
    {"toInteger", 0x18},
    {"getVariable", 0x1C},
    {"setVariable", 0x1D},
    {"setTarget2", 0x20},
    {"stringAdd", 0x21},
    {"getProperty", 0x22},
    {"setProperty", 0x23},
    {"cloneSprite", 0x24},
    {"removeSprite", 0x25},
    {"trace", 0x26},
    {"startDrag", 0x27},
    {"endDrag", 0x28},
    {"stringLess", 0x29},
    {"throw", 0x2A},
    {"castOp", 0x2B},
    {"implementsOp", 0x2C},
    {"randomNumber", 0x30},
    {"mbStringLength", 0x31},
    {"charToAscii", 0x32},
    {"asciiToChar", 0x33},
    {"getTime", 0x34},
    {"mbStringExtract", 0x35},
    {"mbCharToAscii", 0x36},
    {"mbAsciiToChar", 0x37},
    {"delete", 0x3A},
    {"delete2", 0x3B},
    {"defineLocal", 0x3C},
    {"callFunction", 0x3D},
    {"return", 0x3E},
    {"modulo", 0x3F},
    {"newObject", 0x40},
    {"defineLocal2", 0x41},
    {"initArray", 0x42},
    {"initObject", 0x43},
    {"typeOf", 0x44},
    {"targetPath", 0x45},
    {"enumerate", 0x46},
    {"add2", 0x47},
    {"less2", 0x48},
    {"equals2", 0x49},
    {"toNumber", 0x4A},
    {"toString", 0x4B},
    {"pushDuplicate", 0x4C},
    {"stackSwap", 0x4D},
    {"getMember", 0x4E},
    {"setMember", 0x4F},
    {"increment", 0x50},
    {"decrement", 0x51},
    {"callMethod", 0x52},
    {"newMethod", 0x53},
    {"instanceOf", 0x54},
    {"enumerate2", 0x55},
    {"bitAnd", 0x60},
    {"bitOr", 0x61},
    {"bitXor", 0x62},
    {"bitLShift", 0x63},
    {"bitRShift", 0x64},
    {"bitURShift", 0x65},
    {"strictEquals", 0x66},
    {"greater", 0x67},
    {"stringGreater", 0x68},
    {"extends", 0x69},
    {"call", 0x9E},
};

// Strips leading and trailing whitespace. A string made only of whitespace becomes empty.
std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// Splits on `separators` outside quotes.
std::vector<std::string> SplitOutsideQuotes(const std::string& text, const char* separators) {
    // The quote characters stay in each piece, and there is no escape, so only the same quote
    // character closes a quoted run. An unclosed quote swallows the rest of the text. Adjacent
    // separators give empty pieces, and even empty text yields one empty piece.
    std::vector<std::string> parts;
    std::string current;
    char quote = 0;
    for (char c : text) {
        if (quote) {
            current += c;
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
            current += c;
        } else if (std::strchr(separators, c)) {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(current);
    return parts;
}

// Needs at least two characters, with the same quote character at both ends, so a lone ' is not
// quoted.
bool IsQuoted(const std::string& s) {
    return s.size() >= 2 && (s[0] == '\'' || s[0] == '"') && s.back() == s[0];
}

std::string Unquote(const std::string& s) {
    if (!IsQuoted(s)) throw std::invalid_argument("expected a quoted string: " + s);
    return s.substr(1, s.size() - 2);
}

// Base 0 accepts "0x10" as 16 and reads a leading 0 as octal, so "010" is 8. Any trailing text is
// rejected here; text with no digits at all makes std::stol throw.
long Integer(const std::string& s) {
    size_t used = 0;
    long v = std::stol(s, &used, 0);
    if (used != s.size()) throw std::invalid_argument("expected an integer: " + s);
    return v;
}

// Writes one push value as a type byte followed by its data: quoted text is 0, null 2, undefined
// 3, true/false 5, "r:N" a register 4, "c:N" a constant index 8 or 9, "f:X" a float 1, and any
// other number 7 (integer) or 6 (double).
void PushOperand(std::vector<uint8_t>& out, const std::string& operand) {
    if (IsQuoted(operand)) {
        PutU8(out, 0);
        PutText(out, Unquote(operand));
    } else if (operand == "null") {
        PutU8(out, 2);
    } else if (operand == "undefined") {
        PutU8(out, 3);
    } else if (operand == "true" || operand == "false") {
        PutU8(out, 5);
        PutU8(out, operand == "true");
    } else if (operand.rfind("r:", 0) == 0) {
        PutU8(out, 4);
        PutU8(out, static_cast<uint32_t>(Integer(operand.substr(2))));
    } else if (operand.rfind("c:", 0) == 0) {
        long index = Integer(operand.substr(2));
        // Indexes below 256 take the one-byte form 8. Otherwise the form is 9 with two bytes, so
        // "c:300" is written as 09 2C 01.
        PutU8(out, index < 256 ? 8 : 9);
        if (index < 256)
            PutU8(out, static_cast<uint32_t>(index));
        else
            PutU16(out, static_cast<uint32_t>(index));
    } else if (operand.rfind("f:", 0) == 0) {
        // Single-precision bits, stored little-endian as one 32-bit word.
        float f = std::stof(operand.substr(2));
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        PutU8(out, 1);
        PutU32(out, bits);
    } else {
        size_t used = 0;
        double d = std::stod(operand, &used);
        if (used != operand.size()) throw std::invalid_argument("bad push operand: " + operand);
        // A whole number within int32 range and written without a dot becomes type 7. So "12" is
        // an integer, "12.0" is a double, and "1e3" (no dot, value 1000) is an integer.
        if (d == std::trunc(d) && std::fabs(d) < 2147483648.0 &&
            operand.find('.') == std::string::npos) {
            PutU8(out, 7);
            PutU32(out, static_cast<uint32_t>(static_cast<int32_t>(d)));
        } else {
            // The double is stored high 32-bit word first, each word little-endian. Example: 1.0
            // (0x3FF0000000000000) is written as 00 00 F0 3F 00 00 00 00.
            uint64_t bits;
            std::memcpy(&bits, &d, sizeof bits);
            PutU8(out, 6);
            PutU32(out, static_cast<uint32_t>(bits >> 32));
            PutU32(out, static_cast<uint32_t>(bits));
        }
    }
}

// offset and size are filled in by the sizing pass of AssembleActions before the final encode.
struct Instruction {
    std::string name;
    std::vector<std::string> operands;
    size_t offset = 0, size = 0;
};

// Bytes of one instruction; labels resolve against the end of the record.
std::vector<uint8_t> Encode(const Instruction& ins, const std::map<std::string, size_t>& labels,
                            bool sizing) {
    // While sizing, every label reads as 0 so that forward references need not exist yet. This
    // works because branch and length fields have a fixed width, so an instruction's size never
    // depends on label values.
    auto label = [&](const std::string& name) -> size_t {
        if (sizing) return 0;
        auto found = labels.find(name);
        if (found == labels.end()) throw std::invalid_argument("unknown label " + name);
        return found->second;
    };
    const std::string& n = ins.name;
    const auto& ops = ins.operands;
    // Each operand is one literal byte, with no code or length header.
    if (n == "raw") {
        std::vector<uint8_t> out;
        for (auto& o : ops) PutU8(out, static_cast<uint32_t>(Integer(o)));
        return out;
    }
    // Operand-free actions are a single byte, with no length field.
    for (const Opcode& simple : kSimpleActions)
        if (n == simple.name) return {simple.code};
    std::vector<uint8_t> body;
    uint8_t code = 0;
    // Branch distance is measured from the end of this instruction to the label and stored as
    // 16-bit two's complement. Example: an instruction at 10 with a 5-byte record and a label at
    // 30 gives 15; a label at 0 gives -15, stored as 0xFFF1.
    auto relative = [&](const std::string& target, size_t recordSize) {
        long offset = static_cast<long>(label(target)) - static_cast<long>(ins.offset + recordSize);
        return sizing ? 0u
                      : static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(offset)));
    };
    // All operands go into one record, so "push 1, 'a'" is a single instruction.
    if (n == "push") {
        code = 0x96;
        for (auto& o : ops) PushOperand(body, o);
    } else if (n == "gotoFrame") {
        code = 0x81;
        PutU16(body, static_cast<uint32_t>(Integer(ops.at(0))));
    } else if (n == "getURL") {
        code = 0x83;
        PutText(body, Unquote(ops.at(0)));
        // The second string is optional and defaults to empty, which still writes its zero
        // terminator.
        PutText(body, ops.size() > 1 ? Unquote(ops[1]) : "");
    } else if (n == "storeRegister") {
        code = 0x87;
        PutU8(body, static_cast<uint32_t>(Integer(ops.at(0))));
    } else if (n == "constantPool") {
        code = 0x88;
        // Count, then each string. The strings' positions are the indexes that "c:N" push operands
        // refer to.
        PutU16(body, static_cast<uint32_t>(ops.size()));
        for (auto& o : ops) PutText(body, Unquote(o));
    } else if (n == "waitForFrame") {
        code = 0x8A;
        PutU16(body, static_cast<uint32_t>(Integer(ops.at(0))));
        PutU8(body, static_cast<uint32_t>(Integer(ops.at(1))));
    } else if (n == "setTarget") {
        code = 0x8B;
        PutText(body, Unquote(ops.at(0)));
    } else if (n == "gotoLabel") {
        code = 0x8C;
        PutText(body, Unquote(ops.at(0)));
    } else if (n == "waitForFrame2") {
        code = 0x8D;
        PutU8(body, static_cast<uint32_t>(Integer(ops.at(0))));
    } else if (n == "with") {
        code = 0x94;
        // The 5-byte record is the code byte, the 16-bit length and the 16-bit offset.
        PutU16(body, relative(ops.at(0), 5));
    } else if (n == "jump" || n == "if") {
        code = n == "jump" ? 0x99 : 0x9D;
        PutU16(body, relative(ops.at(0), 5));
    } else if (n == "getURL2") {
        code = 0x9A;
        PutU8(body, static_cast<uint32_t>(Integer(ops.at(0))));
    } else if (n == "gotoFrame2") {
        code = 0x9F;
        uint32_t flags = static_cast<uint32_t>(Integer(ops.at(0)));
        // Giving a second operand sets flag bit 2 and appends that value as a 16-bit field.
        if (ops.size() > 1) flags |= 2;
        PutU8(body, flags);
        if (ops.size() > 1) PutU16(body, static_cast<uint32_t>(Integer(ops[1])));
    } else if (n == "defineFunction" || n == "defineFunction2") {
        // Operands: defineFunction takes name, end label, params. defineFunction2 takes name,
        // register count, flags, end label, params, where each param may be "reg:name".
        bool second = n == "defineFunction2";
        code = second ? 0x8E : 0x9B;
        // first is the index of the first parameter operand; the end label sits at first - 1.
        size_t first = second ? 4 : 2;
        if (ops.size() < first) throw std::invalid_argument(n + ": missing operands");
        PutText(body, Unquote(ops[0]));
        PutU16(body, static_cast<uint32_t>(ops.size() - first));
        if (second) {
            PutU8(body, static_cast<uint32_t>(Integer(ops[1])));
            PutU16(body, static_cast<uint32_t>(Integer(ops[2])));
        }
        for (size_t i = first; i < ops.size(); ++i) {
            std::string param = Unquote(ops[i]);
            if (second) {
                // "1:x" gives register 1 and name x. A param without a colon gets register 0 and
                // keeps its whole text.
                size_t colon = param.find(':');
                PutU8(body, colon == std::string::npos
                                ? 0
                                : static_cast<uint32_t>(Integer(param.substr(0, colon))));
                if (colon != std::string::npos) param = param.substr(colon + 1);
            }
            PutText(body, param);
        }
        // The record is the 3-byte header, the body so far and the 2-byte code-size field still to
        // come. The code size is the distance from the end of the record to the end label.
        // Example: a record at 0 that totals 20 bytes with the label at 50 gives 30.
        size_t recordSize = 3 + body.size() + 2;
        long bodyLength = sizing ? 0
                                 : static_cast<long>(label(ops[second ? 3 : 1])) -
                                       static_cast<long>(ins.offset + recordSize);
        PutU16(body, static_cast<uint32_t>(bodyLength));
    } else {
        throw std::invalid_argument("unknown action " + n);
    }
    // Operand-bearing actions are the code byte, a 16-bit body length, then the body.
    std::vector<uint8_t> out{code};
    PutU16(out, static_cast<uint32_t>(body.size()));
    Append(out, body);
    return out;
}

}  // namespace

// Two-pass assembler. Text is split on ';' and newlines outside quotes. Each line may begin with
// one or more "label:" prefixes, followed by a name and comma-separated operands. Pass one sizes
// every instruction to fix offsets, and pass two encodes with labels resolved. The result always
// ends with a 0x00 end action.
std::vector<uint8_t> AssembleActions(const std::string& text) {
    std::vector<Instruction> program;
    std::map<std::string, size_t> labels;
    // Labels are tied to instruction indexes, because byte offsets are unknown until the sizing
    // pass.
    std::vector<std::pair<std::string, size_t>> pendingLabels;  // label, instruction index
    for (std::string line : SplitOutsideQuotes(text, ";\n")) {
        line = Trim(line);
        while (!line.empty()) {
            size_t colon = line.find(':');
            size_t space = line.find_first_of(" \t'\"");
            // A colon counts as a label only if it comes before any space or quote, and the line
            // does not start with "r:". So "loop: jump loop" defines loop and then a jump, while
            // in "push r:1" the space comes first.
            if (colon != std::string::npos && (space == std::string::npos || colon < space) &&
                line.rfind("r:", 0) != 0) {
                pendingLabels.emplace_back(Trim(line.substr(0, colon)), program.size());
                line = Trim(line.substr(colon + 1));
                continue;
            }
            Instruction ins;
            size_t split = line.find_first_of(" \t");
            ins.name = line.substr(0, split);
            // Blank operands are dropped, so "push 1,,2," yields two operands.
            if (split != std::string::npos)
                for (auto& operand : SplitOutsideQuotes(line.substr(split + 1), ","))
                    if (!Trim(operand).empty()) ins.operands.push_back(Trim(operand));
            program.push_back(ins);
            break;
        }
    }
    size_t offset = 0;
    // Offsets accumulate, and each one is the byte position where that instruction will start.
    for (auto& ins : program) {
        ins.offset = offset;
        ins.size = Encode(ins, labels, true).size();
        offset += ins.size;
    }
    // A label after the last instruction (index == size) resolves to the total length, which is
    // where the closing 0x00 sits. A repeated label name takes the later definition, since
    // assignment follows source order.
    for (auto& [name, index] : pendingLabels)
        labels[name] = index < program.size() ? program[index].offset : offset;
    std::vector<uint8_t> out;
    for (auto& ins : program) Append(out, Encode(ins, labels, false));
    // The end-of-actions byte is included in the returned bytes.
    out.push_back(0x00);
    return out;
}

// Only the translation is set; every other field keeps TestMatrix's defaults.
TestMatrix Translate(int32_t x, int32_t y) {
    TestMatrix m;
    m.translateX = x;
    m.translateY = y;
    return m;
}

// Bit-packed matrix: an optional scale pair and an optional rotate pair, each a flag plus a 5-bit
// width and 16.16 values, then an always-present translate pair in plain units, padded to a whole
// byte. Example: translate (20, -3) needs 6 and 3 bits, so n = 6.
std::vector<uint8_t> EncodeMatrix(const TestMatrix& m) {
    Bits bits;
    bool scale = m.scaleX != 1 || m.scaleY != 1;
    bits.Put(scale, 1);
    if (scale) {
        int n = BitsFor({Fixed(m.scaleX), Fixed(m.scaleY)});
        bits.Put(static_cast<uint32_t>(n), 5);
        bits.PutSigned(Fixed(m.scaleX), n);
        bits.PutSigned(Fixed(m.scaleY), n);
    }
    bool rotate = m.rotate0 != 0 || m.rotate1 != 0;
    bits.Put(rotate, 1);
    if (rotate) {
        int n = BitsFor({Fixed(m.rotate0), Fixed(m.rotate1)});
        bits.Put(static_cast<uint32_t>(n), 5);
        bits.PutSigned(Fixed(m.rotate0), n);
        bits.PutSigned(Fixed(m.rotate1), n);
    }
    // When both translations are 0, the width is 0 and the two PutSigned calls write no bits.
    int n = (m.translateX || m.translateY) ? BitsFor({m.translateX, m.translateY}) : 0;
    bits.Put(static_cast<uint32_t>(n), 5);
    bits.PutSigned(m.translateX, n);
    bits.PutSigned(m.translateY, n);
    return bits.Take();
}

// Four edges that visit the corners in turn, the last ending back at (x0, y0) so the outline
// closes. Edge targets are absolute; PutOutline turns them into deltas.
ShapeDrawing RectangleShape(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t fill) {
    ShapeDrawing s;
    s.startX = x0;
    s.startY = y0;
    s.edges = {
        {false, 0, 0, x1, y0}, {false, 0, 0, x1, y1}, {false, 0, 0, x0, y1}, {false, 0, 0, x0, y0}};
    s.fill = fill;
    return s;
}

// Three edges, the last returning to the start point so the outline closes.
ShapeDrawing TriangleShape(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           uint32_t fill) {
    ShapeDrawing s;
    s.startX = x0;
    s.startY = y0;
    s.edges = {{false, 0, 0, x1, y1}, {false, 0, 0, x2, y2}, {false, 0, 0, x0, y0}};
    s.fill = fill;
    return s;
}

// ---- Timelines ------------------------------------------------------------------

TimelineBuilder& TimelineBuilder::Place(int depth, uint16_t character, const std::string& name) {
    Placement placement;
    placement.depth = depth;
    placement.character = character;
    placement.name = name;
    return Place(placement);
}

TimelineBuilder& TimelineBuilder::PlaceAt(int depth, uint16_t character, const TestMatrix& matrix,
                                          const std::string& name) {
    Placement placement;
    placement.depth = depth;
    placement.character = character;
    placement.hasMatrix = true;
    placement.matrix = matrix;
    placement.name = name;
    return Place(placement);
}

// Builds a placement tag. Each flag bit announces one optional field, and the fields follow in the
// same order as the bits. A character of 0 means no character field, an empty name means no name,
// and a clipDepth of 0 means no clip depth.
TimelineBuilder& TimelineBuilder::Place(const Placement& placement) {
    std::vector<uint8_t> body;
    uint8_t flags = (placement.move ? 0x01 : 0) | (placement.character ? 0x02 : 0) |
                    (placement.hasMatrix ? 0x04 : 0) | (placement.hasColor ? 0x08 : 0) |
                    (placement.hasRatio ? 0x10 : 0) | (placement.name.empty() ? 0 : 0x20) |
                    (placement.clipDepth ? 0x40 : 0) | (placement.clipActions.empty() ? 0 : 0x80);
    PutU8(body, flags);
    PutU16(body, static_cast<uint32_t>(placement.depth));
    if (placement.character) PutU16(body, placement.character);
    if (placement.hasMatrix) Append(body, EncodeMatrix(placement.matrix));
    if (placement.hasColor) {
        Bits bits;  // CXFORMWITHALPHA: both terms, 15-bit fields (the widest)
        // The 2 bits say both terms are present and the 4 bits give a width of 15. Every multiply
        // value, then every add value, follows as a 15-bit signed field.
        bits.Put(3, 2);
        bits.Put(15, 4);
        for (int16_t v : placement.colorMult) bits.PutSigned(v, 15);
        for (int16_t v : placement.colorAdd) bits.PutSigned(v, 15);
        Append(body, bits.Take());
    }
    if (placement.hasRatio) PutU16(body, placement.ratio);
    if (!placement.name.empty()) PutText(body, placement.name);
    if (placement.clipDepth) PutU16(body, placement.clipDepth);
    if (!placement.clipActions.empty()) {
        // Event masks are 32-bit when wideEvents is set; otherwise only their low 16 bits are
        // written.
        auto putEvents = [&](uint32_t events) {
            if (placement.wideEvents)
                PutU32(body, events);
            else
                PutU16(body, events & 0xFFFF);
        };
        // The union of every record's events is written ahead of the records.
        uint32_t all = 0;
        for (auto& record : placement.clipActions) all |= record.events;
        PutU16(body, 0);  // reserved
        putEvents(all);
        for (auto& record : placement.clipActions) {
            std::vector<uint8_t> code = AssembleActions(record.actions);
            // A record with event bit 0x20000 carries one extra key byte, which is counted in its
            // 32-bit length.
            bool keyPress = (record.events & 0x20000) != 0;
            putEvents(record.events);
            PutU32(body, static_cast<uint32_t>(code.size() + (keyPress ? 1 : 0)));
            if (keyPress) PutU8(body, record.key);
            Append(body, code);
        }
        // A zero event mask ends the list of clip-action records.
        putEvents(0);
    }
    return RawTag(26, body);
}

// Moves the object already at depth: the move flag is set, there is no character, and only the new
// matrix is sent.
TimelineBuilder& TimelineBuilder::Move(int depth, const TestMatrix& matrix) {
    Placement placement;
    placement.depth = depth;
    placement.move = true;
    placement.hasMatrix = true;
    placement.matrix = matrix;
    return Place(placement);
}

// Removal is by depth alone, so whatever object occupies that depth is removed.
TimelineBuilder& TimelineBuilder::Remove(int depth) {
    std::vector<uint8_t> body;
    PutU16(body, static_cast<uint32_t>(depth));
    return RawTag(28, body);
}

TimelineBuilder& TimelineBuilder::Label(const std::string& label) {
    Append(tags_, FrameLabelTag(label));
    return *this;
}

TimelineBuilder& TimelineBuilder::Actions(const std::string& text) {
    return ActionBytes(AssembleActions(text));
}

TimelineBuilder& TimelineBuilder::ActionBytes(const std::vector<uint8_t>& actions) {
    Append(tags_, DoActionTag(actions));
    return *this;
}

TimelineBuilder& TimelineBuilder::RawTag(uint16_t code, const std::vector<uint8_t>& body) {
    Append(tags_, EncodeTag(code, body));
    return *this;
}

// frames_ counts the frames shown; Sprite and Bytes report this count.
TimelineBuilder& TimelineBuilder::ShowFrame() {
    Append(tags_, ShowFrameTag());
    ++frames_;
    return *this;
}

// ---- Movies ---------------------------------------------------------------------

MovieBuilder::MovieBuilder(MovieHeader header) : header_(header) {}

// Written to dictionary_, which Tags emits before the timeline tags whatever the call order.
MovieBuilder& MovieBuilder::Background(uint32_t rgb) {
    Append(dictionary_, BackgroundColorTag(rgb));
    return *this;
}

namespace {

// c is 0xAARRGGBB, written as R, G, B, then A only when alpha is set.
void PutColor(std::vector<uint8_t>& body, uint32_t c, bool alpha) {
    PutU8(body, c >> 16 & 0xFF);
    PutU8(body, c >> 8 & 0xFF);
    PutU8(body, c & 0xFF);
    if (alpha) PutU8(body, c >> 24);
}

// Bounding box of the start point, every edge end point and every curve control point. Line width
// is not added.
void PutBounds(std::vector<uint8_t>& body, const ShapeDrawing& shape) {
    int32_t xMin = shape.startX, xMax = shape.startX, yMin = shape.startY, yMax = shape.startY;
    for (auto& e : shape.edges) {
        xMin = std::min({xMin, e.x, e.curve ? e.controlX : e.x});
        xMax = std::max({xMax, e.x, e.curve ? e.controlX : e.x});
        yMin = std::min({yMin, e.y, e.curve ? e.controlY : e.y});
        yMax = std::max({yMax, e.y, e.curve ? e.controlY : e.y});
    }
    Append(body, EncodeRect(xMin, xMax, yMin, yMax));
}

// Style change to the start (fill style 1 on the right when `fill`, line
// style 1 when `line`, with 1-bit style indexes), then the edges.
void PutOutline(Bits& bits, const ShapeDrawing& shape, bool fill, bool line) {
    // Writes a leading 0 (a non-edge record) and flags with 0x01 for move-to, plus 0x04 and 0x08
    // for the fill and line styles. Then the absolute start point follows, and a style index of 1
    // in one bit each, which matches the 1-bit index widths callers declare.
    int moveBits = BitsFor({shape.startX, shape.startY});
    bits.Put(0, 1);
    bits.Put(0x01 | (fill ? 0x04 : 0) | (line ? 0x08 : 0), 5);
    bits.Put(static_cast<uint32_t>(moveBits), 5);
    bits.PutSigned(shape.startX, moveBits);
    bits.PutSigned(shape.startY, moveBits);
    if (fill) bits.Put(1, 1);
    if (line) bits.Put(1, 1);
    int32_t x = shape.startX, y = shape.startY;
    for (auto& e : shape.edges) {
        bits.Put(1, 1);  // edge
        if (e.curve) {
            int32_t cdx = e.controlX - x, cdy = e.controlY - y, adx = e.x - e.controlX,
                    ady = e.y - e.controlY;
            // The width is stored as n - 2 in 4 bits, so n stays at 2 or more. Curves store two
            // deltas: from the pen to the control point, and from the control point to the end
            // point.
            int n = std::max(2, BitsFor({cdx, cdy, adx, ady}));
            bits.Put(0, 1);
            bits.Put(static_cast<uint32_t>(n - 2), 4);
            bits.PutSigned(cdx, n);
            bits.PutSigned(cdy, n);
            bits.PutSigned(adx, n);
            bits.PutSigned(ady, n);
        } else {
            // Deltas are taken from the current pen, which then moves to the edge's end point.
            int32_t dx = e.x - x, dy = e.y - y;
            int n = std::max(2, BitsFor({dx, dy}));
            bits.Put(1, 1);
            bits.Put(static_cast<uint32_t>(n - 2), 4);
            // The general-line flag means dx and dy are both written, even when one of them is 0.
            bits.Put(1, 1);  // general line
            bits.PutSigned(dx, n);
            bits.PutSigned(dy, n);
        }
        x = e.x;
        y = e.y;
    }
}

// Type byte, gradient matrix, then spread in the top two bits with the stop count in the low four.
// Each stop is a ratio and an RGBA colour. Type 0x13 adds the focal point in 8.8 fixed point, so
// 0.5 becomes 128.
void PutGradient(std::vector<uint8_t>& body, const ShapeGradient& g) {
    PutU8(body, g.type);
    Append(body, EncodeMatrix(g.matrix));
    PutU8(body, static_cast<uint32_t>(g.spread << 6 | (g.stops.size() & 0x0F)));
    for (auto& [ratio, argb] : g.stops) {
        PutU8(body, ratio);
        PutColor(body, argb, true);
    }
    if (g.type == 0x13) PutU16(body, static_cast<uint32_t>(std::lround(g.focal * 256)) & 0xFFFF);
}

}  // namespace

// Defines one shape with at most one fill style and one line style. Colours carry alpha when alpha
// is asked for, or for the shape4 form, or when a gradient is used. The tag code is 83 for shape4,
// 32 for alpha colours and 2 otherwise.
uint16_t MovieBuilder::Shape(const ShapeDrawing& shape) {
    uint16_t id = nextId_++;
    bool alpha = shape.alpha || shape.shape4 || !shape.gradient.empty();
    std::vector<uint8_t> body;
    PutU16(body, id);
    PutBounds(body, shape);
    if (shape.shape4) {
        // The same box serves as both shape bounds and edge bounds, followed by a zero flags byte.
        PutBounds(body, shape);  // edge bounds
        PutU8(body, 0);
    }
    PutU8(body, shape.filled ? 1 : 0);
    // Only one fill is written: a bitmap wins over a gradient, and a gradient wins over a solid
    // colour.
    if (shape.filled && shape.bitmap) {
        PutU8(body, shape.bitmapType);
        PutU16(body, shape.bitmap);
        Append(body, EncodeMatrix(shape.bitmapMatrix));
    } else if (shape.filled && !shape.gradient.empty()) {
        PutGradient(body, shape.gradient[0]);
    } else if (shape.filled) {
        PutU8(body, 0x00);
        PutColor(body, shape.fill, alpha);
    }
    PutU8(body, shape.lineWidth ? 1 : 0);
    if (shape.lineWidth) {
        PutU16(body, shape.lineWidth);
        const bool lineFill = shape.shape4 && !shape.lineGradient.empty();
        if (shape.shape4) {
            // Cap in the top two bits, join in the next two, and 8 when the line has a gradient
            // fill. Then comes the end-cap byte. Join 2 adds a 16-bit value of 3 << 8, which is
            // 3.0 in 8.8 fixed point.
            PutU8(body, static_cast<uint32_t>(shape.cap << 6 | shape.join << 4 | (lineFill ? 8 : 0)));
            PutU8(body, shape.cap);  // end cap
            if (shape.join == 2) PutU16(body, 3 << 8);
        }
        if (lineFill)
            PutGradient(body, shape.lineGradient[0]);
        else
            PutColor(body, shape.lineColor, alpha);
    }
    // Index widths of 1 bit each, matching the 1-bit style indexes that PutOutline writes.
    Bits bits;
    bits.Put(1, 4);  // fill index bits
    bits.Put(1, 4);  // line index bits
    PutOutline(bits, shape, shape.filled, shape.lineWidth != 0);
    // Six zero bits form a non-edge record with no flags, which ends the shape.
    bits.Put(0, 6);  // end of shape
    Append(body, bits.Take());
    Append(dictionary_, EncodeTag(shape.shape4 ? 83 : alpha ? 32 : 2, body));
    return id;
}

// Each ARGB pixel becomes the bytes alpha, R, G, B, compressed with zlib behind a format byte of 5
// and the width and height. Without alpha the first byte is 0. With alpha the colours are
// premultiplied and rounded down: 0x80FF0000 becomes 80 80 00 00, since 255*128/255 = 128.
uint16_t MovieBuilder::Bitmap(int width, int height, const std::vector<uint32_t>& argb,
                              bool alpha) {
    std::vector<uint8_t> pixels;
    for (uint32_t p : argb) {
        uint32_t a = alpha ? p >> 24 : 0xFF;
        // Lossless2 stores colours premultiplied by alpha.
        auto channel = [&](int shift) {
            return alpha ? ((p >> shift) & 0xFF) * a / 255 : (p >> shift) & 0xFF;
        };
        pixels.push_back(static_cast<uint8_t>(alpha ? a : 0));
        pixels.push_back(static_cast<uint8_t>(channel(16)));
        pixels.push_back(static_cast<uint8_t>(channel(8)));
        pixels.push_back(static_cast<uint8_t>(channel(0)));
    }
    // compressBound sizes the buffer for the worst case; compress then sets size to the real
    // length, which the resize keeps.
    uLongf size = compressBound(static_cast<uLong>(pixels.size()));
    std::vector<uint8_t> packed(size);
    compress(packed.data(), &size, pixels.data(), static_cast<uLong>(pixels.size()));
    packed.resize(size);
    std::vector<uint8_t> rest;
    PutU8(rest, 5);
    PutU16(rest, static_cast<uint32_t>(width));
    PutU16(rest, static_cast<uint32_t>(height));
    Append(rest, packed);
    return Definition(alpha ? 36 : 20, rest);
}

void MovieBuilder::DefinitionTag(uint16_t code, const std::vector<uint8_t>& body) {
    Append(dictionary_, EncodeTag(code, body));
}

// Assigns the next id, prefixes it to rest, and appends the tag to the dictionary; Bitmap,
// DeviceFont and EditText all build through this.
uint16_t MovieBuilder::Definition(uint16_t code, const std::vector<uint8_t>& rest) {
    uint16_t id = nextId_++;
    std::vector<uint8_t> body;
    PutU16(body, id);
    Append(body, rest);
    Append(dictionary_, EncodeTag(code, body));
    return id;
}

// Morph shape: bounds for both ends, then styles that pair each start colour or width with its end
// value (always with alpha), then the start edges. The end edges follow after these. Whether a
// fill or line exists is decided by start alone.
uint16_t MovieBuilder::MorphShape(const ShapeDrawing& start, const ShapeDrawing& end) {
    uint16_t id = nextId_++;
    std::vector<uint8_t> body;
    PutU16(body, id);
    PutBounds(body, start);
    PutBounds(body, end);
    std::vector<uint8_t> styles;
    PutU8(styles, start.filled ? 1 : 0);
    if (start.filled) {
        PutU8(styles, 0x00);
        PutColor(styles, start.fill, true);
        PutColor(styles, end.fill, true);
    }
    PutU8(styles, start.lineWidth ? 1 : 0);
    if (start.lineWidth) {
        PutU16(styles, start.lineWidth);
        PutU16(styles, end.lineWidth);
        PutColor(styles, start.lineColor, true);
        PutColor(styles, end.lineColor, true);
    }
    Bits bits;
    bits.Put(1, 4);
    bits.Put(1, 4);
    PutOutline(bits, start, start.filled, start.lineWidth != 0);
    bits.Put(0, 6);
    Append(styles, bits.Take());
    // The end edges: bit counts, a move to the start, the edges.
    bits.Put(0, 4);
    // The end outline has zero index widths and no style selection, so its only style change is
    // the move to end's start point.
    bits.Put(0, 4);
    PutOutline(bits, end, false, false);
    bits.Put(0, 6);
    std::vector<uint8_t> endEdges = bits.Take();
    // This 32-bit field holds the size of the styles plus the start edges, which is how far it is
    // from the field's end to the end edges.
    PutU32(body, static_cast<uint32_t>(styles.size()));
    Append(body, styles);
    Append(body, endEdges);
    Append(dictionary_, EncodeTag(46, body));
    return id;
}

namespace {

constexpr int32_t kBlockCell = 100;  // glyph units (1024 per em) per cell
// One cell more than the glyph's width, which leaves one empty cell between characters.
constexpr int32_t kBlockAdvance = (kBlockColumns + 1) * kBlockCell;

// Cells outside the grid, and every cell when rows is null, count as empty, so sides on the grid
// border are always open.
bool BlockFilled(const char* const* rows, int row, int column) {
    return rows && row >= 0 && row < kBlockRows && column >= 0 && column < kBlockColumns &&
           rows[row][column] == '#';
}

// The glyph's SHAPE: the boundary between filled and empty cells, each
// edge going clockwise (fill style 1 on its right).
std::vector<uint8_t> BlockGlyphShape(char c) {
    // Walks filled cells row by row. Each side whose neighbour is empty becomes one edge,
    // clockwise: top left to right, right side down, bottom right to left, left side up. y is
    // measured from the baseline row downward.
    const char* const* rows = BlockGlyph(c);
    Bits bits;
    bits.Put(1, 4);  // fill index bits
    bits.Put(0, 4);  // line index bits
    bool styled = false;
    // The INT32_MIN pen forces a move before the first edge.
    int32_t penX = INT32_MIN, penY = INT32_MIN;
    for (int r = 0; r < kBlockRows; ++r)
        for (int col = 0; col < kBlockColumns; ++col) {
            if (!BlockFilled(rows, r, col)) continue;
            int32_t x = col * kBlockCell, y = (r - kBlockBaselineRow) * kBlockCell;
            const int32_t d = kBlockCell;
            struct Side {
                bool open;
                int32_t x0, y0, x1, y1;
            } sides[4] = {{!BlockFilled(rows, r - 1, col), x, y, x + d, y},
                          {!BlockFilled(rows, r, col + 1), x + d, y, x + d, y + d},
                          {!BlockFilled(rows, r + 1, col), x + d, y + d, x, y + d},
                          {!BlockFilled(rows, r, col - 1), x, y + d, x, y}};
            for (const Side& side : sides) {
                if (!side.open) continue;
                // A move is written only when the side does not begin where the last one ended.
                // The first move also selects fill style 1 (flags 0x05 and a 1-bit index); later
                // moves are plain 0x01.
                if (side.x0 != penX || side.y0 != penY) {
                    int n = BitsFor({side.x0, side.y0});
                    bits.Put(0, 1);
                    bits.Put(styled ? 0x01 : 0x05, 5);
                    bits.Put(static_cast<uint32_t>(n), 5);
                    bits.PutSigned(side.x0, n);
                    bits.PutSigned(side.y0, n);
                    if (!styled) bits.Put(1, 1);
                    styled = true;
                }
                int32_t dx = side.x1 - side.x0, dy = side.y1 - side.y0;
                // A side is one cell long, so the deltas are ±100 or 0, which need 8 bits.
                int n = std::max(2, BitsFor({dx, dy}));
                bits.Put(1, 1);  // straight edge
                bits.Put(1, 1);
                bits.Put(static_cast<uint32_t>(n - 2), 4);
                bits.Put(1, 1);
                bits.PutSigned(dx, n);
                bits.PutSigned(dy, n);
                penX = side.x1;
                penY = side.y1;
            }
        }
    bits.Put(0, 6);
    return bits.Take();
}

}  // namespace

// Defines a font from block glyphs, one per character in order; the code table maps each glyph
// index back to its character. The offset table has one 32-bit entry per glyph plus one for the
// code table, measured from the start of the table, so the first glyph starts at 4N + 4 (16 for
// three glyphs). fonts_ keeps the characters so that Text can find glyph indexes.
uint16_t MovieBuilder::Font(const std::string& characters) {
    uint16_t id = nextId_++;
    std::vector<std::vector<uint8_t>> shapes;
    for (char c : characters) shapes.push_back(BlockGlyphShape(c));
    std::vector<uint8_t> body;
    PutU16(body, id);
    PutU8(body, 0x80 | 0x08);  // layout, 32-bit offsets
    PutU8(body, 0);            // language
    // Name length, then the name without a terminator.
    PutU8(body, 5);
    PutText(body, "Block");
    body.pop_back();  // the name is counted, not terminated
    PutU16(body, static_cast<uint32_t>(shapes.size()));
    uint32_t offset = static_cast<uint32_t>(4 * shapes.size() + 4);
    for (auto& shape : shapes) {
        PutU32(body, offset);
        offset += static_cast<uint32_t>(shape.size());
    }
    PutU32(body, offset);  // the code table
    for (auto& shape : shapes) Append(body, shape);
    for (char c : characters) PutU8(body, static_cast<uint8_t>(c));
    // Ascent covers the rows above the baseline row and descent covers the rest, in the same
    // 100-unit cells as the glyphs.
    PutU16(body, kBlockBaselineRow * kBlockCell);                 // ascent
    PutU16(body, (kBlockRows - kBlockBaselineRow) * kBlockCell);  // descent
    PutU16(body, 0);                                              // leading
    // Every glyph gets the same advance and the same bounds, which span the full grid.
    for (size_t i = 0; i < shapes.size(); ++i) PutU16(body, kBlockAdvance);
    for (size_t i = 0; i < shapes.size(); ++i)
        Append(body, EncodeRect(0, kBlockColumns * kBlockCell, -kBlockBaselineRow * kBlockCell,
                                (kBlockRows - kBlockBaselineRow) * kBlockCell));
    PutU16(body, 0);  // no kerning
    Append(dictionary_, EncodeTag(48, body));
    fonts_[id] = characters;
    return id;
}

// Only fonts made by Font work here, since fonts_.at throws for any other id. The advance is
// kBlockAdvance scaled from 1024 units per em to height and rounded. The bounds run from x to x +
// width and from y - height to y + height / 4.
uint16_t MovieBuilder::Text(uint16_t font, const std::string& text, int32_t x, int32_t y,
                            int32_t height, uint32_t argb) {
    const std::string& characters = fonts_.at(font);
    uint16_t id = nextId_++;
    int32_t advance = static_cast<int32_t>(std::lround(kBlockAdvance * height / 1024.0));
    std::vector<uint8_t> body;
    PutU16(body, id);
    int32_t width = advance * static_cast<int32_t>(text.size());
    Append(body, EncodeRect(x, x + width, y - height, y + height / 4));
    Append(body, EncodeMatrix(TestMatrix()));
    // Glyph indexes take a fixed 8 bits, and each advance is signed at the smallest width that
    // holds it.
    const int glyphBits = 8, advanceBits = BitsFor({advance});
    PutU8(body, glyphBits);
    PutU8(body, static_cast<uint32_t>(advanceBits));
    // Runs hold at most 255 glyphs because the count is one byte. Each run repeats font, colour,
    // position and height, so 300 characters become runs of 255 and 45, the second starting at x +
    // 255 * advance.
    for (size_t first = 0; first < text.size(); first += 255) {
        std::string run = text.substr(first, 255);
        PutU8(body, 0x80 | 0x08 | 0x04 | 0x02 | 0x01);  // font, colour, y, x
        PutU16(body, font);
        PutColor(body, argb, true);
        // x and y are cut to 16 bits, so negative positions are stored as two's complement.
        PutU16(body, static_cast<uint32_t>(x + advance * static_cast<int32_t>(first)) & 0xFFFF);
        PutU16(body, static_cast<uint32_t>(y) & 0xFFFF);
        PutU16(body, static_cast<uint32_t>(height));
        PutU8(body, static_cast<uint32_t>(run.size()));
        Bits bits;
        for (char c : run) {
            // find gives the first position of c, so a character listed twice in the font always
            // uses its first glyph.
            size_t index = characters.find(c);
            if (index == std::string::npos || index > 255)
                throw std::invalid_argument(std::string("no glyph for '") + c + "' in the font");
            bits.Put(static_cast<uint32_t>(index), glyphBits);
            bits.PutSigned(advance, advanceBits);
        }
        Append(body, bits.Take());
    }
    PutU8(body, 0);
    Append(dictionary_, EncodeTag(33, body));
    return id;
}

// Reuses the font tag with no glyphs and a counted, unterminated name. It is not recorded in
// fonts_, so Text rejects this id.
uint16_t MovieBuilder::DeviceFont(const std::string& name, bool bold, bool italic) {
    std::vector<uint8_t> rest;
    PutU8(rest, (italic ? 0x02 : 0) | (bold ? 0x01 : 0));
    PutU8(rest, 0);  // language
    PutU8(rest, static_cast<uint32_t>(name.size()));
    rest.insert(rest.end(), name.begin(), name.end());
    PutU16(rest, 0);  // no glyphs
    PutU16(rest, 0);  // the code table's offset
    return Definition(48, rest);
}

// A rectangle, then two flag bytes, then only the optional fields those flags announce, in flag
// order. A font of 0 means neither a font id nor a height is written.
uint16_t MovieBuilder::EditText(const EditTextField& f) {
    std::vector<uint8_t> rest = EncodeRect(f.xMin, f.xMax, f.yMin, f.yMax);
    PutU8(rest, (f.hasText ? 0x80 : 0) | (f.wordWrap ? 0x40 : 0) | (f.multiline ? 0x20 : 0) |
                    (f.password ? 0x10 : 0) | (f.readOnly ? 0x08 : 0) | (f.hasColor ? 0x04 : 0) |
                    (f.maxLength ? 0x02 : 0) | (f.font ? 0x01 : 0));
    PutU8(rest, (f.hasLayout ? 0x20 : 0) | (f.border ? 0x08 : 0) | (f.html ? 0x02 : 0) |
                    (f.useOutlines ? 0x01 : 0));
    if (f.font) {
        PutU16(rest, f.font);
        PutU16(rest, f.height);
    }
    if (f.hasColor) PutColor(rest, f.argb, true);
    if (f.maxLength) PutU16(rest, f.maxLength);
    if (f.hasLayout) {
        PutU8(rest, f.align);
        PutU16(rest, f.leftMargin);
        PutU16(rest, f.rightMargin);
        PutU16(rest, f.indent);
        // The cast keeps a negative leading as its 16-bit two's complement.
        PutU16(rest, static_cast<uint16_t>(f.leading));
    }
    // The variable name is always written; if empty, it is just its zero terminator.
    PutText(rest, f.variable);
    if (f.hasText) PutText(rest, f.text);
    return Definition(37, rest);
}

// An id of 0 takes the next free id. A nonzero id is used as given and nextId_ is left unchanged.
// The sprite's tags are copied now, so later changes to that builder do not appear in this sprite.
uint16_t MovieBuilder::Sprite(const TimelineBuilder& sprite, uint16_t id) {
    if (id == 0) id = nextId_++;
    std::vector<uint8_t> body;
    PutU16(body, id);
    PutU16(body, static_cast<uint32_t>(sprite.frames()));
    Append(body, sprite.tags());
    Append(body, EncodeTag(kTagEnd, {}));
    Append(dictionary_, EncodeTag(39, body));
    return id;
}

namespace {

// Each layer writes a states byte, where 0x10 means filters follow in the second form, then the
// character, depth and matrix. The second form also writes a 1-byte colour transform with no
// terms, then the raw filter bytes. A 0 byte ends the list.
void PutButtonRecords(std::vector<uint8_t>& body, const std::vector<ButtonLayer>& records,
                      bool second) {
    for (auto& r : records) {
        bool filtered = second && !r.filters.empty();
        PutU8(body, static_cast<uint8_t>(r.states | (filtered ? 0x10 : 0)));
        PutU16(body, r.character);
        PutU16(body, static_cast<uint32_t>(r.depth));
        Append(body, EncodeMatrix(r.matrix));
        if (second) PutU8(body, 0x00);  // colour transform without add or multiply terms
        if (filtered) Append(body, r.filters);
    }
    PutU8(body, 0);
}

}  // namespace

// Layers, then the release actions, which carry their own 0x00 terminator from AssembleActions.
uint16_t MovieBuilder::Button(const std::vector<ButtonLayer>& records,
                              const std::string& releaseActions) {
    uint16_t id = nextId_++;
    std::vector<uint8_t> body;
    PutU16(body, id);
    PutButtonRecords(body, records, false);
    Append(body, AssembleActions(releaseActions));
    Append(dictionary_, EncodeTag(7, body));
    return id;
}

// A menu byte, then a 16-bit offset patched in once the layers are written, then the condition
// records. Each record's 16-bit size points to the next record (4 + code size), and the last
// record uses 0.
uint16_t MovieBuilder::Button2(const std::vector<ButtonLayer>& records,
                               const std::vector<ButtonHandler>& actions) {
    uint16_t id = nextId_++;
    std::vector<uint8_t> body;
    PutU16(body, id);
    PutU8(body, 0);  // not a menu button
    size_t offsetField = body.size();
    PutU16(body, 0);
    PutButtonRecords(body, records, true);
    if (!actions.empty()) {
        // The offset counts from the offset field itself. Example: the field sits at 3, and 20
        // bytes of layers bring the body to 25 bytes, giving 22. With no actions it stays 0.
        size_t offset = body.size() - offsetField;
        body[offsetField] = static_cast<uint8_t>(offset);
        body[offsetField + 1] = static_cast<uint8_t>(offset >> 8);
    }
    for (size_t i = 0; i < actions.size(); ++i) {
        std::vector<uint8_t> code = AssembleActions(actions[i].actions);
        bool last = i + 1 == actions.size();
        PutU16(body, last ? 0 : static_cast<uint32_t>(4 + code.size()));
        PutU16(body, actions[i].conditions);
        Append(body, code);
    }
    Append(dictionary_, EncodeTag(34, body));
    return id;
}

// Two flag bits and a width of 15, then three multiply and three add fields, give 96 bits, exactly
// 12 bytes.
void MovieBuilder::ButtonCxform(uint16_t button, const int16_t mult[3], const int16_t add[3]) {
    std::vector<uint8_t> body;
    PutU16(body, button);
    Bits bits;  // CXFORM: both terms, 15-bit fields
    bits.Put(3, 2);
    bits.Put(15, 4);
    for (int i = 0; i < 3; ++i) bits.PutSigned(mult[i], 15);
    for (int i = 0; i < 3; ++i) bits.PutSigned(add[i], 15);
    Append(body, bits.Take());
    Append(dictionary_, EncodeTag(23, body));
}

// Exports a single entry: a count of 1, the character id, then the zero-terminated name.
void MovieBuilder::Export(uint16_t character, const std::string& name) {
    std::vector<uint8_t> body;
    PutU16(body, 1);
    PutU16(body, character);
    PutText(body, name);
    Append(dictionary_, EncodeTag(56, body));
}

// Works on a copy of the header, so repeated calls with different compression never change
// header_. The frame count is at least 1 even when ShowFrame was never called.
std::vector<uint8_t> MovieBuilder::Bytes(bool compressed) const {
    MovieHeader header = header_;
    header.compressed = compressed;
    header.frameCount = static_cast<uint16_t>(std::max(1, frames()));
    return WriteMovie(header, Tags());
}

// Dictionary definitions come first, followed by the builder's own timeline tags.
std::vector<uint8_t> MovieBuilder::Tags() const {
    std::vector<uint8_t> tags = dictionary_;
    Append(tags, this->tags());
    return tags;
}

}  // namespace kelpo::movies
