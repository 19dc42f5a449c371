#include <gtest/gtest.h>

#include "catalog/zoned_timestamp.hpp"
#include "document/clock.hpp"

using namespace vantero;

namespace {

std::string messageOf(const Json& value) {
    try {
        parseZonedTimestamp(value, "Updatezeit");
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}

std::int64_t utc(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    return (daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s) * 1000000LL;
}

}  // namespace

TEST(ZonedTimestamp, ReadsZonesAndFractions) {
    EXPECT_EQ(parseZonedTimestamp(Json("2024-05-01T12:00:00+02:00"), "x"), utc(2024, 5, 1, 10, 0, 0));
    EXPECT_EQ(parseZonedTimestamp(Json("2024-05-01T10:00:00Z"), "x"), utc(2024, 5, 1, 10, 0, 0));
    EXPECT_EQ(parseZonedTimestamp(Json("2024-05-01T00:30:00-01:30"), "x"), utc(2024, 5, 1, 2, 0, 0));
    EXPECT_EQ(parseZonedTimestamp(Json("2024-05-01T10:00:00.5Z"), "x"), utc(2024, 5, 1, 10, 0, 0) + 500000);
    EXPECT_EQ(parseZonedTimestamp(Json("2024-05-01T10:00:00.1234569Z"), "x"), utc(2024, 5, 1, 10, 0, 0) + 123456);
    EXPECT_EQ(parseZonedTimestamp(Json("2024-02-29T23:59:59+00:00"), "x"), utc(2024, 2, 29, 23, 59, 59));
}

TEST(ZonedTimestamp, RefusesWithTheLabelledSentence) {
    const std::string zone = "Updatezeit: Zeitstempel mit Zeitzone erforderlich.";
    const std::string date = "Updatezeit: gültiges Datum erforderlich.";
    const struct {
        Json value;
        std::string message;
    } cases[] = {
        {Json("2024-05-01T10:00:00"), zone},         {Json("2024-05-01T10:00Z"), zone},
        {Json("2024-05-01 10:00:00Z"), zone},        {Json("2024-05-01T24:00:00Z"), zone},
        {Json("2024-05-01T10:60:00Z"), zone},        {Json("2024-05-01T10:00:60Z"), zone},
        {Json("2024-05-01T10:00:00.Z"), zone},       {Json("2024-05-01T10:00:00+24:00"), zone},
        {Json("2024-05-01T10:00:00+0200"), zone},    {Json("2024-05-01T10:00:00z"), zone},
        {Json("2024-05-01T10:00:00Z "), zone},       {Json(20240501), zone},
        {Json(nullptr), zone},                       {Json("2024-02-30T10:00:00Z"), date},
        {Json("2023-02-29T10:00:00Z"), date},        {Json("2024-13-01T10:00:00Z"), date},
    };
    for (const auto& c : cases) EXPECT_EQ(messageOf(c.value), c.message) << writeJson(c.value);
}
