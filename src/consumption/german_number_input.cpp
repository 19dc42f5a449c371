/*
 * Turns typed or imported number text into a double and refuses text that can be read in two ways.
 * parseGermanNumber trims the text and unifies the minus sign, rejects the ambiguous single point,
 * removes blank groups and then resolves commas and points, until a plain decimal is left for
 * readPlainDecimal. Each of the take functions rewrites the string just when the whole text fits
 * its pattern and otherwise leaves it unchanged. The ambiguity test has to run first, because the
 * later steps remove the separators that settle the meaning.
 */
#include "consumption/german_number_input.hpp"

#include "document/trim_text.hpp"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace vantero {
namespace {

using Byte = unsigned char;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Byte length of the white-space character starting at i, 0 when none.
// withNel: whether U+0085 counts.
std::size_t whitespaceAt(std::string_view s, std::size_t i, bool withNel = true) {
    const std::size_t n = s.size();
    const Byte b0 = static_cast<Byte>(s[i]);
    if ((b0 >= 0x09 && b0 <= 0x0D) || b0 == 0x20) return 1;
    if (b0 == 0xC2 && i + 1 < n) {
        const Byte b1 = static_cast<Byte>(s[i + 1]);
        if (b1 == 0xA0 || (withNel && b1 == 0x85)) return 2;
        return 0;
    }
    // The remaining white-space characters take three bytes in UTF-8, so none fits when fewer are
    // left.
    if (i + 2 >= n) return 0;
    const Byte b1 = static_cast<Byte>(s[i + 1]);
    const Byte b2 = static_cast<Byte>(s[i + 2]);
    switch (b0) {
        case 0xE1:  // U+1680
            return (b1 == 0x9A && b2 == 0x80) ? 3 : 0;
        case 0xE2:
            if (b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF))
                return 3;  // U+2000–U+200A, U+2028, U+2029, U+202F
            return (b1 == 0x81 && b2 == 0x9F) ? 3 : 0;  // U+205F
        case 0xE3:  // U+3000
            return (b1 == 0x80 && b2 == 0x80) ? 3 : 0;
        case 0xEF:  // U+FEFF
            return (b1 == 0xBB && b2 == 0xBF) ? 3 : 0;
        default:
            return 0;
    }
}


// Length of a group separator (space, U+00A0, U+202F) at i, 0 when none.
std::size_t groupSeparatorAt(std::string_view s, std::size_t i) {
    const std::size_t n = s.size();
    // Narrower than whitespaceAt: a tab between digits is white space but no separator, so
    // takeBlankGroups finds no group and the text is refused.
    if (s[i] == ' ') return 1;
    if (i + 1 < n && static_cast<Byte>(s[i]) == 0xC2 && static_cast<Byte>(s[i + 1]) == 0xA0) return 2;
    if (i + 2 < n && static_cast<Byte>(s[i]) == 0xE2 && static_cast<Byte>(s[i + 1]) == 0x80 &&
        static_cast<Byte>(s[i + 2]) == 0xAF)
        return 3;
    return 0;
}

// Trimmed text with every U+2212 replaced by "-".
std::string normalized(std::string_view text) {
    // The replacement covers the whole text, so the minus of an exponent, as in 1e−5, works like a
    // leading one.
    const std::string_view t = trimWhitespace(text);
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (i + 2 < t.size() && static_cast<Byte>(t[i]) == 0xE2 && static_cast<Byte>(t[i + 1]) == 0x88 &&
            static_cast<Byte>(t[i + 2]) == 0x92) {
            out.push_back('-');
            // U+2212 takes three bytes; the loop's own increment steps over the third.
            i += 2;
        } else {
            out.push_back(t[i]);
        }
    }
    return out;
}

std::size_t skipSign(std::string_view s, std::size_t i) {
    return (i < s.size() && (s[i] == '+' || s[i] == '-')) ? i + 1 : i;
}

std::size_t countDigits(std::string_view s, std::size_t i) {
    std::size_t k = i;
    while (k < s.size() && isDigit(s[k])) ++k;
    return k - i;
}

bool ambiguous(std::string_view s) {
    std::size_t i = skipSign(s, 0);
    if (i >= s.size() || s[i] < '1' || s[i] > '9') return false;
    const std::size_t lead = countDigits(s, i);
    if (lead > 3) return false;
    i += lead;
    if (i >= s.size() || s[i] != '.') return false;
    ++i;
    return countDigits(s, i) == 3 && i + 3 == s.size();
}

