// Mixer control values as scripts see them: volumes in percent of the
// control's range, and which items of a recording selector are on.
// Portable, so that the arithmetic is tested natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelpo {

// The percent of a raw control value, (raw - minimum) * 100 / (maximum -
// minimum) with integer division; 0 for a control whose range is empty
// (maximum not above minimum), which no driver should report but one may.
int64_t PercentOfRaw(uint32_t raw, uint32_t minimum, uint32_t maximum);

// The raw value of a percent: minimum + (maximum - minimum) * percent / 100,
// rounded up so that PercentOfRaw gives the percent back on every range of
// at least 100 steps. The percent is held to 0 to 100 first, so the value
// always lies in the control's range (a driver given a value outside it
// refuses or wraps).
uint32_t RawOfPercent(int64_t percent, uint32_t minimum, uint32_t maximum);

// The percent a script's number stands for: truncated towards zero; false
// for NaN, which changes nothing.
bool PercentOfNumber(double number, int64_t* percent);

// The items of a selector after the script switched item `index` to `on`.
// On a multiplexer only one item may be on: switching one on switches the
// others off. An index outside the items changes nothing.
std::vector<bool> SelectItem(std::vector<bool> items, size_t index, bool on, bool multiplexer);

}  // namespace kelpo
