// The facts about time that dates ask the operating system for: the clock
// and the local time zone's bias. All calendar arithmetic is done by
// platform/calendar, so no year is ever handed to a C runtime time
// conversion (which fails before 1970 on Windows).
#pragma once

namespace kelpo {

// The current time in milliseconds since 1970-01-01 00:00:00 UTC.
double SystemTimeMs();

// Minutes to add to local time to get UTC, as the system reports them now:
// the zone's bias plus the daylight bias while daylight time is in effect
// (or the standard bias otherwise). Positive west of Greenwich.
int LocalTimeBiasMinutes();

// Milliseconds to add to local time to get UTC at the instant `utcMs`
// (milliseconds since 1970 UTC): the zone's bias on that date, daylight
// time included, as far as the system knows the zone's rules. A date the
// system does not count (Windows counts 1601 to 30827) takes the rules of
// the same date whole 400-year cycles away, when the calendar repeats; NaN,
// or an instant a 32-bit time_t cannot hold, gives the bias now.
double LocalTimeBiasMsAt(double utcMs);

// The UTC instant of a local time (milliseconds since 1970 counted on the
// local clock). A local time that occurs twice (when clocks go back) is
// the first of the two; one that never occurs (when clocks go forward) is
// read with the bias before the change, so it lands after the change. NaN
// when localMs is not finite.
double UtcOfLocalTime(double localMs);

}  // namespace kelpo
