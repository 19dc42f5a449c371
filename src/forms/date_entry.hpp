#pragma once
// The one reading of a typed date: every date and month field of the
// program reads its text here, shows its stored value from here and
// refuses here, so a date is typed, checked and shown the same way on
// every screen. The document keeps its form (JJJJ-MM-TT, a month JJJJ-MM).
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

enum class DateKind { Day, Month };

struct DateEntry {
    // JJJJ-MM-TT for a day, JJJJ-MM for a month; empty for an emptied field
    // and for a refused text.
    std::string iso;
    // The field's one sentence for a text that names no date; empty when
    // the text reads.
    std::string refusal;
};

// A day typed as TT.MM.JJJJ (T.M.JJJJ too) or JJJJ-MM-TT; a month as
// MM.JJJJ (M.JJJJ), JJJJ-MM or by its German name ("März 2027"). Blanks
// around the text do not count. An impossible day (31.02.2027) is refused
// by name.
DateEntry readDateEntry(std::string_view text, DateKind kind);

// The text a date field shows for a stored value: TT.MM.JJJJ for
// JJJJ-MM-TT, MM.JJJJ for a month (JJJJ-MM or JJJJ-MM-TT); a stored text
// that is no date as it stands.
std::string shownDateEntry(const Json& stored, DateKind kind);

// The sentence that asks for the form: "Datum als TT.MM.JJJJ oder
// JJJJ-MM-TT eintragen." or "Monat als JJJJ-MM oder MM.JJJJ eintragen."
std::string dateEntryFormSentence(DateKind kind);

// The form a date field names in its label: "TT.MM.JJJJ" or "MM.JJJJ".
const char* dateEntryPattern(DateKind kind);
// "Quellenstand" → "Quellenstand (TT.MM.JJJJ)".
std::string dateFieldLabel(std::string_view label, DateKind kind);

}  // namespace vantero
