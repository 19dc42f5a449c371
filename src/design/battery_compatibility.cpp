/*
 * Decides whether an inverter and a battery may be combined, based on one catalog rule for exactly
 * that pair. The catalog lookup finds both articles and their rule and computes the product
 * stamps; the rating itself then works through the rule's status, the product releases, the
 * stamps, the module count and the conditions confirmed for the installed system. The first test
 * that fails sets the status and reason, so the order of tests decides which message the user
 * sees. The project guard and the catalog extract both apply only to an enabled storage with a
 * selection.
 */
#include "design/battery_compatibility.hpp"

#include <optional>
#include <string_view>
#include <vector>

#include "catalog/product_release.hpp"
#include "design/product_checks.hpp"
#include "document/battery_selection_status.hpp"
#include "document/clock.hpp"
#include "document/field_labels.hpp"
#include "document/trim_text.hpp"

namespace vantero {

namespace {

Json result(const char* status, std::string reason) {
    Json out = Json::object();
    out["status"] = status;
    out["reason"] = std::move(reason);
    return out;
}

// Results from a validated rule carry that rule, so a caller can stamp it on confirmation or read
// its power limits without searching the catalog again.
Json resultWithRule(const char* status, std::string reason, const Json& rule) {
    Json out = result(status, std::move(reason));
    out["rule"] = rule;
    return out;
}

// The pointer refers into the given products array and lasts only as long as that array stays
// unchanged. With duplicate ids the first article wins.
const Json* findProduct(const Json& products, const std::string& id) {
    if (!products.is_array()) return nullptr;
    for (const Json& product : products) {
        if (textIs(jsonAt(product, "id"), id)) return &product;
    }
    return nullptr;
}

// A stored rule stamp matches when it reads back to the same canonical text.
bool stampMatches(const Json& stamp, const std::string& canonical) {
    if (!stamp.is_string()) return false;
    const std::string& text = stamp.get_ref<const std::string&>();
    if (text == canonical) return true;
    try {
        // Text that differs only in form, such as spacing, still matches after parsing and
        // rewriting in canonical form. Unreadable text counts as no match.
        return canonicalJson(parseJson(text)) == canonical;
    } catch (const FormatError&) {
        return false;
    }
}

// Splits at semicolons and trims each piece: "1.2; 1.3" gives "1.2" and "1.3". An empty list or a
// trailing semicolon yields an empty entry, which cannot match because the rating refuses an empty
// installed version before it compares.
std::vector<std::string> firmwareEntries(const std::string& list) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = list.find(';', start);
        const std::string_view piece =
            std::string_view(list).substr(start, end == std::string::npos ? std::string::npos : end - start);
        entries.emplace_back(trimWhitespace(piece));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return entries;
}

// Category and unit count, which no rule can make up for.
std::optional<Json> checkPairShape(const Json& inverter, const Json& battery, int units) {
    if (!textIs(jsonAt(inverter, "category"), "inverter") || !textIs(jsonAt(battery, "category"), "battery")) {
        return result("blocked", "Produktkategorien passen nicht.");
    }
    // Any count other than 1 ends here, 0 included. The result is "unknown" rather than "blocked",
    // since no rule speaks against the pair.
    if (units != 1) return result("unknown", "Speicherzuordnung zu mehreren Wechselrichtern ist nicht freigegeben.");
    return std::nullopt;
}

}  // namespace

