/*
 * Checks how a field description turns stored values into choices and readable text, and a choice
 * back into a value. Entries and selectedFieldKey lead from the value to the list,
 * chosenFieldValue leads back, and the summary functions build the titles and subtitles of
 * repeated entries from the same descriptions. The functions work on what is passed in and share
 * no state, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include "forms/field_spec.hpp"

namespace vantero {
namespace {

TEST(FieldSpec, HourOfDayEntries) {
    // The last true makes this an hour field, which brings its own entries and needs no options.
    const FieldSpec hour{"from", "Beginn", true, std::nullopt, true};
    const auto& entries = fieldSpecEntries(hour);
    // Hours run from 0 to 24 inclusive, hence 25 entries. The assertion stops the test before
    // entries 7 and 24 are read from a shorter list.
    ASSERT_EQ(entries.size(), 25u);
    EXPECT_EQ(entries[7].second, "07:00");
    EXPECT_EQ(entries[24].second, "24:00 · Tagesende");
    EXPECT_EQ(selectedFieldKey(hour, Json(7)), "7");
    // A fraction is cut off, not rounded: 7.9 selects hour 7.
    EXPECT_EQ(selectedFieldKey(hour, Json(7.9)), "7");
    EXPECT_EQ(selectedFieldKey(hour, Json(25)), std::nullopt);
    EXPECT_EQ(chosenFieldValue(hour, "7"), Json(7));
    // The type is checked separately because comparing numbers would not tell 7 from 7.0.
    EXPECT_TRUE(chosenFieldValue(hour, "7").is_number_integer());
    EXPECT_EQ(fieldValueSummary(hour, Json(24)), "24:00");
}

TEST(FieldSpec, OptionsMatchTheValueWrittenAsText) {
    const FieldSpec kind{"kind", "Art", false, FieldOptions{{"3", "Drei"}, {"a", "A"}}, false};
    EXPECT_EQ(selectedFieldKey(kind, Json(3)), "3");
    // Matching goes by written text, so the real number 3.0 does not find the key "3" although the
    // integer 3 does.
    EXPECT_EQ(selectedFieldKey(kind, Json(3.0)), std::nullopt);
    EXPECT_EQ(selectedFieldKey(kind, Json("a")), "a");
    // Choosing an option stores its key as text, even where the value before was a number.
    EXPECT_EQ(chosenFieldValue(kind, "3"), Json("3"));
    EXPECT_EQ(fieldValueSummary(kind, Json("a")), "A");
    EXPECT_EQ(fieldValueSummary(kind, Json("b")), "b");
}

TEST(FieldSpec, EntryTitlesAndSubtitles) {
    std::vector<FieldSpec> columns;
    // Seven columns with labels "Lname", "Lb" and so on; the first one supplies the title.
    for (const char* key : {"name", "b", "c", "d", "e", "f", "g"}) columns.push_back({key, std::string("L") + key, false, std::nullopt, false});
    const Json entry = {{"name", nullptr}, {"b", 1.5}, {"c", "x"}, {"d", nullptr}, {"e", 2}, {"f", 9}};
    EXPECT_EQ(repeatableEntryTitle(2, entry, columns, "Messstelle"), "2. Messstelle");
    // The subtitle skips the title column and takes the next four, so f is left out although it
    // has a value. A null within those four is kept as "offen".
    EXPECT_EQ(repeatableEntrySubtitle(entry, columns), "Lb: 1,5 · Lc: x · Ld: offen · Le: 2");
    const std::vector<FieldSpec> three(columns.begin(), columns.begin() + 3);
    EXPECT_EQ(repeatableEntrySubtitle(entry, three), "Lb: 1,5 · Lc: x");
    EXPECT_EQ(repeatableEntryTitle(1, Json{{"name", "Zähler"}}, columns, "Messstelle"), "1. Zähler");
    // An empty or blank text reads "offen" as a missing value does.
    EXPECT_EQ(repeatableEntrySubtitle(Json{{"b", ""}, {"c", " \u00a0"}, {"d", 0}, {"e", "x"}}, columns),
              "Lb: offen · Lc: offen · Ld: 0 · Le: x");
    EXPECT_EQ(repeatableEntryTitle(3, Json{{"name", " "}}, columns, "Messstelle"), "3. Messstelle");
}

TEST(FieldSpec, AColumnWithDecimalsShowsAComputedValueRounded) {
    // A branch impedance computed from the park's lines, not typed.
    FieldSpec resistance{"rOhm", "R", true, std::nullopt, false};
    // Without declared decimals the number is cut to ten significant digits, which hides the
    // binary rest but still leaves a long figure.
    EXPECT_EQ(fieldValueSummary(resistance, Json(0.06979583333333333)), "0,06979583333");
    // Four decimals are an upper limit: 0.069795… rounds to 0,0698, but 0.5 stays 0,5 without
    // added zeros.
    resistance.decimals = 4;
    EXPECT_EQ(fieldValueSummary(resistance, Json(0.06979583333333333)), "0,0698");
    EXPECT_EQ(fieldValueSummary(resistance, Json(0.5)), "0,5");
    EXPECT_EQ(fieldValueSummary(resistance, Json(12)), "12");
}

// Numbers in a subtitle read as German figures: "." between thousands,
// the decimals the column declares or the field would show.
TEST(FieldSpec, SummaryNumbersAreGroupedGermanFigures) {
    struct Case {
        const char* name;
        std::optional<int> decimals;
        Json value;
        const char* text;
    };
    // Integer and real 1250 must read alike. 12606.024999999994 becomes 12.606,025 because the
    // binary rest is rounded away, and a declared limit of 2 turns 20000.456 into 20.000,46.
    const Case cases[] = {
        {"whole rating", std::nullopt, Json(1250), "1.250"},
        {"real rating", std::nullopt, Json(1250.0), "1.250"},
        {"large with decimals", std::nullopt, Json(1234567.25), "1.234.567,25"},
        {"negative", std::nullopt, Json(-4500.5), "−4.500,5"},
        {"below a thousand", std::nullopt, Json(999.5), "999,5"},
        {"declared decimals", 2, Json(20000.456), "20.000,46"},
        {"declared decimals, no trailing zeros", 2, Json(1000.5), "1.000,5"},
        {"binary rest", std::nullopt, Json(12606.024999999994), "12.606,025"},
    };
    for (const Case& c : cases) {
        const FieldSpec field{"ratedKva", "Bemessungsleistung kVA", true, std::nullopt, false, c.decimals};
        EXPECT_EQ(fieldValueSummary(field, c.value), c.text) << c.name;
    }
}

TEST(FieldSpec, WithFieldValueCopies) {
    const Json values = {{"a", 1}};
    const Json changed = withFieldValue(values, "b", 2);
    // The extra parentheses keep the macro from splitting the braced value at its comma.
    EXPECT_EQ(values, (Json{{"a", 1}}));
    EXPECT_EQ(changed, (Json{{"a", 1}, {"b", 2}}));
}

}  // namespace
}  // namespace vantero
