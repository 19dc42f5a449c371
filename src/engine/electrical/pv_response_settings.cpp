/*
 * Supplies default and template documents for the module response model and refuses malformed ones
 * with German sentences. Control runs from the whole project in validatePvResponseModels to single
 * blocks in validatePvResponseBlock, and from there to validateSapmProfile when a block carries a
 * profile. The format checks apply to each block that is not null, while the strict ones apply to
 * enabled blocks that the calculation will use. A check that returns has accepted its input, since
 * nothing is corrected or filled in here.
 */
#include "engine/electrical/pv_response_settings.hpp"

#include <cmath>
#include <string>

#include "document/schema_version.hpp"
#include "document/trim_text.hpp"

namespace vantero {

namespace {

// Takes a value of another type as not visible, so get_ref is reached only for strings.
bool isVisibleText(const Json& value) {
    return value.is_string() && !isBlankText(value.get_ref<const std::string&>());
}

bool isBool(const Json& value) { return value.is_boolean(); }
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// Reads a missing number as 0, so a surface without a kwp entry counts as having no power.
bool isPositive(const Json& value) { return readNumber(value, 0.0) > 0.0; }

// Key of a coefficient with its inclusive bounds.
struct CoefficientRule {
    const char* key;
    double min;
    double max;
};

// Drives both the empty template and the range check, so a key added here appears in new profiles
// and is at once required by validateSapmProfile.
constexpr CoefficientRule kCoefficientRules[] = {
    {"C0", 0.0, 2.0},        {"C1", -1.0, 1.0},          {"C2", -5.0, 5.0},
    {"C3", -100.0, 100.0},   {"Aimp", -0.02, 0.02},      {"Bvmpo", -10.0, 10.0},
    {"Mbvmp", -10.0, 10.0},  {"N", 0.1, 10.0},           {"Cells_in_Series", 1.0, 500.0},
    {"Vmpo", 1.0, 1000.0},
};

}  // namespace

// Leaves out model and profile, which version 1 permits. As confirmed starts false, a strict check
// refuses the block once it is enabled, until the user has confirmed it.
Json defaultPvResponse() {
    Json block = Json::object();
    block["enabled"] = false;
    block["version"] = 1;
    block["gammaP"] = -0.004;
    block["u0"] = 25.0;
    block["u1"] = 6.84;
    block["cellDeltaT"] = 0.0;
    block["source"] = "";
    block["confirmed"] = false;
    return block;
}

Json emptySapmProfile() {
    Json profile = Json::object();
    profile["kind"] = kSapmProfileKind;
    profile["version"] = 1;
    profile["module"] = "";
    profile["source"] = "";
    // Null marks a number as not yet entered, where 0 could pass for a real entry, for example as
    // a temperature bound or as C2.
    profile["referencePowerW"] = nullptr;
    Json range = Json::object();
    for (const char* key : {"irradianceMin", "irradianceMax", "temperatureMin", "temperatureMax"}) {
        range[key] = nullptr;
    }
    profile["range"] = range;
    Json coefficients = Json::object();
    for (const CoefficientRule& rule : kCoefficientRules) coefficients[rule.key] = nullptr;
    profile["coefficients"] = coefficients;
    return profile;
}

bool isSapmPowerModel(const Json& block) {
    return numberIs(jsonAt(block, "version"), 2) && textIs(jsonAt(block, "model"), "sapm");
}

// Works in two stages: the form and ranges of the block first, then, for a strict check of an
// enabled block, what the calculation needs from the rest of the project. The first broken rule
// ends the check.
void validatePvResponseBlock(const Json& project, const Json& block, bool strict) {
    if (block.is_null()) return;
    const Json& version = jsonAt(block, "version");
    const bool v1 = numberIs(version, 1);
    const bool v2 = numberIs(version, 2);
    requireCondition(block.is_object() && (v1 || v2) && isBool(jsonAt(block, "enabled")) &&
                         isBool(jsonAt(block, "confirmed")),
                     "Modulleistungsmodell ungültig.");
    const double schemaVersion = readNumber(jsonAt(project, "schemaVersion"), 0.0);
    // Version 2 needs schema 19 and version 1 needs schema 18, so in a schema 18 project a version
    // 1 block passes here and a version 2 block is refused.
    requireCondition(schemaVersion >= (v2 ? 19.0 : 18.0),
                     "Modulleistungsmodell benötigt ein neueres Projektformat.");
    const Json& model = jsonAt(block, "model");
    // Version 1 may leave the model out or call it linear. Version 2 must name its model, because
    // it can be either of two.
    const bool knownModel = v2 ? (textIs(model, "linear") || textIs(model, "sapm"))
                               : (model.is_null() || textIs(model, "linear"));
    requireCondition(knownModel, "Unbekannte elektrische Modulkennlinie.");
    const Json& profile = jsonAt(block, "profile");
    // A version 2 block may keep a profile while its model is linear. The profile is then still
    // validated in full, so switching to SAPM later needs no new import.
    requireCondition(profile.is_null() || v2, "Kennlinienprofile benötigen Modellversion 2.");
    if (!profile.is_null()) validateSapmProfile(profile);
    requireCondition(!isSapmPowerModel(block) || !profile.is_null(),
                     "SAPM benötigt ein belegtes Modulkennlinienprofil.");
    requireNumberInRange(jsonAt(block, "gammaP"), "Temperaturkoeffizient Pmax (1/K)", Json(-0.01),
                         Json(0.0));
    requireNumberInRange(jsonAt(block, "u0"), "Wärmeverlustfaktor U0", Json(5.0), Json(100.0));
    requireNumberInRange(jsonAt(block, "u1"), "Wärmeverlustfaktor U1", Json(0.0), Json(30.0));
    const Json& cellDeltaT = jsonAt(block, "cellDeltaT");
    // An absent difference counts as 0, which lies within 0 to 15. The other parameters have no
    // such substitute.
    requireNumberInRange(cellDeltaT.is_null() ? Json(0) : cellDeltaT,
                         "Zell-/Rückseitendifferenz bei STC (K)", Json(0.0), Json(15.0));
    requireTextMaxLength(jsonAt(block, "source"), "Quelle der Modul-/Montageparameter", 1500);

    // Disabled blocks stop here even in a strict check, so a user can keep unconfirmed values
    // while the model is off.
    if (!strict || !isTrue(jsonAt(block, "enabled"))) return;
    requireCondition(isTrue(jsonAt(block, "confirmed")) && isVisibleText(jsonAt(block, "source")),
                     "Temperaturkoeffizient, Montageparameter und übrige Verluste prüfen und mit "
                     "Quelle bestätigen.");
    requireCondition(!jsonAt(jsonAt(project, "location"), "weather").is_null(),
                     "Temperaturmodell benötigt Stundenwetter mit Temperatur und Wind.");
    // An absent override reads as 0 and passes. Any other figure would compete with the yield that
    // the temperature model works out.
    requireCondition(readNumber(jsonAt(jsonAt(project, "system"), "specificYieldOverride"), 0.0) == 0.0,
                     "Manuelle Ertragsvorgabe bei temperaturabhängiger Rechnung entfernen.");
}

void validatePvResponseModels(const Json& project, bool strict) {
    const Json& system = jsonAt(project, "system");
    const Json& surfaces = jsonAt(system, "surfaces");
    // The system block matters to the calculation only if a surface with power has no block of its
    // own. With two surfaces of 5 kWp that both carry a block, the system block gets the lenient
    // check, even if a third surface of 0 kWp has none.
    bool inheritsSystem = false;
    if (surfaces.is_array()) {
        for (const Json& surface : surfaces) {
            if (isPositive(jsonAt(surface, "kwp")) && jsonAt(surface, "pvResponse").is_null()) {
                inheritsSystem = true;
                break;
            }
        }
    }
    validatePvResponseBlock(project, jsonAt(system, "pvResponse"), strict && inheritsSystem);
    if (surfaces.is_array()) {
        for (const Json& surface : surfaces) {
            validatePvResponseBlock(project, jsonAt(surface, "pvResponse"),
                                    strict && isPositive(jsonAt(surface, "kwp")));
        }
    }
    const Json& roofs = jsonAt(jsonAt(project, "planner"), "roofs");
    if (roofs.is_array()) {
        // Roofs get the lenient check even in a strict run, so an unconfirmed roof block does not
        // stop it.
        for (const Json& roof : roofs) validatePvResponseBlock(project, jsonAt(roof, "pvResponse"), false);
    }
    // Asks for schema 20 on top of the 18 or 19 that the single blocks need.
    if (usesPvResponse(project)) {
        requireCondition(readNumber(jsonAt(project, "schemaVersion"), 0.0) >= 20.0,
                         "Flächenbezogene Modulparameter benötigen Projektformat 20.");
    }
}

// Checks presence and range of the single values before the rules that join several of them, so
// the later reads work on numbers already known to be in range.
void validateSapmProfile(const Json& profile) {
    requireCondition(profile.is_object() && textIs(jsonAt(profile, "kind"), kSapmProfileKind) &&
                         numberIs(jsonAt(profile, "version"), 1),
                     "Kein unterstütztes SAPM-Modulprofil.");
    const char* const missingNames = "Modulbezeichnung und Parameterquelle des SAPM-Profils fehlen.";
    requireTextMaxLength(jsonAt(profile, "module"), "SAPM module", 200);
    requireCondition(isVisibleText(jsonAt(profile, "module")), missingNames);
    requireTextMaxLength(jsonAt(profile, "source"), "SAPM source", 1500);
    requireCondition(isVisibleText(jsonAt(profile, "source")), missingNames);
    requireNumberInRange(jsonAt(profile, "referencePowerW"), "STC-Leistung des Referenzmoduls (W)",
                         Json(1.0), Json(2000.0));
    const Json& coefficients = jsonAt(profile, "coefficients");
    requireCondition(coefficients.is_object(), "SAPM-Koeffizienten fehlen.");
    for (const CoefficientRule& rule : kCoefficientRules) {
        requireNumberInRange(jsonAt(coefficients, rule.key), std::string("SAPM ") + rule.key,
                             Json(rule.min), Json(rule.max));
    }
    const double cells = readNumber(jsonAt(coefficients, "Cells_in_Series"));
    const double c0 = readNumber(jsonAt(coefficients, "C0"));
    const double c1 = readNumber(jsonAt(coefficients, "C1"));
    // The remainder of 72 cells is 0, while 72.5 leaves 0.5 and is refused. C0 0.93 with C1 0.07
    // adds up to 1 and passes, whereas 0.95 with 0.07 is 0.02 off and fails.
    requireCondition(std::fmod(cells, 1.0) == 0.0 && std::fabs(c0 + c1 - 1.0) <= 0.01,
                     "SAPM: ganze Zellzahl und C0 + C1 = 1 (Rundung höchstens 0,01) erforderlich.");
    const Json& range = jsonAt(profile, "range");
    requireCondition(range.is_object(), "Belegten Gültigkeitsbereich des SAPM-Profils angeben.");
    for (const char* key : {"irradianceMin", "irradianceMax"}) {
        requireNumberInRange(jsonAt(range, key), std::string("SAPM ") + key + " (W/m²)", Json(1.0),
                             Json(2000.0));
    }
    for (const char* key : {"temperatureMin", "temperatureMax"}) {
        requireNumberInRange(jsonAt(range, key), std::string("SAPM ") + key + " (°C)", Json(-50.0),
                             Json(120.0));
    }
    const double gMin = readNumber(jsonAt(range, "irradianceMin"));
    const double gMax = readNumber(jsonAt(range, "irradianceMax"));
    const double tMin = readNumber(jsonAt(range, "temperatureMin"));
    const double tMax = readNumber(jsonAt(range, "temperatureMax"));
    // Each bound has passed its own range by now, so this compares them with each other and with
    // STC. Irradiance from 200 to 1000 passes because the ends count as inside; 200 to 900 fails
    // as it stops short of 1000, and 1200 to 1500 fails as it starts above.
    requireCondition(gMin < gMax && tMin < tMax && gMin <= 1000.0 && 1000.0 <= gMax && tMin <= 25.0 &&
                         25.0 <= tMax,
                     "SAPM-Profilbereich muss STC (1.000 W/m², 25 °C) einschließen.");
}

}  // namespace vantero