// Throws at the first broken field. Checks up to the module range hold for rules of every status;
// the ones after it apply to released rules only, so a draft can be kept while it is incomplete.
void validateCompatibilityRule(const Json& rule) {
    checkImportedJson(rule);
    for (const char* key : {"id", "inverterId", "batteryId", "source", "documentVersion", "inverterFirmware",
                            "batteryFirmware", "accessories", "reviewer", "reviewedAt", "reason"}) {
        requireTextMaxLength(jsonAt(rule, key), std::string("Kompatibilität ") + key, 2000);
    }
    // get_ref reads the id directly as a string, so the text checks of the loop above have to run
    // first.
    requireCondition(!jsonAt(rule, "id").get_ref<const std::string&>().empty(), "Regelkennung fehlt.");
    const Json& status = jsonAt(rule, "status");
    requireCondition(textIs(status, "draft") || textIs(status, "released") || textIs(status, "blocked"),
                     "Regelstatus ungültig.");
    requireNumberInRange(jsonAt(rule, "revision"), "Regelrevision", Json(1.0), Json(1000000000.0), true);
    for (const char* key : {"inverterStamp", "batteryStamp"}) {
        requireTextMaxLength(jsonAt(rule, key), key, 100000);
    }
    const bool released = textIs(status, "released");
    for (const char* key : {"minModules", "maxModules", "maxChargeKw", "maxDischargeKw"}) {
        // A draft or blocked rule may leave a limit out, but one that is given must still be in
        // range. A released rule needs all four.
        if (!released && !isPresent(rule, key)) continue;
        // Module counts run from 1 to 1000, power limits from 0.01 to 1000 kW, so a limit of 0 kW
        // is refused.
        const bool modules = std::string_view(key).ends_with("Modules");
        requireNumberInRange(jsonAt(rule, key), key, Json(modules ? 1.0 : 0.01), Json(1000.0), modules);
    }
    if (isPresent(rule, "minModules") && isPresent(rule, "maxModules")) {
        // Equal bounds are allowed: 4 and 4 release exactly four modules.
        requireCondition(readNumber(jsonAt(rule, "minModules")) <= readNumber(jsonAt(rule, "maxModules")),
                         "Modulbereich ungültig.");
    }
    if (!released) return;
    for (const char* key : {"inverterId", "batteryId", "source", "documentVersion", "reviewer",
                            "inverterFirmware", "batteryFirmware", "accessories", "inverterStamp",
                            "batteryStamp"}) {
        // Whitespace alone does not count as an entry here.
        requireCondition(!isBlankText(jsonAt(rule, key).get_ref<const std::string&>()),
                         "Kompatibilitätsfreigabe: " + refusalFieldName(key) + " fehlt.");
    }
    const Json& reviewedAt = jsonAt(rule, "reviewedAt");
    requireIsoDate(reviewedAt, "Kompatibilitäts-Prüfdatum");
    // ISO dates sort as text in calendar order: "2024-09-30" comes before "2024-10-01". Today's
    // date is still accepted. The format check above has to come first, because other spellings
    // would not compare this way.
    requireCondition(reviewedAt.get_ref<const std::string&>() <= localTodayIso(),
                     "Prüfdatum liegt in der Zukunft.");
}

namespace {

// Names what is missing: a choice not made yet, or a chosen article the
// catalog does not hold.
std::string missingPairText(const std::string& inverterId, const Json* inverter, const std::string& batteryId,
                            const Json* battery) {
    // A blank id is reported as a choice still open before the catalog is considered. The last
    // line relies on the caller having found at least one article missing.
    const bool noInverter = isBlankText(inverterId);
    const bool noBattery = isBlankText(batteryId);
    if (noInverter && noBattery) return "Wechselrichter und Speicher noch nicht gewählt.";
    if (noInverter) return "Wechselrichter noch nicht gewählt.";
    if (noBattery) return "Speicher noch nicht gewählt.";
    if (!inverter && !battery) return "Wechselrichter und Speicher nicht im Katalog.";
    return !inverter ? "Gewählter Wechselrichter nicht im Katalog." : "Gewählter Speicher nicht im Katalog.";
}

}  // namespace

