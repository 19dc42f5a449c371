/*
 * Builds the day records of one year by joining weekday, holidays, season and summer time. The
 * movable holidays are offsets from easterSunday, and publicHolidays feeds the day type in
 * buildDayCalendar. Weekdays and holiday shifts run on real day counts that know leap years, while
 * the record list itself always skips 29 February.
 */
#include "engine/irradiance/day_calendar.hpp"

#include <algorithm>

#include "document/clock.hpp"

namespace vantero {

const int kCommonMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Integer computus: h locates the spring full moon, l the way to the following Sunday, and m
// corrects rare late cases. Each division must truncate, so the types have to stay integral.
CalendarDate easterSunday(int year) {
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    // For 2024, h = 4, l = 5 and m = 0 give x = 123, hence month 3 and day 30 + 1: 31 March.
    const int x = h + l - 7 * m + 114;
    return {x / 31, x % 31 + 1};
}

namespace {

// Goes through a serial day number so that month ends and leap days come out right: 31 March 2024
// plus 60 is 30 May. The year is dropped, so the shifted date must stay within it.
CalendarDate shiftedDate(int year, CalendarDate date, int days) {
    const std::int64_t serial =
        daysFromCivil(year, static_cast<unsigned>(date.month), static_cast<unsigned>(date.day)) + days;
    int y = 0;
    unsigned m = 0;
    unsigned d = 0;
    civilFromDays(serial, y, m, d);
    return {static_cast<int>(m), static_cast<int>(d)};
}

bool dateBefore(const CalendarDate& a, const CalendarDate& b) {
    return a.month != b.month ? a.month < b.month : a.day < b.day;
}

// Winter runs from 1 November to 20 March, summer from 15 May to 14 September; the limits count
// days without 29 February.
Season seasonOfDay(int doy) {
    if (doy <= 79 || doy >= 305) return Season::Winter;
    if (doy >= 135 && doy <= 257) return Season::Summer;
    return Season::Transition;
}

// Day of the month of the last Sunday of a 31-day month.
int lastSundayOf31DayMonth(int year, int month) { return 31 - isoWeekday(year, month, 31) % 7; }

}  // namespace

std::vector<CalendarDate> publicHolidays(int year, bool region) {
    std::vector<CalendarDate> dates = {{1, 1}, {5, 1}, {10, 3}, {12, 25}, {12, 26}};
    if (region) dates.push_back({11, 1});
    const CalendarDate easter = easterSunday(year);
    // Days from Easter Sunday: Good Friday, Easter Monday, Ascension and Whit Monday.
    std::vector<int> offsets = {-2, 1, 39, 50};
    if (region) offsets.push_back(60);
    for (int offset : offsets) dates.push_back(shiftedDate(year, easter, offset));
    // A date may stand twice, as when Ascension fell on 1 May in 2008; the lookup by date is not
    // affected.
    std::sort(dates.begin(), dates.end(), dateBefore);
    return dates;
}

int isoWeekday(int year, int month, int day) {
    const std::int64_t serial =
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // 1970-01-01 was a Thursday (ISO 4).
    const std::int64_t shifted = (serial + 3) % 7;
    // The C++ remainder is negative for earlier dates, hence the + 7: serial -4 gives -1, then 6,
    // then 7, a Sunday.
    return static_cast<int>(shifted < 0 ? shifted + 7 : shifted) + 1;
}

std::vector<DayRecord> buildDayCalendar(int year, bool region) {
    const std::vector<CalendarDate> holidays = publicHolidays(year, region);
    const int marchSwitch = lastSundayOf31DayMonth(year, 3);
    const int octoberSwitch = lastSundayOf31DayMonth(year, 10);

    std::vector<DayRecord> days;
    days.reserve(365);
    int doy = 0;
    for (int m = 0; m < 12; ++m) {
        for (int d = 1; d <= kCommonMonthLengths[m]; ++d) {
            DayRecord record;
            record.month = m;
            record.day = d;
            record.doy = ++doy;
            // Turns ISO Sunday 7 into 0. In a leap year the weekday jumps across the omitted day:
            // 28 February 2024 is a Wednesday and the next record, 1 March, a Friday.
            record.dow = isoWeekday(year, m + 1, d) % 7;
            const CalendarDate date{m + 1, d};
            const bool holiday = std::find(holidays.begin(), holidays.end(), date) != holidays.end();
            // Tested before Saturday, so a holiday falling on a Saturday counts as a Sunday.
            if (record.dow == 0 || holiday) {
                record.dayType = DayType::Sunday;
            } else if (record.dow == 6) {
                record.dayType = DayType::Saturday;
            } else {
                record.dayType = DayType::Weekday;
            }
            // Christmas Eve and New Year's Eve count as Saturdays only when they would be
            // weekdays; on a Sunday they stay Sunday. This must follow the assignment above.
            if (m == 11 && (d == 24 || d == 31) && record.dayType == DayType::Weekday) {
                record.dayType = DayType::Saturday;
            }
            record.season = seasonOfDay(record.doy);
            // The flag covers whole days: the March switch day is already summer time from
            // midnight, the October one already winter time. In 2024 it holds from 31 March to 26
            // October.
            if (m >= 3 && m <= 8) {
                record.dst = true;
            } else if (m == 2) {
                record.dst = d >= marchSwitch;
            } else if (m == 9) {
                record.dst = d < octoberSwitch;
            } else {
                record.dst = false;
            }
            days.push_back(record);
        }
    }
    return days;
}

const char* dayTypeText(DayType type) {
    switch (type) {
        case DayType::Weekday: return "weekday";
        case DayType::Saturday: return "saturday";
        case DayType::Sunday: return "sunday";
    }
    // Reached only by a value outside the enumerators.
    return "weekday";
}

const char* seasonText(Season season) {
    switch (season) {
        case Season::Winter: return "winter";
        case Season::Summer: return "summer";
        case Season::Transition: return "transition";
    }
    return "winter";
}

Json dayRecordJson(const DayRecord& record) {
    Json out = Json::object();
    out["month"] = record.month;
    out["day"] = record.day;
    out["doy"] = record.doy;
    out["dow"] = record.dow;
    out["dayType"] = dayTypeText(record.dayType);
    out["season"] = seasonText(record.season);
    out["dst"] = record.dst;
    return out;
}

}  // namespace vantero
