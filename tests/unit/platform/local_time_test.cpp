// The platform's clock and time zone: the bias now, the bias on any date
// (daylight time and dates before 1970 included), and local times to UTC,
// repeated and skipped hours included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/calendar.h"
#include "platform/local_time.h"

namespace kelpo {
namespace {

TEST(LocalTime, ClockIsNow) {
    double now = SystemTimeMs();
    double seconds = static_cast<double>(time(nullptr));
    EXPECT_NEAR(now / 1000.0, seconds, 2.0);
}

// Every local noon reads back through the bias of its instant, in whatever
// zone the test runs, from years no system counts to years far ahead.
TEST(LocalTime, LocalNoonsComeBack) {
    const double years[] = {-1000, 1, 1600, 1601, 1900, 1950, 1969, 1970, 2024, 2038, 3000, 30828};
    for (double year : years) {
        for (double month : {0.0, 6.0}) {
            const double local = ComposeTime(year, month, 15, 12, 0, 0, 0);
            const double utc = UtcOfLocalTime(local);
            EXPECT_EQ(utc - LocalTimeBiasMsAt(utc), local) << year << "-" << month + 1;
        }
    }
    EXPECT_TRUE(std::isnan(UtcOfLocalTime(NAN)));
}

#if !defined(_WIN32)
// Sets TZ for as long as it lives.
class ScopedZone {
public:
    explicit ScopedZone(const char* zone) {
        const char* saved = getenv("TZ");
        had_ = saved != nullptr;
        if (had_) previous_ = saved;
        setenv("TZ", zone, 1);
    }
    ~ScopedZone() {
        if (had_) {
            setenv("TZ", previous_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

private:
    bool had_ = false;
    std::string previous_;
};

// Zones without daylight time, so the bias does not depend on the date.
TEST(LocalTime, BiasFollowsTz) {
    const struct {
        const char* zone;
        int bias;
    } cases[] = {{"UTC", 0}, {"Asia/Tokyo", -540}, {"Asia/Kolkata", -330}, {"America/Bogota", 300}};
    for (const auto& c : cases) {
        ScopedZone zone(c.zone);
        EXPECT_EQ(LocalTimeBiasMinutes(), c.bias) << c.zone;
    }
}

TEST(LocalTime, BiasOnADateFollowsTheZonesRules) {
    const struct {
        const char* zone;
        double year, month, date;  // noon UTC
        int biasMinutes;
    } cases[] = {
        {"Europe/Berlin", 2024, 0, 15, -60},     {"Europe/Berlin", 2024, 6, 15, -120},
        {"America/New_York", 1950, 0, 15, 300},  {"America/New_York", 1950, 6, 15, 240},
        {"Australia/Sydney", 2024, 0, 15, -660}, {"Australia/Sydney", 2024, 6, 15, -600},
        {"Asia/Kolkata", 1960, 6, 15, -330},
    };
    for (const auto& c : cases) {
        ScopedZone zone(c.zone);
        const double utc = ComposeTime(c.year, c.month, c.date, 12, 0, 0, 0);
        EXPECT_EQ(LocalTimeBiasMsAt(utc), c.biasMinutes * kMsPerMinute)
            << c.zone << " " << c.year << "-" << c.month + 1;
    }
}

TEST(LocalTime, LocalTimesToUtc) {
    const struct {
        const char* what;
        const char* zone;
        double local[5];  // year, month, date, hours, minutes
        double utc[5];
    } cases[] = {
        {"winter", "Europe/Berlin", {2024, 0, 15, 12, 0}, {2024, 0, 15, 11, 0}},
        {"summer", "Europe/Berlin", {2024, 6, 15, 12, 0}, {2024, 6, 15, 10, 0}},
        {"summer before 1970", "America/New_York", {1950, 6, 1, 12, 0}, {1950, 6, 1, 16, 0}},
        // Clocks go forward at 02:00: 02:30 never occurs and reads as 03:30.
        {"a skipped hour", "Europe/Berlin", {2024, 2, 31, 2, 30}, {2024, 2, 31, 1, 30}},
        {"after the skip", "Europe/Berlin", {2024, 2, 31, 10, 0}, {2024, 2, 31, 8, 0}},
        // Clocks go back at 03:00: 02:30 occurs twice, the first counts.
        {"a repeated hour", "Europe/Berlin", {2024, 9, 27, 2, 30}, {2024, 9, 27, 0, 30}},
        {"after the repeat", "Europe/Berlin", {2024, 9, 27, 10, 0}, {2024, 9, 27, 9, 0}},
        {"south of the equator", "Australia/Sydney", {2024, 0, 15, 12, 0}, {2024, 0, 15, 1, 0}},
    };
    for (const auto& c : cases) {
        ScopedZone zone(c.zone);
        const double local = ComposeTime(c.local[0], c.local[1], c.local[2], c.local[3],
                                         c.local[4], 0, 0);
        const double utc = ComposeTime(c.utc[0], c.utc[1], c.utc[2], c.utc[3], c.utc[4], 0, 0);
        EXPECT_EQ(UtcOfLocalTime(local), utc) << c.what;
    }
}
#endif

}  // namespace
}  // namespace kelpo
