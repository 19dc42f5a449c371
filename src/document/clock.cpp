/*
 * Supplies the time to the program and does the calendar arithmetic behind it without the C
 * library's time zone functions. Callers go through activeClock(), which picks an installed clock
 * or the system clock; the text and id helpers build on that reading. Calendar conversions run on
 * day counts from 1970, and floorDiv keeps them right for instants before that. The only shared
 * state is one atomic pointer, which ScopedClock swaps and restores.
 */
#include "document/clock.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>

namespace vantero {

std::int64_t SystemClock::nowMicros() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::int32_t SystemClock::localOffsetSeconds(std::int64_t micros) const { return germanOffsetSeconds(micros); }

namespace {

const SystemClock& systemClock() {
    static const SystemClock clock;
    return clock;
}

// Null means that no clock is installed and the system clock applies. The pointer is shared by all
// threads and owns nothing.
std::atomic<const Clock*> installedClock{nullptr};

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    // C++ division rounds towards zero, but a moment before 1970 belongs to the day below. For
    // floorDiv(-1, 86400) the quotient 0 is lowered to -1, the day 1969-12-31.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

bool readDigits(const std::string& t, std::size_t pos, std::size_t count, int& out) {
    // Checks the length before reading, so a successful call also proves that the text reaches to
    // pos + count. A sign or a blank is refused, unlike in the usual number parsers.
    if (pos + count > t.size()) return false;
    out = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        out = out * 10 + (t[i] - '0');
    }
    return true;
}

std::string dateText(std::int64_t days) {
    int y = 0;
    unsigned m = 0;
    unsigned d = 0;
    civilFromDays(days, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", y, m, d);
    return buf;
}

// Days since the epoch of the last Sunday of a month.
std::int64_t germanLastSundayOf(int year, unsigned month) {
    // The last day of the month is the day before the first of the next one. For March 2024 that
    // is day 19813, weekday (19813 + 4) % 7 = 0, so the 31st itself; for October it is day 20027,
    // weekday 4, which leads back to the 27th.
    const std::int64_t last = daysFromCivil(month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1) - 1;
    const std::int64_t weekday = ((last + 4) % 7 + 7) % 7;  // 1970-01-01 was a Thursday; 0 is Sunday
    return last - weekday;
}

}  // namespace

std::int32_t germanOffsetSeconds(std::int64_t micros) {
    constexpr std::int32_t kWinter = 3600;
    const std::int64_t seconds = floorDiv(micros, 1000000);
    int year = 0;
    unsigned month = 0, day = 0;
    civilFromDays(floorDiv(seconds, 86400), year, month, day);
    if (year < 1980) return kWinter;
    // In 1980 summer time began on 6 April, not on the last Sunday of March, so that year needs
    // its own start day.
    const std::int64_t startDay = year == 1980 ? daysFromCivil(1980, 4, 6) : germanLastSundayOf(year, 3);
    const std::int64_t endDay = germanLastSundayOf(year, year >= 1996 ? 10 : 9);
    const std::int64_t start = startDay * 86400 + 3600;
    const std::int64_t end = endDay * 86400 + 3600;
    // The interval is half open: the second at start already counts as summer, the second at end
    // is winter again. Both bounds are in UTC, so the hour that occurs twice on German clocks in
    // autumn stays unambiguous.
    return seconds >= start && seconds < end ? 2 * kWinter : kWinter;
}

const Clock& activeClock() {
    const Clock* c = installedClock.load();
    return c ? *c : systemClock();
}

// Keeps only the address, so the given clock must outlive this object. Nested scopes must end in
// reverse order, because each one restores the pointer it found.
ScopedClock::ScopedClock(const Clock& clock) : previous_(installedClock.exchange(&clock)) {}
ScopedClock::~ScopedClock() { installedClock.store(previous_); }

// Howard Hinnant's civil-date algorithms (public domain).
std::int64_t daysFromCivil(int year, unsigned month, unsigned day) {
    // The year is counted from March, which puts the leap day at its end. 1970-01-01 becomes year
    // 1969, month index 10, day 306 of that year; era 4 and day 135080 within it give 584388 +
    // 135080 - 719468 = 0.
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (static_cast<std::int64_t>(month) + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, int& year, unsigned& month, unsigned& day) {
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out of the day within the 400-year era before dividing by 365; without
    // that, days late in the era would land in the following year. The steps below undo
    // daysFromCivil, so the two must be changed together.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

bool parseIsoInstant(const std::string& t, std::int64_t& micros) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The order of these tests matters: the length test precedes the first indexed character, so
    // no index runs past the end.
    if (!readDigits(t, 0, 4, y) || t.size() < 19 || t[4] != '-' || !readDigits(t, 5, 2, mo) || t[7] != '-' ||
        !readDigits(t, 8, 2, d) || t[10] != 'T' || !readDigits(t, 11, 2, h) || t[13] != ':' ||
        !readDigits(t, 14, 2, mi) || t[16] != ':' || !readDigits(t, 17, 2, s)) {
        return false;
    }
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return false;
    std::size_t pos = 19;
    std::int64_t fraction = 0;
    if (pos < t.size() && t[pos] == '.') {
        ++pos;
        std::size_t digits = 0;
        while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') {
            // Digits beyond the sixth are read but dropped, and shorter fractions are filled up:
            // ".5" becomes 500000 microseconds and ".1234567" becomes 123456.
            if (digits < 6) fraction = fraction * 10 + (t[pos] - '0');
            ++digits;
            ++pos;
        }
        if (digits == 0) return false;
        for (std::size_t k = digits; k < 6; ++k) fraction *= 10;
    }
    std::int64_t offset = 0;
    if (pos < t.size() && t[pos] == 'Z') {
        ++pos;
    } else if (pos < t.size() && (t[pos] == '+' || t[pos] == '-')) {
        int oh = 0, om = 0;
        if (!readDigits(t, pos + 1, 2, oh) || pos + 3 >= t.size() || t[pos + 3] != ':' ||
            !readDigits(t, pos + 4, 2, om) || oh > 23 || om > 59) {
            return false;
        }
        offset = (oh * 60 + om) * 60;
        if (t[pos] == '-') offset = -offset;
        pos += 6;
    } else {
        return false;
    }
    if (pos != t.size()) return false;
    const std::int64_t days = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    // The offset is subtracted because local time east of Greenwich is ahead of UTC: 12:00 with
    // "+01:00" is 11:00 UTC. The output is written only on success.
    const std::int64_t seconds = days * 86400 + h * 3600 + mi * 60 + s - offset;
    micros = seconds * 1000000 + fraction;
    return true;
}

std::string formatUtcInstant(std::int64_t micros) {
    const std::int64_t seconds = floorDiv(micros, 1000000);
    // Milliseconds are cut, not rounded, so the text never runs ahead of the instant. Microsecond
    // -1 gives second -1 and 999 ms, that is 1969-12-31T23:59:59.999Z.
    const std::int64_t millis = floorDiv(micros - seconds * 1000000, 1000);
    const std::int64_t days = floorDiv(seconds, 86400);
    const std::int64_t rest = seconds - days * 86400;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%sT%02d:%02d:%02d.%03dZ", dateText(days).c_str(), static_cast<int>(rest / 3600),
                  static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60), static_cast<int>(millis));
    return buf;
}

std::string utcNowIso() { return formatUtcInstant(activeClock().nowMicros()); }

std::string localDateIso(std::int64_t micros) {
    // The offset is added before the split into days, so 23:30 UTC in winter already falls on the
    // next German date.
    const std::int64_t local = micros / 1000000 + activeClock().localOffsetSeconds(micros);
    return dateText(floorDiv(local, 86400));
}

std::string localTodayIso() { return localDateIso(activeClock().nowMicros()); }

std::string base36(std::uint64_t value) {
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    if (value == 0) return "0";
    std::string out;
    while (value > 0) {
        // Digits come out lowest first and are therefore put in front: 36 yields "0", then "10".
        out.insert(out.begin(), digits[value % 36]);
        value /= 36;
    }
    return out;
}

// The id follows the active clock, so under a FixedClock it repeats until that clock is moved.
std::string newShortId() { return base36(static_cast<std::uint64_t>(activeClock().nowMicros())); }

}  // namespace vantero
