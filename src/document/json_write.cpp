// Our JSON writer: the number and escape rules that stored fingerprints and
// files rely on. nlohmann's dump() writes other number forms and is not used.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "document/json.hpp"
#include "document/number_digits.hpp"

namespace vantero {

namespace {

// Writes the number rule into buf (at least 40 bytes); returns the length.
std::size_t formatReal(double value, char* buf) {
    // JSON has no form for infinity or NaN, and the digit steps below need a finite value.
    if (!std::isfinite(value)) {
        throw std::domain_error("non-finite number cannot be written as JSON");
    }
    // Zero is written apart, with its sign taken from signbit because -0.0 compares equal to 0.0.
    if (value == 0.0) {
        const char* z = std::signbit(value) ? "-0.0" : "0.0";
        const std::size_t n = std::signbit(value) ? 4 : 3;
        std::memcpy(buf, z, n);
        return n;
    }
    const double magnitude = std::fabs(value);
    char digits[24];
    int point = 0;  // value = 0.digits × 10^point
    // For 1234.5 the digits are 12345, n is 5 and point is 4. The sign is written separately.
    const int n = shortestDigitsInto(value, digits, point);
    // Exponent for the form with one digit before the point: 1.5 has point 1 and so exp 0.
    const int exp = point - 1;
    char* out = buf;
    if (value < 0) *out++ = '-';
    // Very large and very small values take the exponent form: 1e21 becomes "1e+21" and 0.00000015
    // becomes "1.5e-7". A single digit gets no decimal point.
    if (magnitude >= 1e21 || magnitude < 1e-6) {
        *out++ = digits[0];
        if (n > 1) {
            *out++ = '.';
            std::memcpy(out, digits + 1, static_cast<std::size_t>(n - 1));
            out += n - 1;
        }
        *out++ = 'e';
        *out++ = exp >= 0 ? '+' : '-';
        // A double's decimal exponent has at most three digits, so six places are enough.
        out = std::to_chars(out, out + 6, exp >= 0 ? exp : -exp).ptr;
    } else if (point <= 0) {
        *out++ = '0';
        *out++ = '.';
        // Zeros between the point and the first digit: 0.00012 has the digits 12 and point -3,
        // which gives "0." then "000" then "12".
        for (int k = 0; k < -point; ++k) *out++ = '0';
        std::memcpy(out, digits, static_cast<std::size_t>(n));
        out += n;
    } else if (point >= n) {
        std::memcpy(out, digits, static_cast<std::size_t>(n));
        out += n;
        // Fills up to the units place: 1200 has the digits 12 and point 4, so two zeros follow.
        // The ".0" after them makes the reader take the number as a real again, not as an integer.
        for (int k = n; k < point; ++k) *out++ = '0';
        *out++ = '.';
        *out++ = '0';
    } else {
        // The point falls among the digits: 12.5 has the digits 125 and point 2.
        std::memcpy(out, digits, static_cast<std::size_t>(point));
        out += point;
        *out++ = '.';
        std::memcpy(out, digits + point, static_cast<std::size_t>(n - point));
        out += n - point;
    }
    return static_cast<std::size_t>(out - buf);
}

void appendNumber(std::string& out, const Json& number) {
    char buf[48];
    std::size_t len = 0;
    if (number.is_number_float()) {
        len = formatReal(number.get<double>(), buf);
    } else if (number.is_number_unsigned()) {
        len = static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, number.get<std::uint64_t>()).ptr - buf);
    } else {
        len = static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, number.get<std::int64_t>()).ptr - buf);
    }
    out.append(buf, len);
}

}  // namespace

std::string numberText(double value) {
    char buf[48];
    return std::string(buf, formatReal(value, buf));
}

// Appends from the stack buffer, without the temporary string numberText would make.
void appendNumberText(std::string& out, double value) {
    char buf[48];
    out.append(buf, formatReal(value, buf));
}

std::string numberText(const Json& number) {
    if (!number.is_number()) throw std::invalid_argument("numberText needs a number");
    std::string out;
    appendNumber(out, number);
    return out;
}

namespace {

void appendEscaped(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t run = 0;  // start of the characters not yet copied
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Bytes from 0x80 up pass unchanged, so UTF-8 text is stored as it is and not as escapes.
        // The slash is not escaped either.
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text, run, i - run);
        // Continues behind the escaped character, which is written in its escaped form below. For
        // a"b the "a" is copied, then the escape, and "b" waits for the next copy.
        run = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case 0x08: out += "\\b"; break;
            case 0x09: out += "\\t"; break;
            case 0x0A: out += "\\n"; break;
            case 0x0C: out += "\\f"; break;
            case 0x0D: out += "\\r"; break;
            default:
                // Control characters without a short form, all below 0x20, so the first two hex
                // digits are 00: 0x1F ends in "1f".
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
        }
    }
    // Copies the rest, which is the whole text when nothing needed an escape.
    out.append(text, run, std::string_view::npos);
    out += '"';
}

void appendScalar(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: out += "null"; break;
        case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
        case Json::value_t::string: appendEscaped(out, value.get_ref<const std::string&>()); break;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: appendNumber(out, value); break;
        case Json::value_t::binary: throw std::invalid_argument("binary values cannot be written as JSON");
        default: break;
    }
}

// Compact form with no blanks. Entries are written in the order the object holds them, so two
// objects that jsonEquals calls equal can give different text.
void appendPlain(std::string& out, const Json& value) {
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first) out += ',';
            first = false;
            appendEscaped(out, key);
            out += ':';
            appendPlain(out, item);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ',';
            first = false;
            appendPlain(out, item);
        }
        out += ']';
    } else {
        appendScalar(out, value);
    }
}

void appendIndented(std::string& out, const Json& value, int level) {
    // Starts a line with two blanks per level. It runs before each item and before the closing
    // bracket, so no line ends in blanks.
    const auto newline = [&out](int depth) {
        out += '\n';
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
    };
    if (value.is_object()) {
        // Without this case the closing brace of an empty object would land on a line of its own.
        if (value.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first) out += ',';
            first = false;
            // Entries stand one level deeper than their braces: in {"a": [1]} the key is indented
            // by two blanks and the 1 by four.
            newline(level + 1);
            appendEscaped(out, key);
            out += ": ";
            appendIndented(out, item, level + 1);
        }
        newline(level);
        out += '}';
    } else if (value.is_array()) {
        if (value.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ',';
            first = false;
            newline(level + 1);
            appendIndented(out, item, level + 1);
        }
        newline(level);
        out += ']';
    } else {
        appendScalar(out, value);
    }
}

}  // namespace

// Adds to what out already holds. If a number is not finite or a value is binary, the exception
// leaves the part written so far in out.
void appendJson(std::string& out, const Json& value) { appendPlain(out, value); }

void appendJsonText(std::string& out, std::string_view text) { appendEscaped(out, text); }

std::string writeJson(const Json& value) {
    std::string out;
    appendPlain(out, value);
    return out;
}

std::string writeJsonIndented(const Json& value) {
    std::string out;
    // The text ends with the last bracket or scalar, without a line break.
    appendIndented(out, value, 0);
    return out;
}

}  // namespace vantero
