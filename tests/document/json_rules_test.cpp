/*
 * Pins the rules for JSON values that come from outside: reading numbers, comparing, copying,
 * range and text checks, import limits and dotted paths. The require functions and the import
 * check report a refusal by throwing a FormatError whose German sentence is meant for the user, so
 * the tests compare the sentence itself. Wrong use of the copy and path functions throws other
 * error types, which are checked by type.
 */
#include <limits>

#include <gtest/gtest.h>

#include "document/json.hpp"
#include "document/range_rules.hpp"

using namespace vantero;

namespace {

// Empty text means that the call accepted its input. Only FormatError is caught; an exception of
// another type leaves the helper and fails the test.
std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}

// Wraps the value in the given number of one-element lists: two lists around 1 give [[1]], and
// zero lists return the value itself.
Json nested(int lists, const Json& innermost) {
    Json v = innermost;
    for (int i = 0; i < lists; ++i) v = Json::array({v});
    return v;
}

}  // namespace

// Anything but a number yields the fallback, which is 0 unless the caller gives one. Numeric text
// is not converted, and infinity is a number here and passes through, so a caller that needs a
// finite value must check for it.
TEST(ReadNumber, OnlyNumbersCount) {
    EXPECT_EQ(readNumber(Json("12")), 0.0);
    EXPECT_EQ(readNumber(Json(true), 3.0), 3.0);
    EXPECT_EQ(readNumber(Json(7)), 7.0);
    EXPECT_EQ(readNumber(Json(nullptr), -1.0), -1.0);
    EXPECT_TRUE(std::isinf(readNumber(Json(std::numeric_limits<double>::infinity()))));
}

// Kinds of number are equal by value, also deep inside objects whose keys come in another order.
// Booleans and texts never equal a number, although true and 1 would compare equal in C++.
TEST(NumericEquality, RealAndIntegerCompareByValue) {
    EXPECT_TRUE(jsonEquals(Json(2.0), Json(2)));
    EXPECT_TRUE(jsonEquals(parseJson(R"({"a":[1,2.0],"b":null})"), parseJson(R"({"b":null,"a":[1.0,2]})")));
    EXPECT_FALSE(jsonEquals(Json(1), Json(true)));
    EXPECT_FALSE(jsonEquals(Json("1"), Json(1)));
    EXPECT_TRUE(numberIs(Json(5.0), 5));
    EXPECT_FALSE(numberIs(Json("5"), 5));
}

TEST(DeepCopy, IndependentKeepsKindsRefusesNonFinite) {
    Json original = parseJson(R"({"a":{"b":2.0,"c":[1]}})");
    Json copy = deepCopyJson(original);
    // The edit goes two levels down, so a copy that still shared its inner values would change the
    // original too.
    copy["a"]["c"][0] = 9;
    // This writer keeps 2.0 as a real, which shows that the copy did not turn it into an integer.
    EXPECT_EQ(writeJson(original), R"({"a":{"b":2.0,"c":[1]}})");
    EXPECT_EQ(writeJson(copy), R"({"a":{"b":2.0,"c":[9]}})");
    // The top value must be an object; even an empty list is refused. The infinity below sits
    // inside a list, so the check has to look at nested values.
    EXPECT_THROW(deepCopyJson(Json::array()), std::invalid_argument);
    Json bad = Json::object();
    bad["x"] = Json::array({std::numeric_limits<double>::infinity()});
    EXPECT_THROW(deepCopyJson(bad), std::domain_error);
}

TEST(RequireNumberInRange, BoundsWrittenForPeople) {
    // German figures: whole bounds whole and grouped, others with the
    // decimals they were declared with.
    struct Case {
        const char* name;
        // The bounds are Json and not double, so that a case can declare them as integers or as
        // reals.
        Json min, max;
        bool integer;
        const char* sentence;
    };
    const Case cases[] = {
        {"count", Json(1.0), Json(16.0), true, "x: gültige Zahl von 1 bis 16 erforderlich."},
        {"integer bounds", Json(0), Json(10), false, "x: gültige Zahl von 0 bis 10 erforderlich."},
        {"real bounds", Json(5.5), Json(15.5), false, "x: gültige Zahl von 5,5 bis 15,5 erforderlich."},
        {"whole and real", Json(47.0), Json(55.2), false, "x: gültige Zahl von 47 bis 55,2 erforderlich."},
        {"grouped from 1.000", Json(0.0), Json(1000.0), false, "x: gültige Zahl von 0 bis 1.000 erforderlich."},
        {"large bound", Json(1.0), Json(4294967296.0), true, "x: gültige Zahl von 1 bis 4.294.967.296 erforderlich."},
        {"small bound", Json(0.000001), Json(1000000.0), false,
         "x: gültige Zahl von 0,000001 bis 1.000.000 erforderlich."},
        {"negative", Json(-180.0), Json(-0.001), false, "x: gültige Zahl von −180 bis −0,001 erforderlich."},
        {"no exponent", Json(0.0), Json(1e21), false,
         "x: gültige Zahl von 0 bis 1.000.000.000.000.000.000.000 erforderlich."},
    };
    for (const Case& c : cases) {
        // -2000 lies below every minimum in the table and is whole, so each case fails on the
        // range alone and the sentence shows just how the bounds are written.
        EXPECT_EQ(messageOf([&] { requireNumberInRange(Json(-2000.0), "x", c.min, c.max, c.integer); }), c.sentence)
            << c.name;
    }
    // Text is refused with the same sentence as a number out of range, although 5 would lie within
    // the bounds.
    EXPECT_EQ(messageOf([] { requireNumberInRange(Json("5"), "Anzahl", Json(0), Json(10)); }),
              "Anzahl: gültige Zahl von 0 bis 10 erforderlich.");
}

