// SAPM profile text: the byte limit before decoding, the outside-JSON guard,
// the profile rules and the empty template.
#include "catalog/sapm_profile_text.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Meets every rule the cases below break one at a time: C0 + C1 is 1, the cell count is whole, and
// the range takes in 1,000 W/m² and 25 °C. Changing a value here can make several tests fail for
// the wrong reason.
Json validProfile() {
    return parseJson(R"({"kind": "vantero.sapm-profile", "version": 1, "module": "Sonnwerk SW-400 M",
      "source": "Prüfbericht PB-2026-17, Labor Nord", "referencePowerW": 400,
      "range": {"irradianceMin": 100, "irradianceMax": 1100, "temperatureMin": -10, "temperatureMax": 75},
      "coefficients": {"C0": 1.0, "C1": 0.0, "C2": -0.5, "C3": -20.0, "Aimp": -0.0004, "Bvmpo": -0.15,
        "Mbvmp": 0.0, "N": 1.1, "Cells_in_Series": 72, "Vmpo": 41.2}})");
}

// Sends the profile through its text form, as the parser takes text, and returns the refusal, or
// an empty string if it is accepted.
std::string failureOf(const Json& profile) {
    return sentenceOf([&] { parseSapmProfileText(writeJsonIndented(profile)); });
}

TEST(SapmProfileText, ValidProfileComesBackAsObject) {
    const Json profile = validProfile();
    EXPECT_EQ(parseSapmProfileText(writeJsonIndented(profile)), profile);
}

TEST(SapmProfileText, ByteLimitCountsUtf8) {
    // Pad the source with umlauts ("ä" is two bytes) to exactly 50,000 bytes.
    Json profile = validProfile();
    const std::string base = writeJsonIndented(profile);
    // The subtraction is unsigned, so the sample has to stay below 50,000 bytes or the padding
    // would wrap to a huge number.
    const std::size_t pad = 50000 - base.size();
    ASSERT_EQ(pad % 2, 0u) << "adjust the sample so the padding is whole umlauts";
    std::string umlauts;
    for (std::size_t k = 0; k < pad / 2; ++k) umlauts += "ä";
    profile["source"] = profile["source"].get<std::string>() + umlauts;
    // The source then passes 1,500 characters; what matters here is which
    // rule speaks first.
    const std::string exact = writeJsonIndented(profile);
    ASSERT_EQ(exact.size(), 50000u);
    // At exactly 50,000 bytes the size check lets the text through, and the length of the source
    // is what gets refused.
    EXPECT_EQ(sentenceOf([&] { parseSapmProfileText(exact); }), "SAPM Quelle: Text mit höchstens 1.500 Zeichen erforderlich.");
    // One trailing blank changes nothing in the JSON but makes 50,001 bytes, and now the size is
    // reported before the source.
    EXPECT_EQ(sentenceOf([&] { parseSapmProfileText(exact + " "); }), "Kennlinienprofil ist zu groß.");
}

TEST(SapmProfileText, Rules) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        // The expected refusal; empty where the change must still be accepted.
        std::string sentence;
    };
    const std::string sum = "SAPM: ganze Zellzahl und C0 + C1 = 1 (Rundung höchstens 0,01) erforderlich.";
    // With C1 at 0 the sum is C0 itself: 0.995 is off by 0.005 and passes, 1.02 is off by 0.02 and
    // fails. A cell count of 60.5 shares that sentence. An upper limit of 900 leaves out the 1,000
    // W/m² of STC.
    const Case cases[] = {
        {"C0 0.995", [](Json& p) { p["coefficients"]["C0"] = 0.995; }, ""},
        {"C0 1.02", [](Json& p) { p["coefficients"]["C0"] = 1.02; }, sum},
        {"60 cells", [](Json& p) { p["coefficients"]["Cells_in_Series"] = 60; }, ""},
        {"60.5 cells", [](Json& p) { p["coefficients"]["Cells_in_Series"] = 60.5; }, sum},
        {"100 to 900 W/m²",
         [](Json& p) {
             p["range"]["irradianceMin"] = 100;
             p["range"]["irradianceMax"] = 900;
         },
         "SAPM-Profilbereich muss STC (1.000 W/m², 25 °C) einschließen."},
        {"forbidden key", [](Json& p) { p["coefficients"]["constructor"] = 1; }, "Ungültiger Importschlüssel."},
    };
    for (const Case& c : cases) {
        // A new profile for each case keeps the changes from adding up.
        Json profile = validProfile();
        c.change(profile);
        EXPECT_EQ(failureOf(profile), c.sentence) << c.name;
    }
    // For text cut off in the middle it matters that it is refused; the wording is left open.
    EXPECT_FALSE(sentenceOf([] { parseSapmProfileText("{\"kind\": "); }).empty());
}

TEST(SapmProfileText, EmptyTemplateNamesEveryKeyAndIsRefusedUnchanged) {
    const Json empty = emptySapmProfileTemplate();
    // Compared as text, so the order of the keys is fixed along with their names.
    EXPECT_EQ(writeJson(empty),
              R"({"kind":"vantero.sapm-profile","version":1,"module":"","source":"","referencePowerW":null,)"
              R"("range":{"irradianceMin":null,"irradianceMax":null,"temperatureMin":null,"temperatureMax":null},)"
              R"("coefficients":{"C0":null,"C1":null,"C2":null,"C3":null,"Aimp":null,"Bvmpo":null,"Mbvmp":null,)"
              R"("N":null,"Cells_in_Series":null,"Vmpo":null}})");
    // The blank module and source are reported ahead of the numbers that are still null.
    EXPECT_EQ(failureOf(empty), "Modulbezeichnung und Parameterquelle des SAPM-Profils fehlen.");
}

}  // namespace
}  // namespace vantero
