// Packing and unpacking MCI time positions (see mci_time_formats.h).
#include "devices/mci_time_formats.h"

namespace kelpo {

// The shifts happen on unsigned values: a negative or large field must not
// make the shift undefined; the result keeps the low 32 bits of what the
// fields give, as the device's 32-bit positions do.
namespace {
int64_t ToPosition(uint64_t bits) { return static_cast<int64_t>(bits & 0xFFFFFFFFu); }
}  // namespace

int64_t PackThreeFields(int64_t first, int64_t second, int64_t third) {
    const uint64_t bits = (static_cast<uint64_t>(first) & 0xFF) |
                          (static_cast<uint64_t>(second) << 8) |
                          (static_cast<uint64_t>(third) << 16);
    return ToPosition(bits);
}

int64_t PackFourFields(int64_t track, int64_t minutes, int64_t seconds, int64_t frames) {
    const uint64_t bits = static_cast<uint64_t>(PackThreeFields(track, minutes, seconds)) |
                          (static_cast<uint64_t>(frames) << 24);
    return ToPosition(bits);
}

int64_t PackedField(int64_t packed, int index) {
    if (index < 0 || index > 3) return 0;
    return static_cast<int64_t>((static_cast<uint64_t>(packed) >> (8 * index)) & 0xFF);
}

}  // namespace kelpo