// Years have a check of their own because the general one would write the bound 2000 as 2.000. It
// also takes whole numbers only: 2024.5 lies within the bounds and is still refused.
TEST(RequireYearInRange, YearsNeverGrouped) {
    EXPECT_EQ(messageOf([] { requireYearInRange(Json(2024.5), "Messjahr", 2000.0, 2100.0); }),
              "Messjahr: gültige Zahl von 2000 bis 2100 erforderlich.");
    EXPECT_EQ(messageOf([] { requireYearInRange(Json(1999), "Messjahr", 2000.0, 2100.0); }),
              "Messjahr: gültige Zahl von 2000 bis 2100 erforderlich.");
    EXPECT_TRUE(messageOf([] { requireYearInRange(Json(2100.0), "Messjahr", 2000.0, 2100.0); }).empty());
    EXPECT_FALSE(messageOf([] { requireYearInRange(Json("2025"), "Messjahr", 2000.0, 2100.0); }).empty());
}

// Both bounds belong to the range. The integer flag asks for a whole value, not for an integer
// kind: 4.0 passes and 4.5 does not. Not-a-number has to be refused explicitly, since every
// ordered comparison with it is false.
TEST(RequireNumberInRange, AcceptsWithinBoundsOnly) {
    const struct {
        Json value;
        bool integer;
        bool ok;
    } cases[] = {
        {Json(4), true, true},     {Json(4.0), true, true}, {Json(4.5), true, false}, {Json(0), false, true},
        {Json(10), false, true},   {Json(10.000001), false, false},
        {Json(std::numeric_limits<double>::quiet_NaN()), false, false},
        {Json(std::numeric_limits<double>::infinity()), false, false}, {Json(nullptr), false, false},
        {Json(true), false, false},
    };
    for (const auto& c : cases) {
        // JSON has no form for infinity or not-a-number, so the failure label shows nf for them
        // instead of writing the value.
        EXPECT_EQ(messageOf([&] { requireNumberInRange(c.value, "x", Json(0), Json(10), c.integer); }).empty(), c.ok)
            << writeJson(c.value.is_number_float() && !std::isfinite(c.value.get<double>()) ? Json("nf") : c.value);
    }
}

TEST(RequireTextMaxLength, CountsUtf16) {
    EXPECT_TRUE(messageOf([] { requireTextMaxLength(Json(std::string(64, 'a')), "Name", 64); }).empty());
    EXPECT_EQ(messageOf([] { requireTextMaxLength(Json(std::string(65, 'a')), "Name", 64); }),
              "Name: Text mit höchstens 64 Zeichen erforderlich.");
    EXPECT_FALSE(messageOf([] { requireTextMaxLength(Json(nullptr), "Name"); }).empty());
    // Three emoji are 12 bytes and 3 code points but 6 UTF-16 units. Refusal at 5 and acceptance
    // at 6 therefore prove which of them is counted.
    std::string emoji;
    for (int i = 0; i < 3; ++i) emoji += "\xF0\x9F\x98\x80";
    EXPECT_FALSE(messageOf([&] { requireTextMaxLength(Json(emoji), "Name", 5); }).empty());
    EXPECT_TRUE(messageOf([&] { requireTextMaxLength(Json(emoji), "Name", 6); }).empty());
    // Without a limit from the caller, 500 applies, and the sentence names it.
    EXPECT_EQ(messageOf([] { requireTextMaxLength(Json(std::string(501, 'a')), "Notiz"); }),
              "Notiz: Text mit höchstens 500 Zeichen erforderlich.");
}

