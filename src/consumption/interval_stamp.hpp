#pragma once
// The local interval start times of the consumption CSV files
// (JJJJ-MM-TTThh:mm): digits and a real calendar date and time, by our own
// calendar rules, so that no time zone of the machine takes part.
#include <string_view>

namespace vantero {

struct IntervalStamp {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

// The count digits of s from pos as a number; false on any other character.
bool readStampDigits(std::string_view s, std::size_t pos, std::size_t count, int& value);
bool isLeapYear(int year);
int daysInMonth(int year, int month);
// A date that exists, hour 0 … 23, minute 0 … 59.
bool isRealStamp(const IntervalStamp& stamp);

}  // namespace vantero
