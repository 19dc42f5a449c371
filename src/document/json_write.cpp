// Our JSON writer: the number and escape rules that stored fingerprints and
// files rely on. nlohmann's dump() writes other number forms and is not used.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "document/json.hpp"
#include "document/number_digits.hpp"

namespace vantero {

std::string numberText(double value) {
    if (!std::isfinite(value)) {
        throw std::domain_error("non-finite number cannot be written as JSON");
    }
    if (value == 0.0) {
        return std::signbit(value) ? "-0.0" : "0.0";
    }
    const DecimalDigits d = shortestDigits(value);
    const int n = static_cast<int>(d.digits.size());
    const int exp = d.pointPosition - 1;  // exponent of the first digit
    std::string out;
    out.reserve(static_cast<std::size_t>(n) + 8);
    if (d.negative) out += '-';
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e21 || magnitude < 1e-6) {
        out += d.digits[0];
        if (n > 1) {
            out += '.';
            out.append(d.digits, 1, std::string::npos);
        }
        out += 'e';
        out += exp >= 0 ? '+' : '-';
        out += std::to_string(std::abs(exp));
    } else if (d.pointPosition <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-d.pointPosition), '0');
        out += d.digits;
    } else if (d.pointPosition >= n) {
        out += d.digits;
        out.append(static_cast<std::size_t>(d.pointPosition - n), '0');
        out += ".0";
    } else {
        out.append(d.digits, 0, static_cast<std::size_t>(d.pointPosition));
        out += '.';
        out.append(d.digits, static_cast<std::size_t>(d.pointPosition), std::string::npos);
    }
    return out;
}

std::string numberText(const Json& number) {
    if (number.is_number_unsigned()) return std::to_string(number.get<std::uint64_t>());
    if (number.is_number_integer()) return std::to_string(number.get<std::int64_t>());
    if (number.is_number_float()) return numberText(number.get<double>());
    throw std::invalid_argument("numberText needs a number");
}

namespace {

void appendEscaped(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case 0x08: out += "\\b"; break;
            case 0x09: out += "\\t"; break;
            case 0x0A: out += "\\n"; break;
            case 0x0C: out += "\\f"; break;
            case 0x0D: out += "\\r"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xF];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

void appendScalar(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: out += "null"; break;
        case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
        case Json::value_t::string: appendEscaped(out, value.get_ref<const std::string&>()); break;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: out += numberText(value); break;
        case Json::value_t::binary: throw std::invalid_argument("binary values cannot be written as JSON");
        default: break;
    }
}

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
    const auto newline = [&out](int depth) {
        out += '\n';
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
    };
    if (value.is_object()) {
        if (value.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first) out += ',';
            first = false;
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

void appendJson(std::string& out, const Json& value) { appendPlain(out, value); }

void appendJsonText(std::string& out, std::string_view text) { appendEscaped(out, text); }

std::string writeJson(const Json& value) {
    std::string out;
    appendPlain(out, value);
    return out;
}

std::string writeJsonIndented(const Json& value) {
    std::string out;
    appendIndented(out, value, 0);
    return out;
}

}  // namespace vantero
