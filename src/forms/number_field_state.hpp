#pragma once
// What a German number field keeps between rebuilds: the text being typed
// and its own parse message. The widget is a thin shell over this, so the
// rules can be tested without a toolkit.
#include <optional>
#include <string>
#include <string_view>

#include "document/json.hpp"
#include "forms/date_entry.hpp"

namespace vantero {

// The significant digits a number field shows of a real when the field
// declares no decimals: enough for every value a person types, few enough
// that a sum's binary rest ("12606,024999999994") does not show.
inline constexpr int kFieldSignificantDigits = 10;

// The text a value shows: "" for null; in number mode a real rounded half
// away from zero at the field's decimals (or at kFieldSignificantDigits),
// without trailing zeros, with a decimal comma and never an exponent
// (35.0 → 35, 0.30000000000000004 → 0,3); in text mode the shortest
// round-trip text. A text stays as it is, in number mode with every "."
// as ",". No thousands separators.
std::string numberFieldDisplayText(const Json& value, bool numberMode, std::optional<int> decimals = std::nullopt);

// What a number field shows while it is not in edit: the text it holds
// for editing with the whole part grouped ("18900" → "18.900"); a money
// field writes its cents whole ("15093,6" → "15.093,60"). A text that is no
// plain ungrouped number (a refused text, one typed with its grouping)
// stays as it is. The shown text is never read back: entering the field
// gives back the text for editing.
std::string numberFieldLeftText(const std::string& editText, bool money);
// A label that names a calendar year ("Erstes Jahr", "Baujahr") or an
// amount of money ("PV-Gesamtpreis (€)"): a year is never grouped.
bool labelNamesYear(std::string_view label);
bool labelNamesMoney(std::string_view label);

struct NumberFieldReport {
    bool valid = true;
    // The number, null for an empty number field, or the text (text mode).
    Json value;
};

class NumberFieldState {
public:
    // decimals: the field's precision for the shown text of a stored value
    // (nothing: kFieldSignificantDigits); what the user types stays as typed.
    // date: a text field that reads and shows a date (forms/date_entry);
    // a text that names no date is refused with the field's sentence.
    NumberFieldState(const Json& value, bool numberMode, std::optional<int> decimals = std::nullopt,
                     std::optional<DateKind> date = std::nullopt);

    // The name a date field's refusal begins with ("Prüfdatum: …"); none
    // without it.
    void setDateName(std::string name) { dateName_ = std::move(name); }

    const std::string& text() const { return text_; }
    const std::string& parseMessage() const { return parseMessage_; }
    bool numberMode() const { return numberMode_; }
    const Json& value() const { return value_; }

    // The user changed the text. The report says what the text stands for;
    // a field that stores only at the end of an edit keeps it pending.
    NumberFieldReport edit(const std::string& text);
    // The end of an edit (Enter, focus leaving): the report of the text
    // typed since the last end, or nothing when it was not changed. While
    // the field keeps the focus the user's writing stays as typed.
    std::optional<NumberFieldReport> finish();
    bool pending() const { return pending_; }
    // The field was left with its edit ended: a figure it reads is held as
    // the text of that figure (at the significant digits, not the field's
    // decimals), however it was typed; what it cannot read stays.
    void leave();

    // The owner rebuilt the field with a value. emptyMeans is the value the
    // owner stores for an emptied number field (null unless the owner writes
    // 0 instead), so that its own answer does not refill the field. Returns
    // true when the text was replaced.
    bool reconfigure(const Json& value, bool numberMode, const Json& emptyMeans = Json(),
                     std::optional<int> decimals = std::nullopt, std::optional<DateKind> date = std::nullopt);

private:
    NumberFieldReport report();
    bool textStandsFor(const Json& value, const Json& emptyMeans) const;
    std::string shownText(const Json& value) const;

    std::string text_;
    std::string parseMessage_;
    Json value_;
    bool numberMode_;
    std::optional<int> decimals_;
    std::optional<DateKind> date_;
    std::string dateName_;
    bool pending_ = false;
};

}  // namespace vantero
