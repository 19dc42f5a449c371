/*
 * Checks which German sentence validateYieldUncertainty and checkCorrelationMatrix give for a
 * broken yieldUncertainty record, and that sound records pass. The tests start mostly from one
 * valid project, change a copy of it by a dotted path or by swapping its lists, and compare the
 * FormatError text with the expected one, where "" stands for a pass. The flag of
 * validateYieldUncertainty separates two levels: the lenient one looks at form, the strict one
 * also asks for confirmation and complete evidence while the record is enabled. Because texts are
 * compared whole, a reworded message or a changed order of rules fails here.
 */
#include "engine/electrical/yield_uncertainty.hpp"

#include <gtest/gtest.h>

#include <string>

#include "document/json.hpp"
#include "engine/electrical/yield_test_support.hpp"

using namespace vantero;
using testing_support::edited;
using testing_support::errorOf;
using testing_support::without;

namespace {

// The defaults satisfy the strict check: a sigma of 3.0 lies within 0 to 30, and name and source
// are not blank. A test thus breaks one field and leaves the others valid.
Json component(const std::string& id, const char* kind = "persistent") {
    return Json{{"id", id}, {"name", "Wetter " + id}, {"kind", kind}, {"sigmaPercent", 3.0}, {"source", "Gutachten"}};
}

// The order of a and b carries no meaning for the validator, but rho and the two ids must fit the
// components of the record it is put into.
Json correlation(const std::string& a, const std::string& b, double rho) {
    return Json{{"a", a}, {"b", b}, {"rho", rho}, {"source", "Messreihe 2010–2020"}};
}

// An enabled, confirmed record that passes the strict check.
Json project() {
    // The basis longTerm goes with a normalizationFactor of exactly 1.0; changing the factor alone
    // to 0.98 already fails the strict check.
    Json p = parseJson(R"({"schemaVersion": 26, "yieldUncertainty": {
        "version": 1, "enabled": true, "confirmed": true, "basis": "longTerm",
        "source": "PVGIS 2005–2020", "normalizationFactor": 1.0, "years": 10,
        "annualCorrelation": 0.0, "correlationSource": "Unabhängigkeit je Ursache belegt",
        "components": [], "correlations": []}})");
    // A and B are persistent and C is annual, so one record offers both a permitted pair (A, B)
    // and a forbidden one across time groups (A, C). Paths such as components.2 in the tests rely
    // on this order.
    p["yieldUncertainty"]["components"] = Json::array({component("A"), component("B"), component("C", "annual")});
    // Cases that edit correlations.0 change this entry. Renaming or removing A or B also leaves it
    // pointing at an unknown id.
    p["yieldUncertainty"]["correlations"] = Json::array({correlation("A", "B", 0.3)});
    return p;
}

// Joins prefix and number, so "u" and 3 give "u3"; distinct numbers keep the ids unique, as the
// validator demands.
std::string numberedId(const char* prefix, int i) {
    std::string id(prefix);
    id += std::to_string(i);
    return id;
}

// The form check as it applies while saving: gaps in the evidence pass, malformed values do not.
std::string lenient(const Json& p) {
    return errorOf([&] { validateYieldUncertainty(p, false); });
}
// Form check plus the completeness rules, which take effect only when the record is enabled.
std::string strict(const Json& p) {
    return errorOf([&] { validateYieldUncertainty(p, true); });
}

// Both lists are replaced together because a correlation must name existing ids; new components
// with the old A–B entry could fail for that reason instead of the tested one. The project is
// taken by value, so the caller's copy stays as it was.
Json withCorrelations(Json p, Json components, Json correlations) {
    p["yieldUncertainty"]["components"] = std::move(components);
    p["yieldUncertainty"]["correlations"] = std::move(correlations);
    return p;
}

}  // namespace

TEST(YieldUncertainty, ValidRecordsPass) {
    EXPECT_EQ(strict(project()), "");
    // Without a yieldUncertainty record an older format is fine; the demand for format 26 arises
    // once the record is present.
    EXPECT_EQ(lenient(parseJson(R"({"schemaVersion": 12})")), "");
    // The record as the editor creates it.
    const Json created = parseJson(R"({"schemaVersion": 26, "yieldUncertainty": {"version": 1, "enabled": false,
        "confirmed": false, "basis": "", "source": "", "normalizationFactor": 1.0, "years": 1,
        "annualCorrelation": 0.0, "correlationSource": "", "components": [], "correlations": []}})");
    EXPECT_EQ(strict(created), "");
    // An empty component list passes unless the strict check of an enabled record runs.
    const Json enabledEmpty = edited(created, "yieldUncertainty.enabled", true);
    EXPECT_EQ(lenient(enabledEmpty), "");
    // This record is also unconfirmed and has a blank basis and source, so the test asks for some
    // sentence and not for a particular one.
    EXPECT_NE(strict(enabledEmpty), "");
}

