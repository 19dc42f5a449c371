#include <gtest/gtest.h>

#include <optional>

#include "forms/number_field_state.hpp"

namespace vantero {
namespace {

// A field names both readings of the text it refuses.
constexpr const char* kAmbiguous =
    "Mehrdeutiger Punkt: Tausender mit Leerzeichen (9 000), Dezimalstellen mit Komma (9,000). "
    "Bitte 1234 oder 1,234 eingeben.";
constexpr const char* kNotANumber = "Zahl eingeben, z. B. 1234,56 oder 1.234,56";

TEST(NumberFieldState, DisplayText) {
    struct Case {
        const char* name;
        Json value;
        bool numberMode;
        std::optional<int> decimals;
        const char* text;
    };
    const Case cases[] = {
        {"null", Json(), true, std::nullopt, ""},
        {"whole real", Json(35.0), true, std::nullopt, "35"},
        {"negative zero", Json(-0.0), true, std::nullopt, "0"},
        {"fraction", Json(0.8), true, std::nullopt, "0,8"},
        {"no grouping", Json(1234.5), true, std::nullopt, "1234,5"},
        {"text in number mode", Json("1.5"), true, std::nullopt, "1,5"},
        {"text mode", Json("1.5"), false, std::nullopt, "1.5"},
        {"text mode real", Json(0.30000000000000004), false, std::nullopt, "0.30000000000000004"},
        {"integer", Json(12), true, 0, "12"},
        // Binary rests of sums and products are not shown.
        {"sum of a profile", Json(12606.024999999994), true, std::nullopt, "12606,025"},
        {"sum of a meter", Json(3120.004500000008), true, std::nullopt, "3120,0045"},
        {"tenths", Json(0.1 + 0.2), true, std::nullopt, "0,3"},
        {"percent of a fraction", Json(0.14 * 100.0), true, std::nullopt, "14"},
        {"coordinate", Json(51.123456789), true, std::nullopt, "51,12345679"},
        {"large", Json(1e22), true, std::nullopt, "10000000000000000000000"},
        {"small", Json(1.2e-10), true, std::nullopt, "0,00000000012"},
        {"negative", Json(-7.25), true, std::nullopt, "-7,25"},
        // A declared precision rounds half away from zero.
        {"whole half up", Json(2.5), true, 0, "3"},
        {"whole half down", Json(-12.5), true, 0, "-13"},
        {"two decimals", Json(1.005), true, 2, "1,01"},
        {"trailing zeros dropped", Json(4.5), true, 2, "4,5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(numberFieldDisplayText(c.value, c.numberMode, c.decimals), c.text) << c.name;
    }
}

TEST(NumberFieldState, RoundsOnlyTheShownTextOfAStoredValue) {
    NumberFieldState state(Json(12606.024999999994), true);
    EXPECT_EQ(state.text(), "12606,025");
    // Leaving the field without an edit stores nothing.
    EXPECT_FALSE(state.finish());
    // What the user types stays as typed through the owner's rebuilds.
    state.edit("12606,02499");
    EXPECT_FALSE(state.reconfigure(Json(12606.02499), true));
    EXPECT_EQ(state.text(), "12606,02499");

    NumberFieldState whole(Json(3.0), true, 0);
    whole.edit("3,5");
    EXPECT_FALSE(whole.reconfigure(Json(3.5), true, Json(), 0));
    EXPECT_EQ(whole.text(), "3,5");
}

TEST(NumberFieldState, EditsReportNumbersNullOrInvalid) {
    const struct {
        const char* text;
        bool valid;
        Json value;
        const char* message;
    } cases[] = {
        {"1.234", false, Json(), kAmbiguous},   {"1.234,5", true, Json(1234.5), ""},
        {"1 234", true, Json(1234.0), ""},      {"1.234.567", true, Json(1234567.0), ""},
        {"1.5", true, Json(1.5), ""},           {"0.234", true, Json(0.234), ""},
        {"abc", false, Json(), kNotANumber},    {"12,3,4", false, Json(), kNotANumber},
        {"\xE2\x88\x92" "5", true, Json(-5.0), ""}, {"", true, Json(), ""},
        {"12,50", true, Json(12.5), ""},
        // A lone sign is a number being typed: refused only once the edit ends on it.
        {"\xE2\x88\x92", false, Json(), ""}, {"-", false, Json(), ""},
    };
    for (const auto& c : cases) {
        NumberFieldState state(Json(7), true);
        const NumberFieldReport report = state.edit(c.text);
        EXPECT_EQ(report.valid, c.valid) << c.text;
        EXPECT_TRUE(jsonEquals(report.value, c.value)) << c.text << " → " << writeJson(report.value);
        EXPECT_EQ(state.parseMessage(), c.message) << c.text;
        EXPECT_EQ(state.text(), c.text);
    }
    NumberFieldState sign(Json(7), true);
    sign.edit("-");
    ASSERT_TRUE(sign.finish().has_value());
    EXPECT_EQ(sign.parseMessage(), kNotANumber);
}

TEST(NumberFieldState, TextModeReportsEveryText) {
    NumberFieldState state(Json("Süd"), false);
    EXPECT_EQ(state.text(), "Süd");
    EXPECT_EQ(state.edit("1.234").value, Json("1.234"));
    EXPECT_EQ(state.edit("").value, Json(""));
    EXPECT_TRUE(state.parseMessage().empty());
}

TEST(NumberFieldState, RebuildKeepsTheUsersWritingAndTakesOutsideChanges) {
    NumberFieldState state(Json(3), true);
    state.edit("12,50");
    EXPECT_FALSE(state.reconfigure(Json(12.5), true));
    EXPECT_EQ(state.text(), "12,50");

    // A change from elsewhere replaces the text and clears the message.
    state.edit("abc");
    EXPECT_FALSE(state.reconfigure(Json(), true));  // the owner's answer to the invalid input
    EXPECT_EQ(state.text(), "abc");
    EXPECT_EQ(state.parseMessage(), kNotANumber);
    EXPECT_TRUE(state.reconfigure(Json(4), true));
    EXPECT_EQ(state.text(), "4");
    EXPECT_TRUE(state.parseMessage().empty());

    // The emptied field's stored 0 does not refill the field while typing.
    state.edit("");
    EXPECT_FALSE(state.reconfigure(Json(0), true, Json(0)));
    EXPECT_EQ(state.text(), "");
    // Without that answer a 0 from outside shows.
    NumberFieldState other(Json(5), true);
    other.edit("");
    EXPECT_TRUE(other.reconfigure(Json(0), true));
    EXPECT_EQ(other.text(), "0");
}

TEST(NumberFieldState, AnEditEndsOnceWithWhatItsTextStandsFor) {
    NumberFieldState state(Json(4500), true);
    EXPECT_FALSE(state.finish().has_value());  // nothing typed yet
    for (const char* partial : {"4", "4.", "4.8", "4.80", "4.800"}) state.edit(partial);
    EXPECT_TRUE(state.pending());
    const auto refused = state.finish();
    ASSERT_TRUE(refused.has_value());
    EXPECT_FALSE(refused->valid);
    EXPECT_FALSE(state.finish().has_value());  // ends once
    // The owner's rebuild with its unchanged value keeps the text.
    EXPECT_FALSE(state.reconfigure(Json(4500), true));
    EXPECT_EQ(state.text(), "4.800");
    state.edit("4.800,5");
    const auto read = state.finish();
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->valid);
    EXPECT_TRUE(jsonEquals(read->value, Json(4800.5)));
    // A value changed elsewhere drops what was being typed.
    state.edit("12");
    EXPECT_TRUE(state.reconfigure(Json(7), true));
    EXPECT_FALSE(state.finish().has_value());
}

// Seen: "9 000" and "1.50" were stored but kept showing as typed after the
// field was left. Left, the figure read is the field's own text in its one
// form, so it shows grouped like every other; while the field keeps the
// focus the writing stays, and what cannot be read stays as typed.
TEST(NumberFieldState, ALeftFieldHoldsTheFigureItReadInItsOneForm) {
    struct Case {
        const char* name;
        const char* typed;
        std::optional<int> decimals;
        const char* held;
        const char* left;
    };
    const Case cases[] = {
        {"thousands with a space", "9 000", std::nullopt, "9000", "9.000"},
        {"a point read as the decimal mark", "1.50", std::nullopt, "1,5", "1,5"},
        {"grouped with points", "1.234.567", std::nullopt, "1234567", "1.234.567"},
        {"grouped with a decimal comma", "1.234,5", std::nullopt, "1234,5", "1.234,5"},
        {"trailing zero", "12,50", std::nullopt, "12,5", "12,5"},
        {"minus sign", "\xE2\x88\x92" "5", std::nullopt, "-5", "\xE2\x88\x92" "5"},
        {"typed decimals beyond the field's", "0,025", 2, "0,025", "0,025"},
        {"plain figure", "4500", std::nullopt, "4500", "4.500"},
        {"ambiguous point, refused", "1.234", std::nullopt, "1.234", "1.234"},
        {"no figure, refused", "abc", std::nullopt, "abc", "abc"},
        {"emptied", "", std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        NumberFieldState state(Json(7), true, c.decimals);
        state.edit(c.typed);
        ASSERT_TRUE(state.finish().has_value()) << c.name;
        EXPECT_EQ(state.text(), c.typed) << c.name;
        state.leave();
        EXPECT_EQ(state.text(), c.held) << c.name;
        EXPECT_EQ(numberFieldLeftText(state.text(), false), c.left) << c.name;
        // The owner's rebuild with what it stored keeps that text.
        const NumberFieldReport read = state.edit(c.typed);
        // Left before the edit ended (the text not yet reported), it stays.
        state.leave();
        EXPECT_EQ(state.text(), c.typed) << c.name;
        state.finish();
        state.leave();
        if (read.valid && read.value.is_number()) {
            EXPECT_FALSE(state.reconfigure(read.value, true, Json(), c.decimals)) << c.name;
            EXPECT_EQ(state.text(), c.held) << c.name;
        }
    }
}

TEST(NumberFieldState, RefusedWriteKeepsTheTypedText) {
    // The owner refused the value and rebuilds with the unchanged one.
    NumberFieldState state(Json(52.5), true);
    state.edit("5");
    EXPECT_FALSE(state.reconfigure(Json(52.5), true));
    EXPECT_EQ(state.text(), "5");
}

}  // namespace
}  // namespace vantero

namespace vantero {
namespace {

// Not in edit a field groups its figure as every text does; money shows its
// cents whole; what is no plain figure stays as typed.
TEST(NumberFieldState, LeftTextGroupsTheFigure) {
    struct Case {
        const char* name;
        const char* edit;
        bool money;
        const char* shown;
    };
    const Case cases[] = {
        {"small", "950", false, "950"},
        {"four digits", "9950", false, "9.950"},
        {"five digits", "18900", false, "18.900"},
        {"seven digits with decimals", "1234567,25", false, "1.234.567,25"},
        {"minus", "-10500", false, "−10.500"},
        {"small minus", "-10", false, "−10"},
        {"minus sign", "−10500", false, "−10.500"},
        {"money with cents", "15093,6", true, "15.093,60"},
        {"money whole", "14500", true, "14.500"},
        {"money three decimals stay", "0,125", true, "0,125"},
        {"empty", "", false, ""},
        {"typed grouped", "4.800", false, "4.800"},
        {"refused text", "4 8x", false, "4 8x"},
        {"comma without decimals", "12,", false, "12,"},
    };
    for (const Case& c : cases) EXPECT_EQ(numberFieldLeftText(c.edit, c.money), c.shown) << c.name;
    EXPECT_TRUE(labelNamesYear("Erstes Jahr"));
    EXPECT_TRUE(labelNamesYear("Baujahr"));
    EXPECT_FALSE(labelNamesYear("Zusätzliche Pacht im 1. Jahr (€)"));
    EXPECT_TRUE(labelNamesMoney("PV-Gesamtpreis (€)"));
    EXPECT_FALSE(labelNamesMoney("Strompreis (ct/kWh)"));
}

}  // namespace
}  // namespace vantero
