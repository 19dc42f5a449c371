/*
 * Checks the rules for the module power model settings, the pvResponse block, and for the SAPM
 * profile such a block may carry. The tables start from a valid block or profile, apply an edit
 * and compare the refusal sentence, with an empty string standing for acceptance. The validator
 * for a single block is run first without and then with its strict flag. The project-wide
 * validator is then shown to pick strictness by where a block sits and whether a surface with
 * power uses it. The profile rules are tested directly at the end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/electrical/pv_response_settings.hpp"

namespace vantero {
namespace {

// Catches FormatError alone, so another exception escapes and fails the test instead of passing
// for a refusal. Returning "" for acceptance lets valid and refused cases share one table.
std::string messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}

// This profile meets the rules that span several fields: C0 + C1 = 1.01 − 0.01 = 1, 66 is a whole
// cell count, and the range contains 1000 W/m² and 25 °C. If one of these stopped holding,
// unrelated cases would report the wrong sentence.
Json validProfile() {
    return parseJson(R"({"kind":"vantero.sapm-profile","version":1,"module":"Beispielmodul 400",
        "source":"Labormessung 2025","referencePowerW":400,
        "range":{"irradianceMin":200,"irradianceMax":1100,"temperatureMin":-10,"temperatureMax":75},
        "coefficients":{"C0":1.01,"C1":-0.01,"C2":0.1,"C3":-4.0,"Aimp":0.0003,"Bvmpo":-0.14,
                        "Mbvmp":0.0,"N":1.2,"Cells_in_Series":66,"Vmpo":37.5}})");
}

// Version, model name and profile belong together: version 1 does not know "sapm", and the
// validator refuses the model without a profile. A project must have at least format 19 to hold
// this block.
Json sapmBlock() {
    Json block = defaultPvResponse();
    block["version"] = 2;
    block["model"] = "sapm";
    block["profile"] = validProfile();
    return block;
}

// The form checks of a block need no more from the project than its format number. The strict
// tests add location and system themselves.
Json project(int schemaVersion) {
    Json p = Json::object();
    p["schemaVersion"] = schemaVersion;
    return p;
}

TEST(PvResponseSettings, DefaultsAndTemplate) {
    // Comparing the written text fixes the key order and the number form as well as the values:
    // 25.0 must not turn into 25.
    EXPECT_EQ(writeJson(defaultPvResponse()),
              R"({"enabled":false,"version":1,"gammaP":-0.004,"u0":25.0,"u1":6.84,"cellDeltaT":0.0,)"
              R"("source":"","confirmed":false})");
    // Null marks a number still to be entered. The template is therefore not a valid profile yet;
    // a null referencePowerW, for one, is refused.
    EXPECT_EQ(writeJson(emptySapmProfile()),
              R"({"kind":"vantero.sapm-profile","version":1,"module":"","source":"","referencePowerW":null,)"
              R"("range":{"irradianceMin":null,"irradianceMax":null,"temperatureMin":null,"temperatureMax":null},)"
              R"("coefficients":{"C0":null,"C1":null,"C2":null,"C3":null,"Aimp":null,"Bvmpo":null,"Mbvmp":null,)"
              R"("N":null,"Cells_in_Series":null,"Vmpo":null}})");
    EXPECT_TRUE(isSapmPowerModel(sapmBlock()));
    // The model name still says "sapm", but version 1 cannot use it, so the block does not count
    // as a SAPM model.
    Json v1 = sapmBlock();
    v1["version"] = 1;
    EXPECT_FALSE(isSapmPowerModel(v1));
    EXPECT_FALSE(isSapmPowerModel(Json()));
}

TEST(PvResponseSettings, BlockRulesInOrder) {
    struct Case {
        const char* name;
        std::function<void(Json&)> edit;
        int schema;
        const char* message;
    };
    // Block version and project format are judged together: version 1 passes in format 18 and
    // fails in 17, version 2 passes in 19 and fails in 18. The model name depends on the version
    // too: version 2 must name one, version 1 may leave it out, and "linear" suits both. In the
    // last case the block is disabled, yet its u0 of 200 is still refused.
    const Case cases[] = {
        {"valid v1", [](Json&) {}, 18, ""},
        {"valid sapm", [](Json& b) { b = sapmBlock(); }, 19, ""},
        {"no object", [](Json& b) { b = Json::array(); }, 19, "Modulleistungsmodell ungültig."},
        {"version 3", [](Json& b) { b["version"] = 3; }, 19, "Modulleistungsmodell ungültig."},
        {"enabled text", [](Json& b) { b["enabled"] = "ja"; }, 19, "Modulleistungsmodell ungültig."},
        {"confirmed missing", [](Json& b) { b.erase("confirmed"); }, 19, "Modulleistungsmodell ungültig."},
        {"v1 old format", [](Json&) {}, 17, "Modulleistungsmodell benötigt ein neueres Projektformat."},
        {"v2 old format", [](Json& b) { b = sapmBlock(); }, 18,
         "Modulleistungsmodell benötigt ein neueres Projektformat."},
        {"v1 sapm", [](Json& b) { b["model"] = "sapm"; }, 19, "Unbekannte elektrische Modulkennlinie."},
        {"v2 without model", [](Json& b) { b["version"] = 2; }, 19, "Unbekannte elektrische Modulkennlinie."},
        {"v1 linear", [](Json& b) { b["model"] = "linear"; }, 19, ""},
        {"v1 profile", [](Json& b) { b["profile"] = validProfile(); }, 19,
         "Kennlinienprofile benötigen Modellversion 2."},
        {"v2 linear keeps profile", [](Json& b) { b = sapmBlock(); b["model"] = "linear"; }, 19, ""},
        {"bad profile", [](Json& b) { b = sapmBlock(); b["profile"]["kind"] = "x"; }, 19,
         "Kein unterstütztes SAPM-Modulprofil."},
        {"sapm without profile", [](Json& b) { b = sapmBlock(); b.erase("profile"); }, 19,
         "SAPM benötigt ein belegtes Modulkennlinienprofil."},
        {"gammaP", [](Json& b) { b["gammaP"] = 0.001; }, 19,
         "Temperaturkoeffizient Pmax (1/K): gültige Zahl von −0,01 bis 0 erforderlich."},
        {"gammaP missing", [](Json& b) { b.erase("gammaP"); }, 19,
         "Temperaturkoeffizient Pmax (1/K): gültige Zahl von −0,01 bis 0 erforderlich."},
        {"u0", [](Json& b) { b["u0"] = 4; }, 19, "Wärmeverlustfaktor U0: gültige Zahl von 5 bis 100 erforderlich."},
        {"u1", [](Json& b) { b["u1"] = "6"; }, 19, "Wärmeverlustfaktor U1: gültige Zahl von 0 bis 30 erforderlich."},
        {"cellDeltaT absent", [](Json& b) { b.erase("cellDeltaT"); }, 19, ""},
        {"cellDeltaT", [](Json& b) { b["cellDeltaT"] = 16; }, 19,
         "Zell-/Rückseitendifferenz bei STC (K): gültige Zahl von 0 bis 15 erforderlich."},
        {"source missing", [](Json& b) { b.erase("source"); }, 19,
         "Quelle der Modul-/Montageparameter: Text mit höchstens 1.500 Zeichen erforderlich."},
        {"source long", [](Json& b) { b["source"] = std::string(1501, 'a'); }, 19,
         "Quelle der Modul-/Montageparameter: Text mit höchstens 1.500 Zeichen erforderlich."},
        {"disabled block checked in full", [](Json& b) { b["enabled"] = false; b["u0"] = 200; }, 19,
         "Wärmeverlustfaktor U0: gültige Zahl von 5 bis 100 erforderlich."},
    };
    for (const Case& c : cases) {
        Json block = defaultPvResponse();
        c.edit(block);
        // The strict flag is left out, so the default block passes although it has no source and
        // is not confirmed.
        EXPECT_EQ(messageOf([&] { validatePvResponseBlock(project(c.schema), block); }), c.message) << c.name;
    }
    // A null block means there are no settings. It is accepted in whatever format, here even 0.
    EXPECT_EQ(messageOf([] { validatePvResponseBlock(project(0), Json()); }), "");
}

TEST(PvResponseSettings, StrictChecksOfAnEnabledBlock) {
    Json p = project(20);
    // Together with the block below, this meets the strict conditions: weather is present, no
    // yield override is set (0 means none), the source is not blank and the block is confirmed.
    // The tests after it take one away at a time.
    p["location"] = parseJson(R"({"weather":{"timeBasis":"UTC"}})");
    p["system"] = parseJson(R"({"specificYieldOverride":0})");
    Json block = defaultPvResponse();
    block["enabled"] = true;
    block["source"] = "Datenblatt, Aufdach, 2025";
    block["confirmed"] = true;
    EXPECT_EQ(messageOf([&] { validatePvResponseBlock(p, block, true); }), "");

    const std::string confirm =
        "Temperaturkoeffizient, Montageparameter und übrige Verluste prüfen und mit Quelle bestätigen.";
    Json unconfirmed = block;
    unconfirmed["confirmed"] = false;
    EXPECT_EQ(messageOf([&] { validatePvResponseBlock(p, unconfirmed, true); }), confirm);
    // Without the strict flag the same block passes, so a draft can be kept before it is
    // confirmed.
    EXPECT_EQ(messageOf([&] { validatePvResponseBlock(p, unconfirmed, false); }), "");
    Json blank = block;
    // U+00A0 and U+3000 lie outside ASCII and take several bytes in UTF-8. A test for blanks that
    // looks at single bytes would take them for content and accept this source.
    blank["source"] = " \t\u00a0\u3000\n";
    EXPECT_EQ(messageOf([&] { validatePvResponseBlock(p, blank, true); }), confirm);

    Json noWeather = p;
    // A null weather entry counts as no weather. The block itself is complete, so the weather rule
    // is the one that speaks.
    noWeather["location"]["weather"] = nullptr;
    EXPECT_EQ(messageOf([&] { validatePvResponseBlock(noWeather, block, true); }),
              "Temperaturmodell benötigt Stundenwetter mit Temperatur und Wind.");
    Json overridden = p;
    // A fixed yield and a yield worked out from temperature cannot both apply, so a value other
    // than 0 is refused.
    overridden["system"]["specificYieldOverride"] = 950;
    EXPECT_EQ(messageOf([&] { validatePvResponseBlock(overridden, block, true); }),
              "Manuelle Ertragsvorgabe bei temperaturabhängiger Rechnung entfernen.");
    // Disabling the block lifts the strict conditions: it is unconfirmed and the project has no
    // weather, yet it passes with the flag set.
    Json disabled = unconfirmed;
    disabled["enabled"] = false;
    EXPECT_EQ(messageOf([&] { validatePvResponseBlock(noWeather, disabled, true); }), "");
}

TEST(PvResponseSettings, ProjectModelsUseStrictWhereTheBlockApplies) {
    Json unconfirmed = defaultPvResponse();
    unconfirmed["enabled"] = true;
    const std::string confirm =
        "Temperaturkoeffizient, Montageparameter und übrige Verluste prüfen und mit Quelle bestätigen.";

    Json p = project(20);
    p["location"] = parseJson(R"({"weather":{}})");
    // A surface of 0 kWp has nothing to calculate, so its own unconfirmed block is checked for
    // form alone. Raising it to 5 kWp turns the strict rules on.
    p["system"] = parseJson(R"({"surfaces":[{"kwp":0}]})");
    p["system"]["surfaces"][0]["pvResponse"] = unconfirmed;
    EXPECT_EQ(messageOf([&] { validatePvResponseModels(p, true); }), "");
    p["system"]["surfaces"][0]["kwp"] = 5;
    EXPECT_EQ(messageOf([&] { validatePvResponseModels(p, true); }), confirm);

    // The system's block is strict only when some surface with power inherits it.
    Json s = project(18);
    s["system"] = parseJson(R"({"surfaces":[{"kwp":5}]})");
    s["system"]["pvResponse"] = unconfirmed;
    // This project has no weather either, and the sentence is still about confirmation, so that
    // rule comes before the weather rule.
    EXPECT_EQ(messageOf([&] { validatePvResponseModels(s, true); }), confirm);
    s["system"]["surfaces"][0]["kwp"] = 0;
    EXPECT_EQ(messageOf([&] { validatePvResponseModels(s, true); }), "");

    // Planner roof blocks are checked for form only, and need format 20.
    Json r = project(19);
    r["planner"] = parseJson(R"({"roofs":[{}]})");
    r["planner"]["roofs"][0]["pvResponse"] = unconfirmed;
    // A block on the system passed in format 18 above; one on a roof needs 20.
    EXPECT_EQ(messageOf([&] { validatePvResponseModels(r, true); }),
              "Flächenbezogene Modulparameter benötigen Projektformat 20.");
    r["schemaVersion"] = 20;
    // The strict flag is set and the block is enabled but unconfirmed. It passes because a planner
    // roof is held to the form rules alone, which the u0 of 1 below then breaks.
    EXPECT_EQ(messageOf([&] { validatePvResponseModels(r, true); }), "");
    r["planner"]["roofs"][0]["pvResponse"]["u0"] = 1;
    EXPECT_EQ(messageOf([&] { validatePvResponseModels(r, true); }),
              "Wärmeverlustfaktor U0: gültige Zahl von 5 bis 100 erforderlich.");
    // Without system and planner there is no block to check, and missing parts are no fault.
    EXPECT_EQ(messageOf([] { validatePvResponseModels(Json::object(), true); }), "");
}

TEST(SapmProfile, RulesInOrder) {
    struct Case {
        const char* name;
        std::function<void(Json&)> edit;
        const char* message;
    };
    // The table stores plain pointers from c_str(), so these strings must outlive the loop over
    // it. Each sentence covers more than one fault, such as a blank module name and a blank
    // source.
    const std::string names = "Modulbezeichnung und Parameterquelle des SAPM-Profils fehlen.";
    const std::string whole = "SAPM: ganze Zellzahl und C0 + C1 = 1 (Rundung höchstens 0,01) erforderlich.";
    const std::string stc = "SAPM-Profilbereich muss STC (1.000 W/m², 25 °C) einschließen.";
    // 0.98 + 0 misses 1 by 0.02 and is refused; 0.995 + 0 misses it by 0.005 and passes. 60.5
    // cells lie within 1 to 500 and fail for not being whole. The range may end exactly at 1000
    // W/m² and 25 °C, but one from 1000 to 1000 is refused although it contains STC. A blank
    // module beside a numeric source shows that the module is judged first.
    const Case cases[] = {
        {"valid", [](Json&) {}, ""},
        {"no object", [](Json& p) { p = Json::array(); }, "Kein unterstütztes SAPM-Modulprofil."},
        {"kind", [](Json& p) { p["kind"] = "vantero.sapm"; }, "Kein unterstütztes SAPM-Modulprofil."},
        {"version", [](Json& p) { p["version"] = 2; }, "Kein unterstütztes SAPM-Modulprofil."},
        {"module long", [](Json& p) { p["module"] = std::string(201, 'm'); },
         "SAPM Modul: Text mit höchstens 200 Zeichen erforderlich."},
        {"module blank before source", [](Json& p) { p["module"] = "  "; p["source"] = 5; }, names.c_str()},
        {"source number", [](Json& p) { p["source"] = 5; }, "SAPM Quelle: Text erforderlich."},
        {"source blank", [](Json& p) { p["source"] = ""; }, names.c_str()},
        {"power", [](Json& p) { p["referencePowerW"] = nullptr; },
         "STC-Leistung des Referenzmoduls (W): gültige Zahl von 1 bis 2.000 erforderlich."},
        {"coefficients", [](Json& p) { p["coefficients"] = Json::array(); }, "SAPM-Koeffizienten fehlen."},
        {"C0", [](Json& p) { p["coefficients"]["C0"] = 3; }, "SAPM C0: gültige Zahl von 0 bis 2 erforderlich."},
        {"Aimp", [](Json& p) { p["coefficients"]["Aimp"] = 0.03; },
         "SAPM Aimp: gültige Zahl von −0,02 bis 0,02 erforderlich."},
        {"N", [](Json& p) { p["coefficients"]["N"] = 0.05; }, "SAPM N: gültige Zahl von 0,1 bis 10 erforderlich."},
        {"cells", [](Json& p) { p["coefficients"]["Cells_in_Series"] = 501; },
         "SAPM Cells_in_Series: gültige Zahl von 1 bis 500 erforderlich."},
        {"Vmpo", [](Json& p) { p["coefficients"].erase("Vmpo"); },
         "SAPM Vmpo: gültige Zahl von 1 bis 1.000 erforderlich."},
        {"half cell", [](Json& p) { p["coefficients"]["Cells_in_Series"] = 60.5; }, whole.c_str()},
        {"C0 + C1 off", [](Json& p) { p["coefficients"]["C0"] = 0.98; p["coefficients"]["C1"] = 0.0; }, whole.c_str()},
        {"C0 + C1 within", [](Json& p) { p["coefficients"]["C0"] = 0.995; p["coefficients"]["C1"] = 0.0; }, ""},
        {"range", [](Json& p) { p.erase("range"); }, "Belegten Gültigkeitsbereich des SAPM-Profils angeben."},
        {"irradiance bound", [](Json& p) { p["range"]["irradianceMax"] = 2500; },
         "SAPM irradianceMax (W/m²): gültige Zahl von 1 bis 2.000 erforderlich."},
        {"temperature bound", [](Json& p) { p["range"]["temperatureMin"] = -60; },
         "SAPM temperatureMin (°C): gültige Zahl von −50 bis 120 erforderlich."},
        {"range with STC edge",
         [](Json& p) { p["range"] = parseJson(R"({"irradianceMin":200,"irradianceMax":1000,"temperatureMin":-10,"temperatureMax":25})"); },
         ""},
        {"range below STC", [](Json& p) { p["range"]["irradianceMax"] = 999; }, stc.c_str()},
        {"temperature above 25", [](Json& p) { p["range"]["temperatureMin"] = 26; }, stc.c_str()},
        {"min equals max", [](Json& p) { p["range"]["irradianceMin"] = 1000; p["range"]["irradianceMax"] = 1000; },
         stc.c_str()},
    };
    for (const Case& c : cases) {
        // The edits change the profile in place, so each case gets its own.
        Json profile = validProfile();
        c.edit(profile);
        EXPECT_EQ(messageOf([&] { validateSapmProfile(profile); }), c.message) << c.name;
    }
}

}  // namespace
}  // namespace vantero
