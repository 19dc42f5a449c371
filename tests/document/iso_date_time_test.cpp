/*
 * Checks which texts count as an ISO date with time, each one twice: strictly, and with the flag
 * that also lets a bare date through.
 */
#include <gtest/gtest.h>

#include "document/iso_date_time.hpp"

namespace vantero {
namespace {

TEST(IsoDateTime, AcceptsTheFormsThatToolsWrite) {
    struct Case {
        const char* text;
        bool dateTime;
        bool dateOrDateTime;
    };
    // The two answers differ only for the bare date. Seconds, fraction and zone may be missing,
    // but a fraction needs digits and each field its full width, so 9:00 and +1:00 fail. The
    // calendar counts too: 29 February passes in 2024 and fails in 2023.
    const Case cases[] = {
        {"2025-03-04T09:00:00.123Z", true, true},
        {"2025-03-04T09:00:00.123456Z", true, true},
        {"2025-03-04T09:00:00+01:00", true, true},
        {"2025-03-04T09:00:00-0130", true, true},
        {"2025-03-04T09:00", true, true},
        {"2025-03-04 09:00:00", true, true},
        {"2025-03-04T09:00:00.000", true, true},
        {"2024-02-29T23:59:59Z", true, true},
        {"2025-03-04", false, true},
        {"2023-02-29T00:00:00Z", false, false},
        {"2025-03-04T24:00:00Z", false, false},
        {"2025-03-04T09:60", false, false},
        {"2025-03-04T09:00:61Z", false, false},
        {"2025-03-04T09:00:00.Z", false, false},
        {"2025-03-04T09:00:00+1:00", false, false},
        {"2025-03-04T09:00:00ZZ", false, false},
        {"2025-03-04T9:00", false, false},
        {"gestern", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isIsoDateTime(c.text), c.dateTime) << c.text;
        EXPECT_EQ(isIsoDateTime(c.text, true), c.dateOrDateTime) << c.text;
    }
}

}  // namespace
}  // namespace vantero
