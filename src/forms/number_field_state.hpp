#pragma once
// What a German number field keeps between rebuilds: the text being typed
// and its own parse message. The widget is a thin shell over this, so the
// rules can be tested without a toolkit.
#include <optional>
#include <string>

#include "document/json.hpp"

namespace vantero {

// The text a value shows: "" for null, whole reals without fraction
// (35.0 → 35), else the shortest round-trip text; in number mode every "."
// becomes ",". No thousands separators.
std::string numberFieldDisplayText(const Json& value, bool numberMode);

struct NumberFieldReport {
    bool valid = true;
    // The number, null for an empty number field, or the text (text mode).
    Json value;
};

class NumberFieldState {
public:
    NumberFieldState(const Json& value, bool numberMode);

    const std::string& text() const { return text_; }
    const std::string& parseMessage() const { return parseMessage_; }
    bool numberMode() const { return numberMode_; }
    const Json& value() const { return value_; }

    // The user changed the text. The report says what the text stands for;
    // a field that stores only at the end of an edit keeps it pending.
    NumberFieldReport edit(const std::string& text);
    // The end of an edit (Enter, focus leaving): the report of the text
    // typed since the last end, or nothing when it was not changed.
    std::optional<NumberFieldReport> finish();
    bool pending() const { return pending_; }

    // The owner rebuilt the field with a value. emptyMeans is the value the
    // owner stores for an emptied number field (null unless the owner writes
    // 0 instead), so that its own answer does not refill the field. Returns
    // true when the text was replaced.
    bool reconfigure(const Json& value, bool numberMode, const Json& emptyMeans = Json());

private:
    NumberFieldReport report();
    bool textStandsFor(const Json& value, const Json& emptyMeans) const;

    std::string text_;
    std::string parseMessage_;
    Json value_;
    bool numberMode_;
    bool pending_ = false;
};

}  // namespace vantero