// Limits are probed from just outside: 2001 characters against 2,000, 1001 against 1,000, 21
// components against 20. The years value 2.5 lies within 1 to 50 and is still refused, because a
// whole number is needed.
TEST(YieldUncertainty, FormRules) {
    const Json p = project();
    Json components21 = Json::array();
    // The ids u-0 to u-20 leave the A–B correlation without its components, yet the size sentence
    // is expected: the size test has to run before ids are looked up.
    for (int i = 0; i < 21; ++i) components21.push_back(component(numberedId("u-", i)));
    const struct {
        const char* name;
        Json project;
        const char* message;
    } cases[] = {
        {"format 25", edited(p, "schemaVersion", 25), "Ertragsunsicherheit benötigt Projektformat 26."},
        {"not an object", edited(p, "yieldUncertainty", "x"), "Ertragsunsicherheit benötigt Projektformat 26."},
        {"version 2", edited(p, "yieldUncertainty.version", 2), "Ertragsunsicherheit benötigt Projektformat 26."},
        {"enabled text", edited(p, "yieldUncertainty.enabled", "ja"), "Ertragsunsicherheit benötigt Projektformat 26."},
        {"basis long", edited(p, "yieldUncertainty.basis", std::string(2001, 'b')),
         "Unsicherheit Wetterbasis: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"source missing", without(p, "yieldUncertainty.source"),
         "Unsicherheit Quelle: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"correlationSource number", edited(p, "yieldUncertainty.correlationSource", 1),
         "Unsicherheit Beleg für zeitliche Korrelation: Text erforderlich."},
        {"normalization", edited(p, "yieldUncertainty.normalizationFactor", 1.6),
         "Normierung auf langjähriges Mittel: gültige Zahl von 0,5 bis 1,5 erforderlich."},
        {"years real", edited(p, "yieldUncertainty.years", 2.5),
         "Mittelungsdauer Jahre: gültige Zahl von 1 bis 50 erforderlich."},
        {"annual correlation", edited(p, "yieldUncertainty.annualCorrelation", 0.995),
         "Jahreskorrelation: gültige Zahl von −0,99 bis 0,99 erforderlich."},
        {"21 components", edited(p, "yieldUncertainty.components", components21), "Unsicherheitsbudget zu groß."},
        {"components not a list", edited(p, "yieldUncertainty.components", Json::object()),
         "Unsicherheitsbudget zu groß."},
        {"empty id", edited(p, "yieldUncertainty.components.1.id", ""),
         "Eindeutige Kennungen für Unsicherheiten erforderlich."},
        {"repeated id", edited(p, "yieldUncertainty.components.2.id", "A"),
         "Eindeutige Kennungen für Unsicherheiten erforderlich."},
        {"component not object", edited(p, "yieldUncertainty.components.0", 7),
         "Eindeutige Kennungen für Unsicherheiten erforderlich."},
        {"name long", edited(p, "yieldUncertainty.components.0.name", std::string(1001, 'n')),
         "Unsicherheit Name: Text mit höchstens 1.000 Zeichen erforderlich."},
        {"kind", edited(p, "yieldUncertainty.components.0.kind", "yearly"),
         "Unsicherheit als dauerhaft oder jährlich kennzeichnen."},
        {"sigma", edited(p, "yieldUncertainty.components.0.sigmaPercent", 30.5),
         "Relative Standardabweichung (%): gültige Zahl von 0 bis 30 erforderlich."},
        {"self correlation", edited(p, "yieldUncertainty.correlations.0.b", "A"),
         "Korrelation benötigt zwei verschiedene vorhandene Kennungen."},
        {"unknown id", edited(p, "yieldUncertainty.correlations.0.b", "Z"),
         "Korrelation benötigt zwei verschiedene vorhandene Kennungen."},
        {"rho", edited(p, "yieldUncertainty.correlations.0.rho", -1.5),
         "Korrelation: gültige Zahl von −1 bis 1 erforderlich."},
        {"correlation source", edited(p, "yieldUncertainty.correlations.0.source", std::string(1001, 's')),
         "Korrelationsquelle: Text mit höchstens 1.000 Zeichen erforderlich."},
        {"across time groups", edited(p, "yieldUncertainty.correlations.0.b", "C"),
         "Korrelationen nur innerhalb derselben zeitlichen Gruppe; gemeinsame Ursachen in einer Komponente bündeln."},
    };
    for (const auto& c : cases) {
        // The case name is printed on failure, and EXPECT lets the remaining cases run.
        EXPECT_EQ(lenient(c.project), c.message) << c.name;
    }
    // (A, B) and (B, A) name the same pair.
    Json twice = p;
    // The valid record already holds (A, B), so the reversed pair is a duplicate although its rho
    // of 0.1 differs from 0.3.
    twice["yieldUncertainty"]["correlations"].push_back(correlation("B", "A", 0.1));
    EXPECT_EQ(lenient(twice), "Korrelation doppelt.");
}

