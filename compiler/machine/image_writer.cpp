// Image writer. The kind words of the header carry zero in their upper bits:
// readers ignore them, and identical programs then give identical images.
#include "compiler/machine/image_writer.h"

#include <cstring>

#include "compiler/machine/image.h"
#include "compiler/machine/opcodes.h"
#include "platform/ansi.h"

namespace kelpo {
namespace {

// Magic (4) plus four descriptors of 12 bytes (48) plus the terminator word (4); FinishImage
// always writes exactly four descriptors, so the code section starts here.
constexpr uint32_t kHeaderSize = 56;

void PutU8(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }
void PutU32BE(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void PutU32LE(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift <= 24; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Appends the byte count and the UTF-16LE bytes of narrow ANSI text.
void PutUtf16(std::vector<uint8_t>& out, std::string_view text) {
    if (text.empty()) {
        PutU32BE(out, 0);
        return;
    }
    std::vector<char16_t> units(text.size());
    size_t n = AnsiToUtf16(text.data(), text.size(), units.data(), units.size());
    PutU32BE(out, static_cast<uint32_t>(n * 2));
    for (size_t i = 0; i < n; ++i) {
        out.push_back(static_cast<uint8_t>(units[i] & 0xFF));
        out.push_back(static_cast<uint8_t>(units[i] >> 8));
    }
}

// Kind is folded into the starting value, so the same key bytes under two kinds hash apart; Shared
// also compares the kind, so equal hashes alone never merge entries.
uint64_t KeyHash(uint8_t kind, std::string_view key) {
    uint64_t h = 14695981039346656037ull ^ kind;  // FNV-1a
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Rebuilds every slot from `entries` at double size (256 first); the mask works because the size
// stays a power of two.
void GrowSlots(PoolKeyTable& table) {
    size_t size = table.slots.empty() ? 256 : table.slots.size() * 2;
    table.slots.assign(size, 0);
    size_t mask = size - 1;
    for (size_t e = 0; e < table.entries.size(); ++e) {
        size_t slot = table.entries[e].hash & mask;
        while (table.slots[slot] != 0) slot = (slot + 1) & mask;
        table.slots[slot] = static_cast<uint32_t>(e + 1);
    }
}

// Returns the index of an existing entry or reserves a new one.
bool Shared(ImageWriter* w, uint8_t kind, std::string_view key, uint32_t* index) {
    PoolKeyTable& table = w->shared;
    // Grows before the table would pass half full: with 256 slots the 129th entry gives 258 > 256
    // and moves to 512. A free slot then always exists, so the probe loop ends.
    if ((table.entries.size() + 1) * 2 > table.slots.size()) GrowSlots(table);
    uint64_t hash = KeyHash(kind, key);
    size_t mask = table.slots.size() - 1;
    size_t slot = hash & mask;
    for (; table.slots[slot] != 0; slot = (slot + 1) & mask) {
        const PoolKeyTable::Entry& e = table.entries[table.slots[slot] - 1];
        if (e.hash == hash && e.kind == kind && e.keyLength == key.size() &&
            table.keys.compare(e.keyStart, e.keyLength, key) == 0) {
            *index = e.index;
            return true;
        }
    }
    *index = w->poolCount++;
    table.entries.push_back({hash, static_cast<uint32_t>(table.keys.size()),
                             static_cast<uint32_t>(key.size()), *index, kind});
    table.keys.append(key);
    table.slots[slot] = static_cast<uint32_t>(table.entries.size());
    return false;
}

// The key of a number: its 8 bytes.
std::string_view BitsKey(const uint64_t& bits) {
    // The view points into the caller's `bits`; Shared copies it into `keys`, so it must not be
    // kept past the call.
    return std::string_view(reinterpret_cast<const char*>(&bits), sizeof bits);
}

}  // namespace

void BeginImage(ImageWriter* w, bool lineTable, const std::string& sourceName) {
    *w = ImageWriter{};
    // Four-byte placeholder for the unit count, overwritten big-endian once all units are known.
    PutU32BE(w->functions, 0);  // patched by FinishImage
    w->wantLines = lineTable;
    if (lineTable) {
        PutU8(w->lines, kLineSourceRecord);
        PutU32BE(w->lines, static_cast<uint32_t>(sourceName.size()));
        // The source name is stored as its raw bytes with a big-endian length, not converted to
        // UTF-16.
        w->lines.insert(w->lines.end(), sourceName.begin(), sourceName.end());
    }
}

uint32_t PoolName(ImageWriter* w, std::string_view name) {
    uint32_t index;
    if (Shared(w, kConstName, name, &index)) return index;
    PutU8(w->pool, kConstName);
    // Names are raw bytes ended by a zero byte, so a name containing a zero byte would be cut
    // short on reading.
    w->pool.insert(w->pool.end(), name.begin(), name.end());
    PutU8(w->pool, 0);
    return index;
}

uint32_t PoolString(ImageWriter* w, std::string_view text) {
    uint32_t index;
    if (Shared(w, kConstString, text, &index)) return index;
    PutU8(w->pool, kConstString);
    PutUtf16(w->pool, text);
    return index;
}

uint32_t PoolInteger(ImageWriter* w, int64_t value) {
    uint32_t index;
    uint64_t bits = static_cast<uint64_t>(value);
    // Keyed by the value's 64 bits, so equal integers share one entry; an integer and a float with
    // the same bits stay apart through their kinds.
    if (Shared(w, kConstInteger, BitsKey(bits), &index)) return index;
    PutU8(w->pool, kConstInteger);
    PutU32BE(w->pool, static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32));
    PutU32BE(w->pool, static_cast<uint32_t>(value));
    return index;
}

uint32_t PoolFloat(ImageWriter* w, double value) {
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    uint32_t index;
    if (Shared(w, kConstFloat, BitsKey(bits), &index)) return index;
    PutU8(w->pool, kConstFloat);
    // Bits of distinct values differ: 0.0 and -0.0 get separate entries, while NaNs with identical
    // bits share. These eight bytes go low byte first.
    for (int i = 0; i < 8; ++i) PutU8(w->pool, static_cast<uint8_t>(bits >> (8 * i)));
    return index;
}

uint32_t PoolRegExp(ImageWriter* w, std::string_view pattern, uint8_t flags) {
    // The key is the pattern followed by its flag letters: "a+" with flags 3 is keyed "a+gi".
    std::string key(pattern);
    if (flags & 1) key += 'g';
    if (flags & 2) key += 'i';
    if (flags & 4) key += 'm';
    uint32_t index;
    if (Shared(w, kConstRegExp, key, &index)) return index;
    PutU8(w->pool, kConstRegExp);
    PutU8(w->pool, flags);
    PutUtf16(w->pool, pattern);
    return index;
}

void BeginUnit(ImageWriter* w, std::string_view name) {
    w->functions.insert(w->functions.end(), name.begin(), name.end());
    PutU8(w->functions, 0);
    // The unit starts where the next instruction will be written, so BeginUnit must come before
    // the unit's first WriteInstruction.
    PutU32BE(w->functions, CodeOffset(w));
    w->functionCount++;
}

uint32_t CodeOffset(const ImageWriter* w) { return static_cast<uint32_t>(w->code.size()); }

void WriteInstruction(ImageWriter* w, int op, int64_t operand, uint32_t line) {
    const OpcodeInfo& info = OpcodeInfoOf(op);
    PutU8(w->code, static_cast<uint8_t>(op));
    uint32_t raw = static_cast<uint32_t>(operand);
    // The operand is cut to 32 bits and its low `width` bytes written high first: width 2 with
    // operand 0x1234 gives 12 34; width 0 writes nothing.
    for (int i = info.width - 1; i >= 0; --i) PutU8(w->code, static_cast<uint8_t>(raw >> (8 * i)));
    // A line record marks where the instruction ends, whenever the line
    // changes (the line before the first instruction counts as 0).
    if (w->wantLines && line != w->lastLine) {
        PutU8(w->lines, kLineRecord);
        // The offset recorded is the one just past this instruction.
        PutU32BE(w->lines, CodeOffset(w));
        PutU32BE(w->lines, line);
        w->lastLine = line;
    }
}

void PatchJump(ImageWriter* w, uint32_t end, uint32_t target) {
    // Unsigned subtraction wraps, which yields the signed displacement in two's complement: end
    // 100, target 40 gives 0xFFFFFFC4, that is -60. The jump's operand must be four bytes wide and
    // end at `end`.
    uint32_t d = target - end;
    for (int i = 0; i < 4; ++i) w->code[end - 4 + i] = static_cast<uint8_t>(d >> (8 * (3 - i)));
}

std::vector<uint8_t> FinishImage(ImageWriter* w) {
    for (int i = 0; i < 4; ++i)
        w->functions[i] = static_cast<uint8_t>(w->functionCount >> (8 * (3 - i)));
    // Without lines the line section is still described, with size zero at the end offset.
    uint32_t lineSize = w->wantLines ? static_cast<uint32_t>(w->lines.size()) : 0;
    uint32_t codeEnd = kHeaderSize + static_cast<uint32_t>(w->code.size());
    uint32_t poolEnd = codeEnd + static_cast<uint32_t>(w->pool.size());
    // Sections are laid out back to back after the header, so each one's offset is the previous
    // one's end.
    uint32_t tableEnd = poolEnd + static_cast<uint32_t>(w->functions.size());

    std::vector<uint8_t> image(kImageMagic, kImageMagic + 4);
    const uint32_t descriptors[4][3] = {
        {kCodeSection, kHeaderSize, static_cast<uint32_t>(w->code.size())},
        {kConstantSection, codeEnd, static_cast<uint32_t>(w->pool.size())},
        {kFunctionSection, poolEnd, static_cast<uint32_t>(w->functions.size())},
        {kLineSection, tableEnd, lineSize},
    };
    for (const auto& d : descriptors) {
        for (uint32_t word : d) PutU32LE(image, word);
    }
    // The terminator word that readers stop on.
    PutU32LE(image, 0xFFFFFFFFu);
    image.insert(image.end(), w->code.begin(), w->code.end());
    image.insert(image.end(), w->pool.begin(), w->pool.end());
    image.insert(image.end(), w->functions.begin(), w->functions.end());
    if (w->wantLines) image.insert(image.end(), w->lines.begin(), w->lines.end());
    return image;
}

}  // namespace kelpo
