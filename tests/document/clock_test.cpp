/*
 * Checks the time helpers against known instants: ids, ISO texts, day counts and the German offset
 * from UTC. FixedClock returns a set number of microseconds, and ScopedClock makes it the active
 * clock until the scope ends, so calls in between read the pinned time. The German offset is
 * tested without a pinned clock, first at the instants where it changes and then against the zone
 * data of the machine. ScopedZone sets the machine's zone for those comparisons.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "document/clock.hpp"
#include "support/scoped_zone.hpp"

using namespace vantero;

TEST(Clock, ShortIdIsMicrosecondsInBase36) {
    const FixedClock fixed(1'767'225'600'000'000LL);  // 2026-01-01T00:00:00Z
    const ScopedClock scope(fixed);
    // Ten digits: 36^9 goes 17 whole times into 1,767,225,600,000,000, and digit 17 is "h".
    EXPECT_EQ(newShortId(), "hefg8dts00");
    EXPECT_EQ(utcNowIso(), "2026-01-01T00:00:00.000Z");
    EXPECT_EQ(base36(0), "0");
    EXPECT_EQ(base36(35), "z");
}

TEST(Clock, LocalTodayFollowsOffset) {
    // 23:00 UTC plus 3600 seconds is exactly midnight, so the local date is already a day ahead of
    // the UTC date.
    const FixedClock lateEvening(1'767'222'000'000'000LL, 3600);  // 2025-12-31T23:00Z, CET
    const ScopedClock scope(lateEvening);
    EXPECT_EQ(localTodayIso(), "2026-01-01");
}

TEST(Clock, ScopedClockRestoresPrevious) {
    const FixedClock a(1000), b(2000);
    {
        const ScopedClock outer(a);
        {
            const ScopedClock inner(b);
            EXPECT_EQ(activeClock().nowMicros(), 2000);
        }
        EXPECT_EQ(activeClock().nowMicros(), 1000);
    }
    // With both scopes gone the real clock is active again; its count lies far above the pinned
    // 1000 and 2000.
    EXPECT_GT(activeClock().nowMicros(), 1'700'000'000'000'000LL);
}

TEST(Clock, IsoInstants) {
    std::int64_t m = 0;
    ASSERT_TRUE(parseIsoInstant("2026-01-01T01:00:00+01:00", m));
    EXPECT_EQ(m, 1'767'225'600'000'000LL);
    ASSERT_TRUE(parseIsoInstant("2026-01-01T00:00:00.5Z", m));
    EXPECT_EQ(m, 1'767'225'600'500'000LL);
    // One microsecond before 1970 rounds down to the earlier millisecond. Cutting towards zero
    // would give 1970-01-01T00:00:00.000Z.
    EXPECT_EQ(formatUtcInstant(-1), "1969-12-31T23:59:59.999Z");
    for (const char* bad : {"2026-01-01", "2026-01-01T00:00:00", "2026-01-01T24:00:00Z", "2026-01-01T00:00:00.Z",
                            "2026-01-01T00:00:00+1:00", "2026-01-01T00:00:00Zx"}) {
        EXPECT_FALSE(parseIsoInstant(bad, m)) << bad;
    }
}

TEST(Clock, CivilDaysRoundTrip) {
    EXPECT_EQ(daysFromCivil(1970, 1, 1), 0);
    // 10957 days lead to 2000-01-01, then 31 for January and 29 for February of a leap year.
    EXPECT_EQ(daysFromCivil(2000, 3, 1), 11017);
    // Covers about 2190 years on either side of 1970, negative day numbers included. The prime
    // step spreads the samples over months and days.
    for (std::int64_t d = -800000; d < 800000; d += 997) {
        int y = 0;
        unsigned mo = 0, da = 0;
        civilFromDays(d, y, mo, da);
        ASSERT_EQ(daysFromCivil(y, mo, da), d);
    }
}

TEST(Clock, GermanOffsetAtTheChanges) {
    const auto at = [](const char* iso) {
        std::int64_t micros = 0;
        EXPECT_TRUE(parseIsoInstant(iso, micros)) << iso;
        return germanOffsetSeconds(micros);
    };
    const struct Case {
        const char* name;
        const char* instant;
        std::int32_t offset;
    } cases[] = {
        {"winter", "2025-01-15T12:00:00Z", 3600},
        {"second before summer time", "2025-03-30T00:59:59Z", 3600},
        {"summer time begins", "2025-03-30T01:00:00Z", 7200},
        {"second before winter time", "2025-10-26T00:59:59Z", 7200},
        {"winter time again", "2025-10-26T01:00:00Z", 3600},
        {"summer until September before 1996", "1995-09-24T01:00:00Z", 3600},
        {"October summer from 1996", "1996-10-01T12:00:00Z", 7200},
        {"first summer time", "1980-04-06T01:00:00Z", 7200},
        {"no summer time before 1980", "1979-07-01T12:00:00Z", 3600},
        {"before 1970", "1969-07-01T12:00:00Z", 3600},
    };
    for (const Case& c : cases) EXPECT_EQ(at(c.instant), c.offset) << c.name;
}

// The zone data of the machine (set to Berlin) is the reference: every hour
// from 1980 to 2040, and the second before it.
TEST(Clock, GermanOffsetAgreesWithTheBerlinZoneData) {
    // Without the zone file localtime_r could fall back to UTC and report differences that are not
    // real.
    if (!std::filesystem::exists("/usr/share/zoneinfo/Europe/Berlin")) GTEST_SKIP() << "no zone data";
    const testing_support::ScopedZone berlin("Europe/Berlin");
    const std::int64_t from = daysFromCivil(1980, 1, 1) * 86400;
    const std::int64_t to = daysFromCivil(2040, 1, 1) * 86400;
    std::size_t wrong = 0;
    for (std::int64_t hour = from; hour < to; hour += 3600) {
        // The offset changes on a full UTC hour, so the hour and the second before it enclose each
        // change.
        for (const std::int64_t s : {hour - 1, hour}) {
            const std::time_t t = static_cast<std::time_t>(s);
            std::tm local{};
            localtime_r(&t, &local);
            // The counter rises only on a mismatch, because && stops early otherwise. The first
            // four are printed, the rest just counted.
            if (germanOffsetSeconds(s * 1000000) != local.tm_gmtoff && ++wrong < 5) {
                ADD_FAILURE() << formatUtcInstant(s * 1000000) << ": " << local.tm_gmtoff;
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
}

// "Today" and the offset the system clock gives are German whatever zone the
// machine is set to.
TEST(Clock, SystemClockReadsGermanTimeInEveryZone) {
    std::int64_t lateEvening = 0;
    // 22:47 UTC is 00:47 in German summer time, so a machine zone leaking into the result would
    // show as the wrong day.
    ASSERT_TRUE(parseIsoInstant("2025-07-14T22:47:00Z", lateEvening));
    for (const char* zone : testing_support::kMachineZones) {
        const testing_support::ScopedZone machine(zone);
        EXPECT_EQ(SystemClock().localOffsetSeconds(lateEvening), 7200) << zone;
        EXPECT_EQ(localDateIso(lateEvening), "2025-07-15") << zone;
    }
}