// Looks up the pair and its rule, then hands over to evaluateCompatibilityRule. A missing article,
// a missing rule or more than one rule ends in "unknown".
Json evaluateInverterBatteryCompatibility(const Json& catalog, const std::string& inverterId,
                                          const std::string& batteryId, int units, const Json& selection,
                                          bool strict) {
    const Json& products = jsonAt(catalog, "products");
    const Json* inverter = findProduct(products, inverterId);
    const Json* battery = findProduct(products, batteryId);
    if (!inverter || !battery) return result("unknown", missingPairText(inverterId, inverter, batteryId, battery));
    if (const auto refused = checkPairShape(*inverter, *battery, units)) return *refused;

    const Json& rules = jsonAt(catalog, "compatibilityRules");
    const Json* match = nullptr;
    if (rules.is_array()) {
        for (const Json& candidate : rules) {
            if (!textIs(jsonAt(candidate, "inverterId"), inverterId) ||
                !textIs(jsonAt(candidate, "batteryId"), batteryId))
                continue;
            // A second rule for the pair stops the search even if it says the same as the first,
            // as nothing here ranks one above the other. The scan therefore has to go on after the
            // first match.
            if (match) return result("unknown", "Widersprüchliche Kompatibilitätsregeln; Publisherbestand prüfen.");
            match = &candidate;
        }
    }
    if (!match) return result("unknown", "Keine geprüfte Herstellerregel für diese konkrete Kombination.");
    // The stamps come from the articles as the catalog holds them now, which lets the rating
    // notice product data that no longer fits the rule.
    return evaluateCompatibilityRule(*inverter, *battery, *match, fingerprintProduct(*inverter),
                                     fingerprintProduct(*battery), units, selection, strict);
}

Json evaluateCompatibilityRule(const Json& inverterRef, const Json& batteryRef, const Json& matched,
                               const std::string& inverterStamp, const std::string& batteryStamp, int units,
                               const Json& selection, bool strict) {
    if (const auto refused = checkPairShape(inverterRef, batteryRef, units)) return *refused;
    const Json* inverter = &inverterRef;
    const Json* battery = &batteryRef;
    const Json rule = matched;
    try {
        validateCompatibilityRule(rule);
    } catch (const FormatError& error) {
        // This result goes without the rule, because its content did not pass validation.
        return result("unknown", error.what());
    }
    const Json& ruleStatus = jsonAt(rule, "status");
    // A block is tested before release and stamps, so it holds even when the product data has
    // changed since.
    if (textIs(ruleStatus, "blocked")) {
        return resultWithRule("blocked", "Kombination gesperrt: " + valueText(jsonAt(rule, "reason")), rule);
    }
    if (!textIs(ruleStatus, "released")) {
        return resultWithRule("unknown", "Herstellerregel noch nicht fachlich freigegeben.", rule);
    }
    for (const Json* product : {inverter, battery}) {
        if (const auto reason = checkProductRelease(*product, true, strict)) {
            return resultWithRule("unknown", valueText(jsonAt(*product, "name")) + ": " + *reason, rule);
        }
    }
    // The rule was released for the product data its stamps describe. Any difference in either
    // stamp makes the rating "unknown" until the rule is released for the new data.
    if (!textIs(jsonAt(rule, "inverterStamp"), inverterStamp) || !textIs(jsonAt(rule, "batteryStamp"), batteryStamp)) {
        return resultWithRule("unknown", "Produktdaten geändert; Kompatibilitätsregel erneut prüfen.", rule);
    }
    const double modules = readNumber(jsonAt(jsonAt(*battery, "batterySpec"), "moduleCount"));
    // Both bounds belong to the range: with 2 to 5 modules released, 5 passes and 6 is blocked.
    if (modules < readNumber(jsonAt(rule, "minModules")) || modules > readNumber(jsonAt(rule, "maxModules"))) {
        return resultWithRule("blocked", "Batteriemodulanzahl außerhalb der Freigabe.", rule);
    }
    // The tick alone is not enough: the selection must also carry the stamp of this very rule. The
    // stamp holds the whole rule as canonical text, so a changed limit or revision makes an
    // earlier confirmation lapse and the pair falls back to "conditional".
    if (!selection.is_object() || jsonAt(selection, "conditionsConfirmed") != Json(true) ||
        !stampMatches(jsonAt(selection, "ruleStamp"), canonicalJson(rule))) {
        return resultWithRule("conditional", "Firmware und Zubehör am konkreten System noch bestätigen.", rule);
    }
    for (const char* key : {"inverterFirmware", "batteryFirmware"}) {
        const std::string installed(trimWhitespace(valueText(jsonAt(selection, key))));
        if (installed.empty()) return resultWithRule("conditional", "Installierte Firmwarestände fehlen.", rule);
        bool listed = false;
        bool manualCheck = false;
        for (const std::string& entry : firmwareEntries(valueText(jsonAt(rule, key)))) {
            // Versions are compared as whole text, so "1.2" does not match "1.20". The loop runs
            // through all entries because both flags are needed below.
            listed = listed || entry == installed;
            manualCheck = manualCheck || entry == "Herstellerprüfung";
        }
        if (!listed && !manualCheck) {
            return resultWithRule("blocked",
                                  "Firmware " + installed + " ist nicht in der Freigabeliste (" + key + ").", rule);
        }
        // The entry "Herstellerprüfung" admits any installed version, but only with a note as
        // proof. The note is needed even if the version is listed as well: "1.2;
        // Herstellerprüfung" with 1.2 installed and no note stays "conditional".
        if (manualCheck && isBlankText(valueText(jsonAt(selection, "verificationNote")))) {
            return resultWithRule("conditional", "Nachweis der manuellen Firmwareprüfung fehlt.", rule);
        }
    }
    return resultWithRule("compatible", "Gerätekombination und dokumentierte Bedingungen geprüft.", rule);
}

