/*
 * Pins how a timestamp with a zone becomes a count of microseconds, and which of two sentences a
 * refused value gets. Both tests walk a table and name the failing input in the message. The first
 * compares with instants given in UTC; the second catches the refusal through sentenceOf and
 * compares its text, which starts with the label passed in.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "catalog/zoned_timestamp.hpp"
#include "support/catalog_samples.hpp"

namespace vantero {
namespace {

using samples::instant;
using samples::sentenceOf;

// The offset is subtracted to reach UTC: 04:30 at -05:30 is 10:00, and 00:30 at +01:00 falls back
// to 23:30 of the day before. A fraction is cut after six digits, not rounded: .123456789 adds
// 123456, not 123457.
TEST(ZonedTimestamp, ReadsZonesAndFractions) {
    const struct {
        const char* text;
        std::int64_t micros;
    } cases[] = {
        {"2024-05-01T12:00:00+02:00", instant(2024, 5, 1, 10)},
        {"2024-05-01T10:00:00Z", instant(2024, 5, 1, 10)},
        {"2024-05-01T04:30:00-05:30", instant(2024, 5, 1, 10)},
        {"2024-05-01T00:30:00+01:00", instant(2024, 4, 30, 23, 30)},
        {"2024-05-01T10:00:00.5Z", instant(2024, 5, 1, 10) + 500000},
        {"2024-05-01T10:00:00.123456789Z", instant(2024, 5, 1, 10) + 123456},
        {"2024-02-29T23:59:59Z", instant(2024, 2, 29, 23, 59, 59)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseZonedTimestamp(Json(c.text), "Zeit"), c.micros) << c.text;
    }
}

// Wrong shape, hour 24, minute or second 60 and values that are no string share the time zone
// sentence. A well-formed text naming a day or month the calendar lacks gets the date sentence.
TEST(ZonedTimestamp, RefusesWhatIsNoZonedTimestamp) {
    const struct {
        Json value;
        const char* sentence;
    } cases[] = {
        {"2024-05-01T10:00:00", "Stand: Zeitstempel mit Zeitzone erforderlich."},
        {"2024-05-01T10:00Z", "Stand: Zeitstempel mit Zeitzone erforderlich."},
        {"2024-05-01 10:00:00Z", "Stand: Zeitstempel mit Zeitzone erforderlich."},
        {"2024-05-01t10:00:00Z", "Stand: Zeitstempel mit Zeitzone erforderlich."},
        {"2024-05-01T24:00:00Z", "Stand: Zeitstempel mit Zeitzone erforderlich."},
        {"2024-05-01T10:60:00Z", "Stand: Zeitstempel mit Zeitzone erforderlich."},
        {"2024-05-01T10:00:60Z", "Stand: Zeitstempel mit Zeitzone erforderlich."},
        {"2024-05-01T10:00:00.Z", "Stand: Zeitstempel mit Zeitzone erforderlich."},
        {"2024-05-01T10:00:00+24:00", "Stand: Zeitstempel mit Zeitzone erforderlich."},
        {"2024-05-01T10:00:00+0200", "Stand: Zeitstempel mit Zeitzone erforderlich."},
        {"2024-05-01T10:00:00Z ", "Stand: Zeitstempel mit Zeitzone erforderlich."},
        {"", "Stand: Zeitstempel mit Zeitzone erforderlich."},
        {Json(20240501), "Stand: Zeitstempel mit Zeitzone erforderlich."},
        {Json(), "Stand: Zeitstempel mit Zeitzone erforderlich."},
        {"2024-02-30T10:00:00Z", "Stand: gültiges Datum erforderlich."},
        {"2023-02-29T10:00:00Z", "Stand: gültiges Datum erforderlich."},
        {"2024-13-01T10:00:00Z", "Stand: gültiges Datum erforderlich."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sentenceOf([&] { parseZonedTimestamp(c.value, "Stand"); }), c.sentence)
            << (c.value.is_string() ? c.value.get<std::string>() : writeJson(c.value));
    }
}

}  // namespace
}  // namespace vantero
