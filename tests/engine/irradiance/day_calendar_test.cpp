/*
 * Checks the calendar that gives each day of a year its weekday, day type, season and
 * daylight-saving flag. A year has 365 records whatever its length, with 29 February left out,
 * while weekdays still follow the real calendar. Records count months from 0, whereas calendar
 * dates and the tests count from 1, so the lookup helper converts between them. Holidays are
 * derived from the date of Easter and show up in the records as the Sunday day type.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/irradiance/day_calendar.hpp"

namespace vantero {
namespace {

// Takes the month counted from 1 and compares it with the record's month counted from 0. Throws
// for a date that is not in the calendar, such as 29 February.
const DayRecord& dayOf(const std::vector<DayRecord>& days, int month, int day) {
    for (const DayRecord& d : days) {
        if (d.month == month - 1 && d.day == day) return d;
    }
    throw std::runtime_error("date not in calendar");
}

// Finds holidays indirectly, as days of type Sunday whose weekday is not Sunday (dow 0). A holiday
// that falls on a Sunday cannot be told apart this way and is missing from the result.
std::set<std::pair<int, int>> holidaysOnNonSundays(const std::vector<DayRecord>& days) {
    std::set<std::pair<int, int>> out;
    for (const DayRecord& d : days) {
        if (d.dayType == DayType::Sunday && d.dow != 0) out.insert({d.month + 1, d.day});
    }
    return out;
}

TEST(DayCalendar, EveryYearHas365DaysWithoutLeapDay) {
    // 2024 and 2000 are leap years, 2100 is not despite being divisible by 4. In all of them 1
    // March is day 31 + 28 + 1 = 60.
    for (int year : {2023, 2024, 2100, 2000}) {
        const std::vector<DayRecord> days = buildDayCalendar(year, false);
        ASSERT_EQ(days.size(), 365u);
        for (std::size_t i = 0; i < days.size(); ++i) EXPECT_EQ(days[i].doy, static_cast<int>(i) + 1);
        EXPECT_EQ(dayOf(days, 3, 1).doy, 60);
    }
    // 2024: 28 February a Wednesday, the next record 1 March a Friday.
    const std::vector<DayRecord> days = buildDayCalendar(2024, false);
    // Index 58 is the 59th day, 31 + 28. The weekday jumps from 3 to 5 at the next record because
    // the omitted Thursday still counts in the week.
    EXPECT_EQ(days[58].month, 1);
    EXPECT_EQ(days[58].day, 28);
    EXPECT_EQ(days[58].dow, 3);
    EXPECT_EQ(days[59].month, 2);
    EXPECT_EQ(days[59].day, 1);
    EXPECT_EQ(days[59].doy, 60);
    EXPECT_EQ(days[59].dow, 5);
}

TEST(DayCalendar, Holidays2025WithAndWithoutRegion) {
    // Easter 2025 is 20 April: Good Friday lies 2 days before it, Easter Monday 1 day after,
    // Ascension Day 39 and Whit Monday 50 days after. The other dates are fixed.
    const std::set<std::pair<int, int>> plain = {{1, 1}, {4, 18}, {4, 21}, {5, 1}, {5, 29},
                                                 {6, 9}, {10, 3}, {12, 25}, {12, 26}};
    EXPECT_EQ(holidaysOnNonSundays(buildDayCalendar(2025, false)), plain);
    std::set<std::pair<int, int>> region = plain;
    // Corpus Christi, 60 days after Easter, and All Saints' Day are added when the region flag is
    // set.
    region.insert({6, 19});
    region.insert({11, 1});
    EXPECT_EQ(holidaysOnNonSundays(buildDayCalendar(2025, true)), region);
}

TEST(DayCalendar, EasterByComputus) {
    struct Case {
        int year;
        CalendarDate easter;
    };
    // 25 April and 22 March are the latest and earliest dates Easter can take in the Gregorian
    // calendar, so the last two years cover both ends.
    const Case cases[] = {{2024, {3, 31}}, {2025, {4, 20}}, {2019, {4, 21}}, {2038, {4, 25}}, {2285, {3, 22}}};
    for (const Case& c : cases) EXPECT_EQ(easterSunday(c.year), c.easter) << c.year;
    // 2024: Good Friday 29 March, Whit Monday 20 May.
    const std::vector<CalendarDate> h = publicHolidays(2024, false);
    EXPECT_NE(std::find(h.begin(), h.end(), CalendarDate{3, 29}), h.end());
    EXPECT_NE(std::find(h.begin(), h.end(), CalendarDate{5, 20}), h.end());
    // Ascension Day, 39 days after 31 March.
    EXPECT_NE(std::find(h.begin(), h.end(), CalendarDate{5, 9}), h.end());
}

TEST(DayCalendar, DayTypesOfSpecialDates) {
    const std::vector<DayRecord> plain = buildDayCalendar(2025, false);
    const std::vector<DayRecord> region = buildDayCalendar(2025, true);
    EXPECT_EQ(dayOf(plain, 11, 1).dow, 6);
    EXPECT_EQ(dayOf(plain, 11, 1).dayType, DayType::Saturday);
    EXPECT_EQ(dayOf(region, 11, 1).dayType, DayType::Sunday);
    // 24 December 2025 is a Wednesday and still counts as a Saturday, as does New Year's Eve; the
    // day before Christmas Eve is an ordinary weekday.
    EXPECT_EQ(dayOf(plain, 12, 24).dow, 3);
    EXPECT_EQ(dayOf(plain, 12, 24).dayType, DayType::Saturday);
    EXPECT_EQ(dayOf(plain, 12, 31).dayType, DayType::Saturday);
    EXPECT_EQ(dayOf(plain, 12, 23).dayType, DayType::Weekday);
    const std::vector<DayRecord> y2023 = buildDayCalendar(2023, false);
    // Here Christmas Eve falls on a Sunday, and Sunday wins over the Saturday rule for that date.
    EXPECT_EQ(dayOf(y2023, 12, 24).dow, 0);
    EXPECT_EQ(dayOf(y2023, 12, 24).dayType, DayType::Sunday);
    EXPECT_EQ(dayOf(y2023, 12, 30).dayType, DayType::Saturday);
}

TEST(DayCalendar, DaylightSavingDates) {
    struct Case {
        int year;
        int marchStart;
        int octoberEnd;
    };
    // Last Sundays: 2024 31 March / 27 October; 2025 30 March / 26 October.
    for (const Case& c : {Case{2024, 31, 27}, Case{2025, 30, 26}}) {
        const std::vector<DayRecord> days = buildDayCalendar(c.year, false);
        // The flag holds for whole days: the switch day in March already has it, the one in
        // October no longer does.
        EXPECT_FALSE(dayOf(days, 3, c.marchStart - 1).dst) << c.year;
        EXPECT_TRUE(dayOf(days, 3, c.marchStart).dst) << c.year;
        EXPECT_EQ(dayOf(days, 3, c.marchStart).dow, 0);
        EXPECT_TRUE(dayOf(days, 10, c.octoberEnd - 1).dst) << c.year;
        EXPECT_FALSE(dayOf(days, 10, c.octoberEnd).dst) << c.year;
        EXPECT_EQ(dayOf(days, 10, c.octoberEnd).dow, 0);
        int count = 0;
        for (const DayRecord& d : days) count += d.dst ? 1 : 0;
        // Rest of March, April to September in full, then October up to the day before the switch.
        // For 2024 that is 1 + 183 + 26 = 210, for 2025 it is 2 + 183 + 25 = 210.
        const int expected = (31 - c.marchStart + 1) + 30 + 31 + 30 + 31 + 31 + 30 + (c.octoberEnd - 1);
        EXPECT_EQ(count, expected);
        EXPECT_FALSE(dayOf(days, 1, 15).dst);
        EXPECT_FALSE(dayOf(days, 11, 1).dst);
    }
}

TEST(DayCalendar, Seasons) {
    const std::vector<DayRecord> days = buildDayCalendar(2025, false);
    struct Case {
        int month;
        int day;
        Season season;
    };
    // The dates stand in pairs on both sides of each season change, so a boundary moved by one day
    // fails. Winter runs across the turn of the year.
    const Case cases[] = {{1, 1, Season::Winter},      {3, 20, Season::Winter},     {3, 21, Season::Transition},
                          {5, 14, Season::Transition}, {5, 15, Season::Summer},     {9, 14, Season::Summer},
                          {9, 15, Season::Transition}, {10, 31, Season::Transition}, {11, 1, Season::Winter},
                          {12, 31, Season::Winter}};
    for (const Case& c : cases) {
        EXPECT_EQ(dayOf(days, c.month, c.day).season, c.season) << c.month << "-" << c.day;
    }
}

TEST(DayCalendar, RecordAsJsonInKeyOrder) {
    const std::vector<DayRecord> days = buildDayCalendar(2025, false);
    EXPECT_EQ(writeJson(dayRecordJson(days[0])),
              R"({"month":0,"day":1,"doy":1,"dow":3,"dayType":"sunday","season":"winter","dst":false})");
    // The written month stays counted from 0, so July is 6. The day number is 181 days up to the
    // end of June plus 5.
    EXPECT_EQ(writeJson(dayRecordJson(dayOf(days, 7, 5))),
              R"({"month":6,"day":5,"doy":186,"dow":6,"dayType":"saturday","season":"summer","dst":true})");
}

}  // namespace
}  // namespace vantero