// sign? d{1,3} (sep d{3})+ ([,.] d+)? ; removes the separators.
bool takeBlankGroups(std::string& s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = skipSign(s, 0);
    out.append(s, 0, i);
    const std::size_t lead = countDigits(s, i);
    if (lead < 1 || lead > 3) return false;
    out.append(s, i, lead);
    i += lead;
    int groups = 0;
    while (i < s.size()) {
        const std::size_t sep = groupSeparatorAt(s, i);
        if (sep == 0) break;
        // A group needs exactly three digits: "1 23" fails here and "1 2345" at the fourth digit
        // below.
        if (countDigits(s, i + sep) < 3) return false;
        const std::size_t start = i + sep;
        if (start + 3 < s.size() && isDigit(s[start + 3])) return false;
        out.append(s, start, 3);
        i = start + 3;
        ++groups;
    }
    // Reached without a group when the white space sits somewhere else, as in "12,5 3".
    if (groups == 0) return false;
    if (i < s.size()) {
        if (s[i] != ',' && s[i] != '.') return false;
        const std::size_t frac = countDigits(s, i + 1);
        // At least one decimal is required after blank groups, so "1 234," is refused, although
        // takeDecimalComma accepts "1234,". An exponent is refused too.
        if (frac == 0 || i + 1 + frac != s.size()) return false;
        out.append(s, i, s.size() - i);
    }
    s.swap(out);
    return true;
}

// After pos: one or more groups of "." and exactly three digits, up to end
// or to a character that is no ".". Returns the position after them, or npos.
std::size_t pointGroups(std::string_view s, std::size_t i) {
    int groups = 0;
    while (i < s.size() && s[i] == '.') {
        if (countDigits(s, i + 1) != 3) return std::string_view::npos;
        // Steps over the point and its three digits. The callers judge what follows:
        // takeDecimalComma expects a comma, takePointGroups the end of the text.
        i += 4;
        ++groups;
    }
    return groups > 0 ? i : std::string_view::npos;
}

// sign? (d+ | d{1,3}(.d{3})+) , d* ; then "." dropped and "," made ".".
bool takeDecimalComma(std::string& s) {
    const std::size_t start = skipSign(s, 0);
    const std::size_t lead = countDigits(s, start);
    if (lead == 0) return false;
    std::size_t i = start + lead;
    if (i < s.size() && s[i] == '.') {
        // Four or more leading digits rule out grouping, so 1234.567,8 is refused.
        if (lead > 3) return false;
        i = pointGroups(s, i);
        if (i == std::string_view::npos) return false;
    }
    if (i >= s.size() || s[i] != ',') return false;
    const std::size_t frac = countDigits(s, i + 1);
    // Only digits may follow the comma, which refuses 1,234,567 and any later point. Every point
    // dropped below is therefore a thousands separator: 1.234,56 becomes 1234.56.
    if (i + 1 + frac != s.size()) return false;
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '.') continue;
        out.push_back(c == ',' ? '.' : c);
    }
    s.swap(out);
    return true;
}

// sign? d{1,3} (.d{3})+ ; then every "." dropped.
bool takePointGroups(std::string& s) {
    const std::size_t start = skipSign(s, 0);
    const std::size_t lead = countDigits(s, start);
    if (lead < 1 || lead > 3) return false;
    // npos never equals a string size, so this one comparison refuses both a malformed group and
    // trailing text. 1.234.567 passes and becomes 1234567.
    if (pointGroups(s, start + lead) != s.size()) return false;
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c != '.') out.push_back(c);
    }
    s.swap(out);
    return true;
}

// sign? (d+ (. d*)? | . d+) ([eE] sign? d+)? and nothing else.
bool isPlainDecimal(std::string_view s) {
    // Needed before from_chars, which would also accept inf and nan. "5." and ".5" pass, a lone
    // point does not.
    std::size_t i = skipSign(s, 0);
    const std::size_t intDigits = countDigits(s, i);
    i += intDigits;
    std::size_t fracDigits = 0;
    if (i < s.size() && s[i] == '.') {
        fracDigits = countDigits(s, i + 1);
        i += 1 + fracDigits;
    }
    if (intDigits == 0 && fracDigits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        i = skipSign(s, i + 1);
        const std::size_t expDigits = countDigits(s, i);
        if (expDigits == 0) return false;
        i += expDigits;
    }
    return i == s.size();
}