// The form is exact, with full digits and no blanks around it, and the day must exist. Leap years
// follow the century rule: 1900 has no 29 February, 2000 has one.
TEST(RequireIsoDate, RealCalendarDatesOnly) {
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"2024-02-29", true}, {"2023-02-29", false}, {"2023-13-01", false}, {"2023-04-31", false},
        {"2024-2-01", false}, {"2024-02-30", false}, {" 2024-02-01", false}, {"2024-02-01 ", false},
        {"0000-01-01", true}, {"9999-12-31", true},  {"1900-02-29", false}, {"2000-02-29", true},
        {"2024-00-10", false}, {"2024-01-00", false}, {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messageOf([&] { requireIsoDate(Json(c.text), "Datum"); }).empty(), c.ok) << c.text;
    }
    EXPECT_EQ(messageOf([] { requireIsoDate(Json(20240101), "Berichtsdatum"); }),
              "Berichtsdatum: gültiges Datum erforderlich.");
    // Empty text passes only with this last argument; the table above refuses it without.
    EXPECT_TRUE(messageOf([] { requireIsoDate(Json(""), "Datum", true); }).empty());
}

// What counts is the number of lists around a value, not the value's own kind. A number or an
// empty list inside 16 lists passes, while either one inside 17 is too deep.
TEST(CheckImportedJson, DepthBoundary) {
    EXPECT_TRUE(messageOf([] { checkImportedJson(nested(16, Json(1))); }).empty());
    EXPECT_TRUE(messageOf([] { checkImportedJson(nested(16, Json::array())); }).empty());
    EXPECT_EQ(messageOf([] { checkImportedJson(nested(17, Json(1))); }), "Datei zu tief verschachtelt.");
    EXPECT_EQ(messageOf([] { checkImportedJson(nested(16, Json::array({Json::array()}))); }),
              "Datei zu tief verschachtelt.");
}

// Forbidden keys are found at any level, also in objects within lists, and whatever value they
// hold. The match is exact, so other capitals make a key allowed.
TEST(CheckImportedJson, ForbiddenKeysAndNonFiniteNumbers) {
    EXPECT_EQ(messageOf([] { checkImportedJson(parseJson(R"({"a":[{"b":1},{"constructor":2}]})")); }),
              "Ungültiger Importschlüssel.");
    EXPECT_EQ(messageOf([] { checkImportedJson(parseJson(R"({"__proto__":{}})")); }), "Ungültiger Importschlüssel.");
    EXPECT_EQ(messageOf([] { checkImportedJson(parseJson(R"({"x":{"prototype":1}})")); }),
              "Ungültiger Importschlüssel.");
    EXPECT_TRUE(messageOf([] { checkImportedJson(parseJson(R"({"Constructor":1,"PROTOTYPE":2})")); }).empty());
    Json v = Json::object();
    v["n"] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(messageOf([&] { checkImportedJson(v); }), "Zahlen müssen endlich sein.");
    // Depth first in key order: the deep value before the later bad key.
    Json order = Json::object();
    order["deep"] = nested(17, Json(1));
    order["__proto__"] = 1;
    EXPECT_EQ(messageOf([&] { checkImportedJson(order); }), "Datei zu tief verschachtelt.");
}

TEST(DottedPaths, SetAndRead) {
    Json p = parseJson(R"({"system":{"surfaces":[{"kwp":1},{"kwp":2}]},"meta":{},"planner":null})");
    setValueAtPath(p, "system.surfaces.0.kwp", Json(5.5));
    EXPECT_EQ(readNumber(p["system"]["surfaces"][0]["kwp"]), 5.5);
    // The last key of a path may be new in an object, but the objects on the way to it must exist;
    // they are not created, as the missing.key case shows.
    setValueAtPath(p, "meta.newKey", Json("x"));
    EXPECT_EQ(p["meta"]["newKey"], "x");
    // The list holds two surfaces, so 0 and 1 are the valid positions. A position past the end and
    // a step that is not a number are both errors.
    EXPECT_THROW(setValueAtPath(p, "system.surfaces.5.kwp", Json(1)), PathError);
    EXPECT_THROW(setValueAtPath(p, "system.surfaces.x.kwp", Json(1)), PathError);
    EXPECT_THROW(setValueAtPath(p, "missing.key", Json(1)), PathError);
    EXPECT_THROW(setValueAtPath(p, "system.surfaces.2", Json(1)), PathError);  // lists never grow
    // Reading is milder than setting: a null or an absent key on the way ends the walk with null.
    // A position outside a list still throws.
    EXPECT_TRUE(readValueAtPath(p, "planner.roofs.0.name").is_null());
    EXPECT_TRUE(readValueAtPath(p, "meta.absent.deeper").is_null());
    EXPECT_EQ(readValueAtPath(p, "system.surfaces.1.kwp"), 2);
    EXPECT_THROW(readValueAtPath(p, "system.surfaces.7"), PathError);
    // Relies on the text stored in newKey above: a path cannot step into a text, and that is an
    // error rather than null.
    EXPECT_THROW(readValueAtPath(p, "meta.newKey.x"), PathError);
}