// Passes without a check when there is no selection or the storage is off. Otherwise only
// "compatible" gets through; "conditional" and "unknown" stop the caller just as "blocked" does.
void requireBatteryCompatibility(const Json& project, const Json& catalog) {
    if (!jsonAt(project, "batterySelection").is_object()) return;
    if (jsonAt(jsonAt(project, "battery"), "enabled") != Json(true)) return;
    const Json status = batterySelectionStatus(project, catalog);
    requireCondition(textIs(jsonAt(status, "status"), "compatible"),
                     "Speicherprüfung: " + valueText(jsonAt(status, "reason")));
}

Json storageCheckCatalog(const Json& project, const Json& catalog) {
    const Json& selection = jsonAt(project, "batterySelection");
    if (!selection.is_object() || jsonAt(jsonAt(project, "battery"), "enabled") != Json(true)) return Json();
    // The inverter is taken from the adopted design, not from the id kept in the battery
    // selection, while the battery comes from the selection.
    const std::string inverterId =
        valueText(jsonAt(jsonAt(jsonAt(jsonAt(project, "electrical"), "selected"), "inverter"), "id"));
    const std::string batteryId = valueText(jsonAt(selection, "batteryId"));

    Json products = Json::array();
    // The first article of each id, as the evaluation finds it.
    const Json& catalogProducts = jsonAt(catalog, "products");
    const Json* inverter = findProduct(catalogProducts, inverterId);
    const Json* battery = findProduct(catalogProducts, batteryId);
    if (inverter) products.push_back(*inverter);
    // Comparing pointers keeps an article from being listed twice when both ids lead to the same
    // one.
    if (battery && battery != inverter) products.push_back(*battery);
    // Every rule of the pair, so that contradicting ones still show.
    Json rules = Json::array();
    const Json& catalogRules = jsonAt(catalog, "compatibilityRules");
    if (catalogRules.is_array()) {
        for (const Json& rule : catalogRules) {
            if (textIs(jsonAt(rule, "inverterId"), inverterId) && textIs(jsonAt(rule, "batteryId"), batteryId)) {
                rules.push_back(rule);
            }
        }
    }
    Json extract = Json::object();
    extract["products"] = std::move(products);
    extract["compatibilityRules"] = std::move(rules);
    return extract;
}

}  // namespace vantero
