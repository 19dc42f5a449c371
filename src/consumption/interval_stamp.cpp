/*
 * Reads runs of digits as numbers and checks dates by the Gregorian leap-year rule and a month
 * table.
 */
#include "consumption/interval_stamp.hpp"

namespace vantero {

// The caller guarantees that pos + count does not pass the end of s.
bool readStampDigits(std::string_view s, std::size_t pos, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool isRealStamp(const IntervalStamp& s) {
    // The month test must come first: daysInMonth uses month - 1 as an index.
    return s.month >= 1 && s.month <= 12 && s.day >= 1 && s.day <= daysInMonth(s.year, s.month) && s.hour <= 23 &&
           s.minute <= 59;
}

}  // namespace vantero
