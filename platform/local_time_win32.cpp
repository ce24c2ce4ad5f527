// Clock and time-zone bias from the Win32 time API.
#include "platform/local_time.h"

#include <windows.h>

#include <cmath>

#include "platform/calendar.h"

namespace kelpo {

namespace {

// 1601-01-01, where file times start, in milliseconds since 1970.
constexpr double kFileTimeStartMs = -11644473600000.0;
// 400 Gregorian years: the calendar, weekdays included, repeats after them.
constexpr double kCycleMs = 146097.0 * kMsPerDay;
// File times converted here: 72 cycles from 1601, short of 30828, where
// system times end.
constexpr double kFileTimeSpanMs = 72.0 * kCycleMs;

unsigned long long TicksOf(const FILETIME& ft) {
    return (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

}  // namespace

double SystemTimeMs() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    // 100-nanosecond ticks since 1601-01-01; 11644473600 s lie before 1970.
    const unsigned long long ticks = TicksOf(ft);
    const unsigned long long unixTicks = 116444736000000000ULL;
    if (ticks < unixTicks) return -static_cast<double>((unixTicks - ticks) / 10000);
    return static_cast<double>((ticks - unixTicks) / 10000);
}

int LocalTimeBiasMinutes() {
    TIME_ZONE_INFORMATION zone;
    switch (GetTimeZoneInformation(&zone)) {
        case TIME_ZONE_ID_STANDARD: return static_cast<int>(zone.Bias + zone.StandardBias);
        case TIME_ZONE_ID_DAYLIGHT: return static_cast<int>(zone.Bias + zone.DaylightBias);
        case TIME_ZONE_ID_UNKNOWN: return static_cast<int>(zone.Bias);
        default: return 0;
    }
}

double LocalTimeBiasMsAt(double utcMs) {
    const double now = LocalTimeBiasMinutes() * kMsPerMinute;
    if (!std::isfinite(utcMs)) return now;
    double sinceStart = std::floor(utcMs) - kFileTimeStartMs;
    if (!(sinceStart >= 0.0 && sinceStart < kFileTimeSpanMs)) {
        sinceStart = std::fmod(sinceStart, kCycleMs);
        if (sinceStart < 0.0) sinceStart += kCycleMs;
    }
    // Below 2^63 ticks: exact in an unsigned 64-bit integer.
    const unsigned long long utcTicks = static_cast<unsigned long long>(sinceStart) * 10000ULL;
    FILETIME utcFile;
    utcFile.dwLowDateTime = static_cast<DWORD>(utcTicks & 0xFFFFFFFFULL);
    utcFile.dwHighDateTime = static_cast<DWORD>(utcTicks >> 32);
    SYSTEMTIME utc, local;
    FILETIME localFile;
    if (!FileTimeToSystemTime(&utcFile, &utc) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) ||
        !SystemTimeToFileTime(&local, &localFile)) {
        return now;
    }
    const unsigned long long localTicks = TicksOf(localFile);
    // Biases are whole minutes, far below what a double holds exactly.
    const double difference = utcTicks >= localTicks
                                  ? static_cast<double>(utcTicks - localTicks)
                                  : -static_cast<double>(localTicks - utcTicks);
    return difference / 10000.0;
}

}  // namespace kelpo
