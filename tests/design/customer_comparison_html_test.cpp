/*
 * Checks the self-contained HTML page that shows customers their plant variants.
 * buildCustomerComparisonHtml takes the project, a comparison result and an ISO date; for each
 * suggestion it looks up the row with the same id and writes one article. The helpers build these
 * inputs with just the members the page needs. Figures pass through German number formatting and
 * inserted text through HTML escaping, and the expectations compare literal markup, so even a
 * changed space can fail a test.
 */
#include <gtest/gtest.h>

#include <string>

#include "design/customer_comparison_html.hpp"

namespace vantero {
namespace {

// The fixed start of the page, cut off inside the stylesheet so that later style rules can change
// freely. The policy blocks scripts and external resources and admits inline styles.
const char* kPrefix =
    "<!doctype html><html lang=\"de\"><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width, "
    "initial-scale=1\"><meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
    "'unsafe-inline'\"><title>Vantero · Anlagenvergleich</title><style>body{font:16px system-ui,sans-serif;";

Json project(const std::string& title = "Haus Müller", const std::string& number = "P-17") {
    return {{"meta", {{"title", title}, {"projectNo", number}}}};
}

// The values are picked to show rounding: autarky is a fraction that appears as a percentage
// (0.4567 becomes 45,7 %), and npv is a negative half.
Json rowA() {
    return parseJson(R"({"id": "a", "name": "Süd 9,9 kWp", "kwp": 9.8765, "acKw": 8, "storageKwh": 0, "invest": 12345.6,
                         "npv": -250.5, "autarky": 0.4567, "pv": 9876.4, "storageAssumption": false})");
}

Json result(Json rows, Json suggestions, Json differences = Json::array(), const std::string& scope = "Umfang") {
    return {{"rows", std::move(rows)}, {"suggestions", std::move(suggestions)},
            {"assumptionDifferences", std::move(differences)}, {"scope", scope}};
}

// The id has to match a row in the same result, since the article takes its name and figures from
// there.
Json suggestion(const std::string& goal, const std::string& id, const std::string& reason) {
    return {{"goal", goal}, {"id", id}, {"reason", reason}};
}

TEST(CustomerComparisonHtml, WholePageForOneSuggestion) {
    const std::string page = buildCustomerComparisonHtml(
        project(), result(Json::array({rowA()}), Json::array({suggestion("Niedrigste Investition", "a", "Günstig")})),
        "2026-03-15");
    // 9.8765 becomes 9,88 and 12345.6 becomes 12.346. The half in -250.5 rounds away from zero to
    // −251, written with the typographic minus sign, not a hyphen. The ISO date is turned into
    // day, month and year.
    const std::string expectedTail =
        "</style><main><p class=\"tag\">Vantero · Ihre Anlagenvarianten</p><h1>Haus Müller</h1><p>Projekt P-17 · "
        "Vergleich vom 15.03.2026</p><div class=\"grid\"><article><span class=\"tag\">Niedrigste Investition</span>"
        "<h2>Süd 9,9 kWp</h2><dl><dt>PV-Leistung</dt><dd>9,88 kWp</dd><dt>Speicher</dt><dd>0,0 kWh</dd>"
        "<dt>Investition</dt><dd>12.346 €</dd><dt>Jahreserzeugung</dt><dd>9.876 kWh</dd><dt>Eigenversorgung</dt>"
        "<dd>45,7 %</dd><dt>Projektkapitalwert</dt><dd>−251 €</dd></dl><p>Günstig</p></article></div><footer>"
        "<p>Umfang</p><p>Gleiche Vorschläge können mehrere Ziele erfüllen. Kapitalwerte beruhen auf den im Projekt "
        "bestätigten Kosten, Strompreis- und Ertragsannahmen; sie sind keine Renditezusage.</p><p>Abweichende "
        "Annahmen: Keine in den verglichenen Bereichen</p></footer></main></html>";
    EXPECT_EQ(page.rfind(kPrefix, 0), 0u);
    // Must stop the test on failure: with a shorter page the unsigned subtraction in the next line
    // would wrap and substr would throw.
    ASSERT_GE(page.size(), expectedTail.size());
    EXPECT_EQ(page.substr(page.size() - expectedTail.size()), expectedTail);
    EXPECT_NE(page.find("break-inside:avoid}} </style>"), std::string::npos);
    // The page is one line and starts without a UTF-8 byte order mark.
    EXPECT_EQ(page.find('\n'), std::string::npos);
    EXPECT_NE(page.substr(0, 3), "\xEF\xBB\xBF");
}

TEST(CustomerComparisonHtml, EscapesEveryInsertedText) {
    const std::string page = buildCustomerComparisonHtml(
        project("<Dach/Süd> & \"Haus\"", "1'2"),
        result(Json::array({rowA()}), Json::array({suggestion("Ziel", "a", "a<b")}), Json::array({"Tarif's", "x/y"}),
               "Kunde's Umfang"),
        "2026-03-15");
    // The ampersand appears as &amp; while the other entities stay intact, so escaping has to
    // handle it first or work in a single pass; otherwise &lt; would turn into &amp;lt;.
    EXPECT_NE(page.find("<h1>&lt;Dach&#47;Süd&gt; &amp; &quot;Haus&quot;</h1>"), std::string::npos);
    EXPECT_NE(page.find("Projekt 1&#39;2 · "), std::string::npos);
    EXPECT_NE(page.find("<p>a&lt;b</p>"), std::string::npos);
    EXPECT_NE(page.find("<footer><p>Kunde&#39;s Umfang</p>"), std::string::npos);
    // Each difference is escaped, and the list is joined with a comma and a space.
    EXPECT_NE(page.find("Abweichende Annahmen: Tarif&#39;s, x&#47;y</p></footer>"), std::string::npos);
}

TEST(CustomerComparisonHtml, MissingNumbersStorageNoteAndSharedRows) {
    Json row = rowA();
    // Missing values are not treated alike: an absent kwp shows a dash, while an absent autarky
    // shows 0,0 %.
    row.erase("kwp");
    row.erase("autarky");
    row["storageAssumption"] = true;
    // Three goals point to the same row and must give three separate articles, not one merged
    // article.
    const Json suggestions = Json::array({suggestion("Höchster Projektkapitalwert", "a", "r1"),
                                          suggestion("Niedrigste Investition", "a", "r2"),
                                          suggestion("Höchste Eigenversorgung / Erzeugung", "a", "r3")});
    const std::string page = buildCustomerComparisonHtml(project(), result(Json::array({row}), suggestions), "2026-03-15");
    EXPECT_NE(page.find("<dt>PV-Leistung</dt><dd>– kWp</dd>"), std::string::npos);
    EXPECT_NE(page.find("<dt>Eigenversorgung</dt><dd>0,0 %</dd>"), std::string::npos);
    const std::string note =
        "<p>r2</p><p class=\"note\">Speichergröße als Auslegungssensitivität; konkretes Gerät noch zu bestätigen.</p>"
        "</article>";
    EXPECT_NE(page.find(note), std::string::npos);
    std::size_t articles = 0;
    // Resuming one character after the last hit lets the search move on and end.
    for (std::size_t at = page.find("<article>"); at != std::string::npos; at = page.find("<article>", at + 1)) ++articles;
    EXPECT_EQ(articles, 3u);
}

TEST(CustomerComparisonHtml, NumbersRoundHalvesAwayFromZeroAndGroupThousands) {
    struct Case {
        const char* name;
        Json value;
        int decimals;
        const char* expected;
    };
    // The double nearest to 1.005 lies slightly below it, so plainly rounding the binary value
    // would give 1,00; the expected 1,01 needs rounding by the decimal value. A numeric string
    // such as "5" is not a number here and gives the dash, as null does.
    const Case cases[] = {
        {"half up", 2.5, 0, "3"},          {"negative half", -2.5, 0, "−3"},   {"two decimals", 1.005, 2, "1,01"},
        {"thousands", 1234567.4, 0, "1.234.567"}, {"zero", 0, 1, "0,0"},        {"text", "5", 1, "–"},
        {"null", nullptr, 2, "–"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatHtmlNumber(c.value, c.decimals), c.expected) << c.name;
}

}  // namespace
}  // namespace vantero
