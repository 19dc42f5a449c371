#include <gtest/gtest.h>

#include "document/clock.hpp"

using namespace vantero;

TEST(Clock, ShortIdIsMicrosecondsInBase36) {
    const FixedClock fixed(1'767'225'600'000'000LL);  // 2026-01-01T00:00:00Z
    const ScopedClock scope(fixed);
    EXPECT_EQ(newShortId(), "hefg8dts00");
    EXPECT_EQ(utcNowIso(), "2026-01-01T00:00:00.000Z");
    EXPECT_EQ(base36(0), "0");
    EXPECT_EQ(base36(35), "z");
}

TEST(Clock, LocalTodayFollowsOffset) {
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
    EXPECT_GT(activeClock().nowMicros(), 1'700'000'000'000'000LL);
}

TEST(Clock, IsoInstants) {
    std::int64_t m = 0;
    ASSERT_TRUE(parseIsoInstant("2026-01-01T01:00:00+01:00", m));
    EXPECT_EQ(m, 1'767'225'600'000'000LL);
    ASSERT_TRUE(parseIsoInstant("2026-01-01T00:00:00.5Z", m));
    EXPECT_EQ(m, 1'767'225'600'500'000LL);
    EXPECT_EQ(formatUtcInstant(-1), "1969-12-31T23:59:59.999Z");
    for (const char* bad : {"2026-01-01", "2026-01-01T00:00:00", "2026-01-01T24:00:00Z", "2026-01-01T00:00:00.Z",
                            "2026-01-01T00:00:00+1:00", "2026-01-01T00:00:00Zx"}) {
        EXPECT_FALSE(parseIsoInstant(bad, m)) << bad;
    }
}

TEST(Clock, CivilDaysRoundTrip) {
    EXPECT_EQ(daysFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(daysFromCivil(2000, 3, 1), 11017);
    for (std::int64_t d = -800000; d < 800000; d += 997) {
        int y = 0;
        unsigned mo = 0, da = 0;
        civilFromDays(d, y, mo, da);
        ASSERT_EQ(daysFromCivil(y, mo, da), d);
    }
}
