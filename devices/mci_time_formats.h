// The packed time positions of the media control interface: hours,
// minutes and seconds (HMS), minutes, seconds and frames (MSF), and track,
// minutes, seconds and frames (TMSF), one field a byte, the first field in
// the lowest byte. Portable, so that the packing is tested natively.
#pragma once

#include <cstdint>

namespace kelpo {

// The low byte of `first`, OR (second << 8), OR (third << 16): HMS and
// MSF. Only the first field is cut to a byte; the others are shifted as
// given, as scripts have always combined them.
int64_t PackThreeFields(int64_t first, int64_t second, int64_t third);
// The same with a fourth field in byte 3: TMSF.
int64_t PackFourFields(int64_t track, int64_t minutes, int64_t seconds, int64_t frames);

// Byte `index` (0 to 3) of a packed position.
int64_t PackedField(int64_t packed, int index);

}  // namespace kelpo