// Decimal exponent of the leading significant digit of a plain decimal text
// (whose mantissa is not zero); used to tell overflow from underflow.
long long leadingExponent(std::string_view s) {
    std::size_t i = skipSign(s, 0);
    long long position = 0;  // exponent of the current digit relative to the point
    std::size_t intDigits = countDigits(s, i);
    long long lead = 0;
    bool found = false;
    for (std::size_t k = 0; k < intDigits; ++k) {
        if (!found && s[i + k] != '0') {
            // In 0120 the 1 is at index 1 of 4 digits, which gives 4 - 1 - 1 = 2, matching 1.2e2.
            lead = static_cast<long long>(intDigits - k) - 1;
            found = true;
        }
    }
    i += intDigits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        position = -1;
        while (i < s.size() && isDigit(s[i])) {
            if (!found && s[i] != '0') {
                // For 0.00012e-3 the lead is -4, and the exponent makes it -7.
                lead = position;
                found = true;
            }
            --position;
            ++i;
        }
    }
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
        while (i < s.size() && isDigit(s[i])) {
            // Growth stops once the value reaches 1000000000, so a long run of exponent digits
            // cannot overflow; the caller needs just the sign of the result.
            if (exponent < 1000000000LL) exponent = exponent * 10 + (s[i] - '0');
            ++i;
        }
        if (negative) exponent = -exponent;
    }
    return lead + exponent;
}

std::optional<double> readPlainDecimal(std::string_view s) {
    if (!isPlainDecimal(s)) return std::nullopt;
    const bool negative = !s.empty() && s[0] == '-';
    std::string_view body = s;
    // from_chars reads a leading minus but accepts no plus.
    if (!body.empty() && body[0] == '+') body.remove_prefix(1);
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    // from_chars reports 1e400 and 1e-400 with the same error; leadingExponent returns 400 for the
    // first, which gives no number, and -400 for the second, which gives zero.
    if (ec == std::errc::result_out_of_range) {
        // Too small to hold is zero; too large is no number.
        if (leadingExponent(s) > 0) return std::nullopt;
        return negative ? -0.0 : 0.0;
    }
    if (ec != std::errc() || ptr != body.data() + body.size()) return std::nullopt;
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace


bool isAmbiguousThousandsNumber(std::string_view text) { return ambiguous(normalized(text)); }

std::optional<double> parseGermanNumber(std::string_view text) {
    std::string s = normalized(text);
    if (s.empty() || ambiguous(s)) return std::nullopt;
    bool hasWhitespace = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (whitespaceAt(s, i, false) != 0) {
            hasWhitespace = true;
            break;
        }
    }
    // Turns "1 234.567" into 1234.567. Its point is then read as a decimal point, because the
    // blank has already marked the thousands.
    if (hasWhitespace && !takeBlankGroups(s)) return std::nullopt;
    bool hasComma = false;
    std::size_t points = 0;
    for (char c : s) {
        hasComma = hasComma || c == ',';
        points += c == '.' ? 1 : 0;
    }
    // A comma marks the decimals, so 1,234 is read as 1.234 and points before it can only group
    // thousands. Without a comma, two or more points must be groups, while a single one stays the
    // decimal point.
    if (hasComma) {
        if (!takeDecimalComma(s)) return std::nullopt;
    } else if (points > 1 && !takePointGroups(s)) {
        return std::nullopt;
    }
    return readPlainDecimal(s);
}

const char* germanNumberHint(std::string_view text) {
    return isAmbiguousThousandsNumber(text) ? kAmbiguousNumberHint : kNumberInputHint;
}

std::string numberFieldHint(std::string_view text) {
    const std::string s = normalized(text);
    if (!ambiguous(s)) return kNumberInputHint;
    // sign? d{1,3} "." d{3}: the point dropped, or made a comma without
    // the zeros that end the decimals.
    const std::size_t point = s.find('.');
    const std::string whole = s.substr(0, point);
    std::string decimals = s.substr(point + 1);
    while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
    const std::string thousands = whole + s.substr(point + 1);
    // 4.000 leaves no decimals, so the second suggestion is 4 without a comma. Both suggestions
    // are texts that parseGermanNumber accepts.
    const std::string fraction = decimals.empty() ? whole : whole + "," + decimals;
    return std::string(kAmbiguousNumberHint) + " Bitte " + thousands + " oder " + fraction + " eingeben.";
}

}  // namespace vantero