// Twenty components have 20 · 19 / 2 = 190 distinct pairs, the largest list that is accepted. With
// 0.1 for every pair the matrix has the eigenvalues 0.9 and 1 + 19 · 0.1 = 2.9, so it is also
// positive definite.
TEST(YieldUncertainty, TwentyComponentsWithAllPairsPassTheSizeTest) {
    Json components = Json::array();
    Json correlations = Json::array();
    for (int i = 0; i < 20; ++i) components.push_back(component(numberedId("u", i)));
    for (int i = 0; i < 20; ++i) {
        for (int k = i + 1; k < 20; ++k)
            correlations.push_back(correlation(numberedId("u", i), numberedId("u", k), 0.1));
    }
    // ASSERT ends the test here on a wrong count, since the checks below only mean something
    // exactly at the limit.
    ASSERT_EQ(correlations.size(), 190u);
    const Json p = withCorrelations(project(), components, correlations);
    EXPECT_EQ(strict(p), "");
    Json tooMany = p;
    // Entry 191 repeats the pair u0–u1, but the size sentence must come first, not the one for
    // duplicates.
    tooMany["yieldUncertainty"]["correlations"].push_back(correlation("u0", "u1", 0.1));
    EXPECT_EQ(lenient(tooMany), "Unsicherheitsbudget zu groß.");
}

// In the first case the determinant is 1 − 2 · 0.729 − 3 · 0.81 = −2.888, so no such correlations
// can exist. In the second, A equals B and A equals C while the unstated pair B–C counts as 0;
// that matrix is not semidefinite either, but the more specific sentence wins. All ones is
// singular and still allowed.
TEST(CorrelationMatrix, ContradictoryMatricesAreRefused) {
    // C is persistent here, unlike in project(), so that the rule on time groups does not stop
    // these pairs before the matrix is examined.
    const Json abc = Json::array({component("A"), component("B"), component("C")});
    const struct {
        const char* name;
        Json correlations;
        const char* message;
    } cases[] = {
        {"not semidefinite",
         Json::array({correlation("A", "B", 0.9), correlation("A", "C", 0.9), correlation("B", "C", -0.9)}),
         "Korrelationsmatrix ist nicht positiv semidefinit."},
        {"full correlations disagree", Json::array({correlation("A", "B", 1.0), correlation("A", "C", 1.0)}),
         "Widersprüchliche vollständige Korrelationen."},
        {"full correlations agree",
         Json::array({correlation("A", "B", 1.0), correlation("A", "C", 1.0), correlation("B", "C", 1.0)}), ""},
    };
    for (const auto& c : cases) {
        const Json p = withCorrelations(project(), abc, c.correlations);
        EXPECT_EQ(lenient(p), c.message) << c.name;
        // Called directly, the matrix check must give the same sentence as through the validator.
        EXPECT_EQ(errorOf([&] { checkCorrelationMatrix(p["yieldUncertainty"]); }), c.message) << c.name;
    }
}

