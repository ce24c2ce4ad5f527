// Percent conversion and selector items of the mixer (see mixer_levels.h).
#include "devices/mixer_levels.h"

#include <cmath>

namespace kelpo {

int64_t PercentOfRaw(uint32_t raw, uint32_t minimum, uint32_t maximum) {
    if (maximum <= minimum) return 0;
    // 64-bit arithmetic: a 32-bit range times 100 does not fit 32 bits.
    const int64_t offset = static_cast<int64_t>(raw) - static_cast<int64_t>(minimum);
    return offset * 100 / (static_cast<int64_t>(maximum) - static_cast<int64_t>(minimum));
}

uint32_t RawOfPercent(int64_t percent, uint32_t minimum, uint32_t maximum) {
    if (maximum <= minimum) return minimum;
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    // Rounded up, so that reading the value back with PercentOfRaw's
    // truncation gives the percent written (50 on 0..65535 is 32768, read
    // back as 50; 32767 would read as 49).
    const uint64_t range = static_cast<uint64_t>(maximum) - minimum;
    const uint64_t offset = (range * static_cast<uint64_t>(percent) + 99) / 100;
    return static_cast<uint32_t>(minimum + offset);
}

bool PercentOfNumber(double number, int64_t* percent) {
    if (std::isnan(number)) return false;
    // Beyond these the percent is held to 0 or 100 anyway; the bounds keep
    // the conversion defined.
    if (number < -1000.0) number = -1000.0;
    if (number > 1000.0) number = 1000.0;
    *percent = static_cast<int64_t>(number);
    return true;
}

std::vector<bool> SelectItem(std::vector<bool> items, size_t index, bool on, bool multiplexer) {
    if (index >= items.size()) return items;
    if (multiplexer && on) items.assign(items.size(), false);
    items[index] = on;
    return items;
}

}  // namespace kelpo
