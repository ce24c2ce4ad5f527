// Local time to UTC from the zone's bias at instants (see local_time.h).
#include <cmath>

#include "platform/calendar.h"
#include "platform/local_time.h"

namespace kelpo {

double UtcOfLocalTime(double localMs) {
    if (!std::isfinite(localMs)) return NAN;
    // A day earlier lies before any change of bias near the local time:
    // zones change their bias by less than a day and months apart.
    const double before = LocalTimeBiasMsAt(localMs - kMsPerDay);
    const double first = localMs + before;
    const double atFirst = LocalTimeBiasMsAt(first);
    if (atFirst == before) return first;
    // The bias changed within the last day: the local time is after the
    // change, or in the hour the change skipped.
    const double second = localMs + atFirst;
    return LocalTimeBiasMsAt(second) == atFirst ? second : first;
}

}  // namespace kelpo
