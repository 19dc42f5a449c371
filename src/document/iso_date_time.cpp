/*
 * Checks a date-time from left to right at fixed offsets: isIsoDate judges the first ten
 * characters, digitsAt reads each two-digit field, and what is left after the time must pass
 * isZone.
 */
#include "document/iso_date_time.hpp"

#include "document/json.hpp"

namespace vantero {
namespace {

// out is written only when all count characters are digits, so a failed read leaves it as it was.
bool digitsAt(std::string_view t, std::size_t pos, std::size_t count, int& out) {
    if (pos + count > t.size()) return false;
    int value = 0;
    for (std::size_t k = pos; k < pos + count; ++k) {
        if (t[k] < '0' || t[k] > '9') return false;
        value = value * 10 + (t[k] - '0');
    }
    out = value;
    return true;
}

bool isZone(std::string_view z) {
    if (z.empty() || z == "Z") return true;
    if (z[0] != '+' && z[0] != '-') return false;
    int h = 0, m = 0;
    if (z.size() == 6 && z[3] == ':') {
        if (!digitsAt(z, 1, 2, h) || !digitsAt(z, 4, 2, m)) return false;
    } else if (z.size() == 5) {
        if (!digitsAt(z, 1, 2, h) || !digitsAt(z, 3, 2, m)) return false;
    } else {
        return false;
    }
    return h <= 23 && m <= 59;
}

}  // namespace

bool isIsoDateTime(std::string_view t, bool dateOnlyAllowed) {
    if (t.size() < 10 || !isIsoDate(t.substr(0, 10))) return false;
    if (t.size() == 10) return dateOnlyAllowed;
    if (t[10] != 'T' && t[10] != ' ') return false;
    int h = 0, m = 0, s = 0;
    // The size test stands before t[13] because digitsAt has vouched only for characters 11 and
    // 12.
    if (!digitsAt(t, 11, 2, h) || t.size() < 16 || t[13] != ':' || !digitsAt(t, 14, 2, m)) return false;
    if (h > 23 || m > 59) return false;
    std::size_t pos = 16;
    if (pos < t.size() && t[pos] == ':') {
        if (!digitsAt(t, pos + 1, 2, s) || s > 59) return false;
        pos += 3;
        if (pos < t.size() && t[pos] == '.') {
            const std::size_t start = ++pos;
            while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') ++pos;
            // A point needs a digit after it: "12:30:05." ends here.
            if (pos == start) return false;
        }
    }
    // With nothing left the rest is empty, which isZone accepts as a missing zone.
    return isZone(t.substr(pos));
}

}  // namespace vantero
