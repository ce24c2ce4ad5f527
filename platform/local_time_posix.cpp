// Clock and time-zone bias from the C library; the zone follows TZ.
#include "platform/local_time.h"

#include <cmath>
#include <ctime>
#include <limits>

#include "platform/calendar.h"

namespace kelpo {

double SystemTimeMs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec / 1000000);
}

int LocalTimeBiasMinutes() {
    // Read TZ again: a process may change it after start.
    tzset();
    time_t now = time(nullptr);
    tm local{};
    if (localtime_r(&now, &local) == nullptr) return 0;
    return static_cast<int>(-local.tm_gmtoff / 60);
}

double LocalTimeBiasMsAt(double utcMs) {
    if (std::isnan(utcMs)) return LocalTimeBiasMinutes() * kMsPerMinute;
    const double seconds = std::floor(utcMs / 1000.0);
    // The C library knows every year of the time range with a 64-bit
    // time_t; beyond what time_t holds, the bias now stands in.
    const double least = static_cast<double>(std::numeric_limits<time_t>::min());
    const double most = static_cast<double>(std::numeric_limits<time_t>::max());
    if (!(seconds >= least && seconds < most)) return LocalTimeBiasMinutes() * kMsPerMinute;
    tzset();  // as above: TZ may have changed
    const time_t instant = static_cast<time_t>(seconds);
    tm local{};
    if (localtime_r(&instant, &local) == nullptr) return LocalTimeBiasMinutes() * kMsPerMinute;
    return -static_cast<double>(local.tm_gmtoff) * 1000.0;
}

}  // namespace kelpo
