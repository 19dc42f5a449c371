#pragma once
// The 365 days of a calculated year (29 February left out) with the calendar
// facts the hourly models need.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

enum class DayType { Weekday, Saturday, Sunday };
enum class Season { Winter, Summer, Transition };

struct DayRecord {
    int month = 0;  // 0 January … 11 December
    int day = 1;    // day of the month
    int doy = 1;    // 1 … 365; 1 March is always 60
    int dow = 0;    // true weekday of the date: 0 Sunday … 6 Saturday
    DayType dayType = DayType::Weekday;
    Season season = Season::Winter;
    bool dst = false;  // clock time is UTC+2 on this day
};

struct CalendarDate {
    int month = 1;  // 1 … 12
    int day = 1;
    bool operator==(const CalendarDate&) const = default;
};

// Month lengths of a common year, January first.
extern const int kCommonMonthLengths[12];

// Easter Sunday of the Gregorian calendar.
CalendarDate easterSunday(int year);
// The public holidays of a year, in date order; the region flag adds
// 1 November and Corpus Christi.
std::vector<CalendarDate> publicHolidays(int year, bool region);
// ISO weekday of a proleptic Gregorian date: 1 Monday … 7 Sunday.
int isoWeekday(int year, int month, int day);

std::vector<DayRecord> buildDayCalendar(int year, bool region);

const char* dayTypeText(DayType type);
const char* seasonText(Season season);
// A day record as the JSON map the callers store: month, day, doy, dow,
// dayType, season, dst in this order.
Json dayRecordJson(const DayRecord& record);

}  // namespace vantero
