// The one reading of a typed date: the forms every date and month field
// takes, the sentence it refuses with, and how a stored date is shown.
#include <gtest/gtest.h>

#include "forms/date_entry.hpp"
#include "forms/number_field_state.hpp"

namespace vantero {
namespace {

TEST(DateEntry, ADayIsReadTheGermanWayAndInTheDocumentsForm) {
    struct Case {
        const char* name;
        const char* typed;
        const char* iso;      // what is stored; empty when refused or emptied
        const char* refusal;  // the field's sentence; empty when taken
    };
    const char* form = "Datum als TT.MM.JJJJ oder JJJJ-MM-TT eintragen.";
    const Case cases[] = {
        {"German", "12.12.2026", "2026-12-12", ""},
        {"German with one-digit day and month", "1.2.2027", "2027-02-01", ""},
        {"ISO", "2026-12-12", "2026-12-12", ""},
        {"blanks around", "  16.03.2027 ", "2027-03-16", ""},
        {"leap day", "29.02.2028", "2028-02-29", ""},
        {"emptied", "", "", ""},
        {"only blanks", "   ", "", ""},
        {"31st of February", "31.02.2027", "", "Den 31.02.2027 gibt es nicht."},
        {"no leap year", "29.02.2027", "", "Den 29.02.2027 gibt es nicht."},
        {"month 13 in ISO", "2026-13-01", "", "Den 01.13.2026 gibt es nicht."},
        {"day 0", "0.5.2027", "", "Den 00.05.2027 gibt es nicht."},
        {"two-digit year", "12.12.26", "", form},
        {"a word", "morgen", "", form},
        {"slashes", "12/12/2026", "", form},
        {"a month only", "12.2026", "", form},
        {"time with it", "2026-12-12T10:00", "", form},
        {"too many parts", "1.2.3.2027", "", form},
    };
    for (const Case& c : cases) {
        const DateEntry entry = readDateEntry(c.typed, DateKind::Day);
        EXPECT_EQ(entry.iso, c.iso) << c.name;
        EXPECT_EQ(entry.refusal, c.refusal) << c.name;
    }
}

TEST(DateEntry, AMonthIsReadInItsUsualForms) {
    struct Case {
        const char* typed;
        const char* iso;
        bool refused;
    };
    const Case cases[] = {
        {"03.2027", "2027-03", false}, {"3.2027", "2027-03", false},     {"2027-03", "2027-03", false},
        {"März 2027", "2027-03", false}, {"", "", false},                {"13.2027", "", true},
        {"2027-13", "", true},         {"15.03.2027", "", true},         {"03/2027", "", true},
    };
    for (const Case& c : cases) {
        const DateEntry entry = readDateEntry(c.typed, DateKind::Month);
        EXPECT_EQ(entry.iso, c.iso) << c.typed;
        EXPECT_EQ(entry.refusal, c.refused ? "Monat als JJJJ-MM oder MM.JJJJ eintragen." : "") << c.typed;
    }
}

TEST(DateEntry, AStoredDateIsShownTheGermanWay) {
    struct Case {
        Json stored;
        DateKind kind;
        const char* shown;
    };
    const Case cases[] = {
        {"2026-12-12", DateKind::Day, "12.12.2026"},
        {"", DateKind::Day, ""},
        {Json(), DateKind::Day, ""},
        // A text stored before the field read dates stays as it stands.
        {"10.12.2026", DateKind::Day, "10.12.2026"},
        {"2027-03", DateKind::Month, "03.2027"},
        {"2027-03-01", DateKind::Month, "03.2027"},
        {"2027-13", DateKind::Month, "2027-13"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shownDateEntry(c.stored, c.kind), c.shown) << writeJson(c.stored);
    }
    EXPECT_EQ(dateFieldLabel("Quellenstand", DateKind::Day), "Quellenstand (TT.MM.JJJJ)");
    EXPECT_EQ(dateFieldLabel("Inbetriebnahme", DateKind::Month), "Inbetriebnahme (MM.JJJJ)");
}

// The field keeps what was typed while the owner stores its ISO form, and
// a refused text reports nothing and keeps its sentence.
TEST(DateEntry, TheFieldStateReportsTheStoredFormAndKeepsTheTypedText) {
    NumberFieldState state(Json("2026-01-05"), false, std::nullopt, DateKind::Day);
    state.setDateName("Prüfdatum");
    EXPECT_EQ(state.text(), "05.01.2026");

    state.edit("12.12.2026");
    const auto taken = state.finish();
    ASSERT_TRUE(taken.has_value());
    EXPECT_TRUE(taken->valid);
    EXPECT_EQ(taken->value, Json("2026-12-12"));
    // The owner's answer is the stored form: the typed text stays.
    EXPECT_FALSE(state.reconfigure(Json("2026-12-12"), false, Json(), std::nullopt, DateKind::Day));
    EXPECT_EQ(state.text(), "12.12.2026");

    // Refused when the edit ends, not while the date is being typed.
    for (const char* typed : {"3", "31.0", "31.02.202"}) {
        EXPECT_FALSE(state.edit(typed).valid) << typed;
        EXPECT_EQ(state.parseMessage(), "") << typed;
    }
    state.edit("31.02.2027");
    EXPECT_EQ(state.parseMessage(), "");
    const auto refused = state.finish();
    ASSERT_TRUE(refused.has_value());
    EXPECT_FALSE(refused->valid);
    EXPECT_EQ(state.parseMessage(), "Prüfdatum: Den 31.02.2027 gibt es nicht.");
    // The owner's rebuild with the value from before keeps the refused text.
    EXPECT_FALSE(state.reconfigure(Json("2026-12-12"), false, Json(), std::nullopt, DateKind::Day));
    EXPECT_EQ(state.text(), "31.02.2027");
    // A value changed elsewhere replaces it, shown the German way.
    EXPECT_TRUE(state.reconfigure(Json("2027-01-02"), false, Json(), std::nullopt, DateKind::Day));
    EXPECT_EQ(state.text(), "02.01.2027");
    EXPECT_TRUE(state.parseMessage().empty());
}

}  // namespace
}  // namespace vantero
