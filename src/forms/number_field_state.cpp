#include "forms/number_field_state.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "consumption/german_number_input.hpp"
#include "document/german_number.hpp"
#include "document/trim_text.hpp"

namespace vantero {

namespace {

bool isLoneSign(std::string_view text) {
    const std::string_view t = trimWhitespace(text);
    return t == "-" || t == "+" || t == "\u2212";
}

std::string decimalComma(std::string text) {
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

// Decimals that keep kFieldSignificantDigits digits of v.
int significantDecimals(double v) {
    if (v == 0.0) return 0;
    const int integerDigits = static_cast<int>(std::floor(std::log10(std::fabs(v)))) + 1;
    return std::clamp(kFieldSignificantDigits - integerDigits, 0, 30);
}

// A real as a person would type it: rounded, German, without grouping,
// with the keyboard's "-" (the survey keeps this text as its answer).
std::string typedNumberText(double v, std::optional<int> decimals) {
    std::string text = formatGermanNumberUpTo(v, decimals ? std::max(*decimals, 0) : significantDecimals(v));
    text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
    if (text.rfind(kGermanMinusSign, 0) == 0) text.replace(0, std::string_view(kGermanMinusSign).size(), "-");
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::string numberFieldLeftText(const std::string& editText, bool money) {
    // An optional sign ("-" or "−"), digits, and a decimal comma with digits.
    std::size_t at = 0;
    if (editText.compare(0, 1, "-") == 0) at = 1;
    else if (editText.compare(0, 3, "−") == 0) at = 3;
    const std::size_t wholeStart = at;
    while (at < editText.size() && isDigit(editText[at])) ++at;
    const std::size_t wholeEnd = at;
    if (wholeEnd == wholeStart) return editText;
    std::size_t decimals = 0;
    if (at < editText.size() && editText[at] == ',') {
        ++at;
        while (at < editText.size() && isDigit(editText[at])) ++at, ++decimals;
        if (decimals == 0) return editText;
    }
    if (at != editText.size()) return editText;
    const std::string whole = editText.substr(wholeStart, wholeEnd - wholeStart);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += '.';
        grouped += whole[i];
    }
    // Left, a negative figure reads with the minus sign every other text uses.
    std::string text = (wholeStart > 0 ? std::string(kGermanMinusSign) : std::string()) + grouped + editText.substr(wholeEnd);
    if (money && decimals == 1) text += '0';
    return text;
}

bool labelNamesYear(std::string_view label) {
    // "Erstes Jahr", "Letztes Jahr", "Baujahr", "Messjahr"; a label with a
    // unit ("Pacht im 1. Jahr (€)") names an amount.
    while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
    return endsWith(label, "Jahr") || endsWith(label, "jahr");
}

bool labelNamesMoney(std::string_view label) {
    while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
    return endsWith(label, "(€)");
}

std::string numberFieldDisplayText(const Json& value, bool numberMode, std::optional<int> decimals) {
    if (value.is_null()) return {};
    std::string text;
    if (value.is_number_float()) {
        const double v = value.get<double>();
        if (!std::isfinite(v)) return {};
        if (numberMode) return typedNumberText(v, decimals);
        if (v == std::trunc(v) && std::fabs(v) < 1.0e21) {
            text = numberText(Json(static_cast<double>(v)));
            // "35.0" → "35", "-0.0" → "0"
            if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
            if (text == "-0") text = "0";
        } else {
            text = numberText(v);
        }
    } else if (value.is_number()) {
        text = numberText(value);
    } else if (value.is_string()) {
        text = value.get<std::string>();
    } else {
        text = writeJson(value);
    }
    return numberMode ? decimalComma(std::move(text)) : text;
}

NumberFieldState::NumberFieldState(const Json& value, bool numberMode, std::optional<int> decimals,
                                   std::optional<DateKind> date)
    : value_(value), numberMode_(numberMode), decimals_(decimals), date_(date) {
    text_ = shownText(value);
}

std::string NumberFieldState::shownText(const Json& value) const {
    if (date_ && !numberMode_) return shownDateEntry(value, *date_);
    return numberFieldDisplayText(value, numberMode_, decimals_);
}

NumberFieldReport NumberFieldState::edit(const std::string& text) {
    text_ = text;
    pending_ = true;
    return report();
}

std::optional<NumberFieldReport> NumberFieldState::finish() {
    if (!pending_) return std::nullopt;
    pending_ = false;
    return report();
}

void NumberFieldState::leave() {
    if (!numberMode_ || pending_ || !parseMessage_.empty() || isBlankText(text_)) return;
    // Read as a stored figure reads ("9 000" → "9000", "1.50" → "1,5"),
    // whether or not the owner redraws the field after storing it; the
    // digits typed stay.
    if (const auto parsed = parseGermanNumber(text_)) text_ = numberFieldDisplayText(Json(*parsed), true);
}

NumberFieldReport NumberFieldState::report() {
    const std::string& text = text_;
    if (date_ && !numberMode_) {
        DateEntry entry = readDateEntry(text, *date_);
        // A date still being typed ("12.0") is refused once its edit ends:
        // a line that came with the first key would push down what follows.
        parseMessage_ = pending_ ? std::string() : entry.refusal;
        if (!entry.refusal.empty()) {
            if (!parseMessage_.empty() && !dateName_.empty()) parseMessage_ = dateName_ + ": " + parseMessage_;
            return {false, Json()};
        }
        return {true, Json(std::move(entry.iso))};
    }
    if (!numberMode_) {
        parseMessage_.clear();
        return {true, Json(text)};
    }
    if (isBlankText(text)) {
        parseMessage_.clear();
        return {true, Json()};
    }
    const auto parsed = parseGermanNumber(text);
    if (parsed) {
        parseMessage_.clear();
        return {true, Json(*parsed)};
    }
    // A lone sign is a number being typed ("−" before "90"): it is refused
    // only if the edit ends on it, so no line comes and goes under the hand.
    parseMessage_ = pending_ && isLoneSign(text) ? std::string() : numberFieldHint(text);
    return {false, Json()};
}

bool NumberFieldState::textStandsFor(const Json& value, const Json& emptyMeans) const {
    if (date_ && !numberMode_) {
        // The owner's answer to a typed date is the date in its stored form.
        const DateEntry entry = readDateEntry(text_, *date_);
        return entry.refusal.empty() && shownText(value) == shownDateEntry(Json(entry.iso), *date_);
    }
    if (!numberMode_) return value.is_string() && value.get_ref<const std::string&>() == text_;
    if (isBlankText(text_)) return jsonEquals(value, Json()) || jsonEquals(value, emptyMeans);
    const auto parsed = parseGermanNumber(text_);
    return parsed && value.is_number() && readNumber(value) == *parsed;
}

bool NumberFieldState::reconfigure(const Json& value, bool numberMode, const Json& emptyMeans,
                                   std::optional<int> decimals, std::optional<DateKind> date) {
    decimals_ = decimals;
    if (numberMode != numberMode_ || date != date_) {
        numberMode_ = numberMode;
        date_ = date;
        value_ = value;
        text_ = shownText(value);
        parseMessage_.clear();
        pending_ = false;
        return true;
    }
    const Json previous = std::exchange(value_, value);
    if (!parseMessage_.empty() && value.is_null()) return false;
    if (jsonEquals(previous, value)) return false;
    if (textStandsFor(value, emptyMeans)) return false;
    // A value changed elsewhere replaces what was being typed.
    text_ = shownText(value);
    parseMessage_.clear();
    pending_ = false;
    return true;
}

}  // namespace vantero