TEST(CorrelationMatrix, ReturnsTheMatrixInComponentOrder) {
    const Json p = withCorrelations(project(), Json::array({component("A"), component("B"), component("C")}),
                                    Json::array({correlation("C", "A", 0.25), {{"a", "B"}, {"b", "C"}, {"rho", "x"}}}));
    // The pair given as (C, A) fills both [0][2] and [2][0]. The entry for B and C has a text as
    // rho and counts as 0 instead of throwing, so the function can be used on a record that has
    // not been validated.
    const auto m = checkCorrelationMatrix(p["yieldUncertainty"]);
    const std::vector<std::vector<double>> expected{{1.0, 0.0, 0.25}, {0.0, 1.0, 0.0}, {0.25, 0.0, 1.0}};
    // Exact comparison of doubles works because 0, 0.25 and 1 are represented exactly and are
    // copied, not calculated.
    EXPECT_EQ(m, expected);
}

// The "no components" case empties the correlations too, as a leftover A–B entry would already
// break a form rule. The last two cases share the factor 0.98: it fails with longTerm and passes
// with normalizedYear.
TEST(YieldUncertainty, StrictRules) {
    const Json p = project();
    const struct {
        const char* name;
        Json project;
        const char* message;
    } cases[] = {
        {"unconfirmed", edited(p, "yieldUncertainty.confirmed", false),
         "Wetterbasis, Normierung, Korrelationsannahmen und Unsicherheitsbudget belegen und bestätigen."},
        {"basis undecided", edited(p, "yieldUncertainty.basis", ""),
         "Wetterbasis, Normierung, Korrelationsannahmen und Unsicherheitsbudget belegen und bestätigen."},
        {"source blank", edited(p, "yieldUncertainty.source", " "),
         "Wetterbasis, Normierung, Korrelationsannahmen und Unsicherheitsbudget belegen und bestätigen."},
        {"no components", withCorrelations(p, Json::array(), Json::array()),
         "Jede Unsicherheitskomponente benötigt Namen, Standardabweichung und Quelle."},
        {"component source blank", edited(p, "yieldUncertainty.components.2.source", "\n"),
         "Jede Unsicherheitskomponente benötigt Namen, Standardabweichung und Quelle."},
        {"sigma null", edited(p, "yieldUncertainty.components.1.sigmaPercent", nullptr),
         "Relative Standardabweichung (%): gültige Zahl von 0 bis 30 erforderlich."},
        {"correlation source blank", edited(p, "yieldUncertainty.correlations.0.source", ""),
         "Korrelationsquellen fehlen."},
        {"long term normalised", edited(p, "yieldUncertainty.normalizationFactor", 0.98),
         "Langjährige repräsentative Basis benötigt Normierungsfaktor 1."},
        {"normalised year",
         edited(edited(p, "yieldUncertainty.normalizationFactor", 0.98), "yieldUncertainty.basis", "normalizedYear"),
         ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(strict(c.project), c.message) << c.name;
        // None of these is tested while saving, nor for a record that is switched off.
        EXPECT_EQ(lenient(c.project), "") << c.name;
        // Switching the same broken record off must silence the strict rules entirely.
        EXPECT_EQ(strict(edited(c.project, "yieldUncertainty.enabled", false)), "") << c.name;
    }
}

TEST(YieldUncertainty, FirstBrokenRuleDecides) {
    // A form error in a correlation comes before the strict completeness rules.
    Json p = edited(edited(project(), "yieldUncertainty.confirmed", false), "yieldUncertainty.correlations.0.rho", 2.0);
    EXPECT_EQ(strict(p), "Korrelation: gültige Zahl von −1 bis 1 erforderlich.");
    // Component rules run component by component: the earlier component speaks.
    p = edited(edited(project(), "yieldUncertainty.components.0.kind", "x"), "yieldUncertainty.components.1.id", "A");
    // The second component repeats the id A, so a separate pass over all ids would report that
    // first. B is gone as well, which leaves the correlation dangling, but component rules come
    // before correlation rules.
    EXPECT_EQ(lenient(p), "Unsicherheit als dauerhaft oder jährlich kennzeichnen.");
    // Within one component the id comes before its texts.
    p = edited(edited(project(), "yieldUncertainty.components.1.name", 5), "yieldUncertainty.components.1.id", "A");
    EXPECT_EQ(lenient(p), "Eindeutige Kennungen für Unsicherheiten erforderlich.");
    // Among the strict rules the confirmation speaks before the normalisation.
    p = edited(edited(project(), "yieldUncertainty.confirmed", false), "yieldUncertainty.normalizationFactor", 0.9);
    EXPECT_EQ(strict(p),
              "Wetterbasis, Normierung, Korrelationsannahmen und Unsicherheitsbudget belegen und bestätigen.");
}
