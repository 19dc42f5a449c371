/*
 * Decides whether a catalog article's data may be used in a design, and reduces articles to the
 * fields that matter for comparing them. requireReleasedElectricalData and
 * requireOptimizerStringFit stop at the first violation, while listMissingProductData collects
 * what is lacking so that it can be shown at once. The fingerprint functions share one field list,
 * which the park assignment also uses for its module. The functions keep no state and leave their
 * arguments unchanged.
 */
#include "design/product_checks.hpp"

#include <cmath>
#include <utility>

#include "catalog/catalog_article.hpp"
#include "catalog/datasheet_values.hpp"
#include "catalog/electrical_product_data.hpp"
#include "catalog/product_release.hpp"
#include "document/field_labels.hpp"
#include "document/german_number.hpp"
#include "document/trim_text.hpp"

namespace vantero {

namespace {

// The optional DC limits of an inverter and a tracker are never "missing".
bool isOptionalLimit(const DatasheetField& field) { return std::string_view(field.key) == "maxDcKw"; }

bool emptyTrimmed(const Json& value) { return isBlankText(valueText(value)); }

// Lower-cases ASCII and the two-byte UTF-8 letters that start with 0xC3; other bytes pass
// unchanged, and the length stays the same.
std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Unsigned, because plain char may be signed and would then never equal 0xC3.
        const auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // Latin-1 capitals (À..Þ without ×), which cover the German umlauts.
            const auto d = static_cast<unsigned char>(out[i + 1]);
            // Upper and lower case lie 0x20 apart here: Ä is C3 84 and becomes C3 A4. The range
            // ends before 9F, which is ß and already lower case.
            if (d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = static_cast<char>(d + 0x20);
            // Skips the second byte, which belongs to the letter just handled.
            ++i;
        }
    }
    return out;
}

}  // namespace

Json productFingerprintFields(const Json& article) {
    Json fields = Json::object();
    // These keys are written even where the article lacks them. Adding or removing one changes the
    // fingerprint of each article, so stored fingerprints would stop matching.
    for (const char* key :
         {"id", "sku", "name", "manufacturer", "category", "electrical", "batterySpec", "manufacturerSpec"}) {
        fields[key] = jsonAt(article, key);
    }
    const Json& registry = jsonAt(article, "registry");
    // Without a registry object the key is left out altogether, so a missing registry and a null
    // one give the same fingerprint.
    if (registry.is_object()) {
        Json reduced = Json::object();
        for (const char* key :
             {"zerezId", "model", "status", "verified", "validityStartDate", "validityEndDate"}) {
            reduced[key] = jsonAt(registry, key);
        }
        fields["registry"] = std::move(reduced);
    }
    return fields;
}

std::string fingerprintProduct(const Json& article) { return fingerprint(productFingerprintFields(article)); }

// Checks in a fixed order: the article's form, its release, then its electrical data. The form
// comes first because the category is read as a string further down without a test of its own.
Json requireReleasedElectricalData(const Json& article) {
    validateCatalogArticle(article);
    if (const auto reason = checkProductRelease(article)) throw FormatError(*reason);
    const Json& electrical = jsonAt(article, "electrical");
    validateElectricalProductData(electrical, jsonAt(article, "category").get<std::string>(), true);
    return electrical;
}

// Reads through jsonAt and valueText without requiring a type first, so an unfinished article
// yields a list instead of a refusal.
std::vector<std::string> listMissingProductData(const Json& article) {
    std::vector<std::string> missing;
    // Named as the product dialog labels them.
    static constexpr std::pair<const char*, const char*> kIdentity[] = {
        {"name", "Produktname"}, {"sku", "Artikelnummer"}, {"manufacturer", "Hersteller"}};
    for (const auto& [key, label] : kIdentity) {
        if (emptyTrimmed(jsonAt(article, key))) missing.push_back(std::string(label) + " fehlt");
    }
    const std::string category = valueText(jsonAt(article, "category"));
    if (category == "other") {
        const Json& sheet = jsonAt(article, "manufacturerSpec");
        for (const char* key : {"source", "reviewScope"}) {
            if (emptyTrimmed(jsonAt(sheet, key))) missing.push_back("Zubehör: " + refusalFieldName(key) + " fehlt");
        }
    } else if (category == "battery") {
        const Json& battery = jsonAt(article, "batterySpec");
        for (const char* key : {"usableKwh", "moduleCount", "minVoltage", "maxVoltage"}) {
            if (jsonAt(battery, key).is_null()) missing.push_back("Speicher: " + refusalFieldName(key) + " fehlt");
        }
        if (emptyTrimmed(jsonAt(battery, "source"))) missing.push_back("Speicherquelle fehlt");
    } else {
        const Json& electrical = jsonAt(article, "electrical");
        if (category == "module") {
            for (const DatasheetField& l : moduleDatasheetFields()) {
                if (jsonAt(electrical, l.key).is_null()) missing.push_back(l.label);
            }
        } else {
            // Reached by any category other than module, battery and other, so an unknown category
            // is also measured against the inverter fields. Only "inverter" itself is asked for
            // trackers.
            for (const DatasheetField& l : inverterDatasheetFields()) {
                if (!isOptionalLimit(l) && jsonAt(electrical, l.key).is_null()) missing.push_back(l.label);
            }
        }
        if (emptyTrimmed(jsonAt(electrical, "source"))) missing.push_back("Datenblattquelle fehlt");
        if (category == "inverter") {
            const Json& trackers = jsonAt(electrical, "trackers");
            // A missing or empty list gives this one line; the fields of single trackers are
            // listed only where trackers exist, numbered from 1.
            if (!trackers.is_array() || trackers.empty()) missing.push_back("MPP-Tracker fehlen");
            if (trackers.is_array()) {
                for (std::size_t n = 0; n < trackers.size(); ++n) {
                    for (const DatasheetField& l : trackerDatasheetFields()) {
                        if (!isOptionalLimit(l) && jsonAt(trackers[n], l.key).is_null()) {
                            missing.push_back("Tracker " + std::to_string(n + 1) + ": " + l.label);
                        }
                    }
                }
            }
        }
    }
    const Json& integrated = jsonAt(jsonAt(article, "manufacturerSpec"), "integratedBattery");
    // Written as a negated comparison so that NaN counts as missing, just like zero.
    if (integrated.is_object() && !(readNumber(jsonAt(integrated, "usableKwh")) > 0)) {
        missing.push_back("Integrierter Speicher: bestätigte Nutzkapazität fehlt");
    }
    return missing;
}

// vocCold and iscHot are those of a single module, since they are held against the optimizer's
// input. No actual string length is passed in, so whether one lies between minString and maxString
// is not decided here.
void requireOptimizerStringFit(const Json& design, const Json& moduleElectrical,
                               const Json& inverterElectrical, double vocCold, double iscHot) {
    requireCondition(jsonAt(design, "confirmed") == Json(true) && !emptyTrimmed(jsonAt(design, "source")) &&
                         !emptyTrimmed(jsonAt(design, "compatibilitySource")),
                     "Festspannungs-Stringregeln zuerst mit Herstellerquelle bestätigen.");
    // Must run before the comparisons below, which read the same fields through readNumber without
    // checking them.
    for (const char* key : {"inputMaxV", "inputMaxIsc", "inputMaxW", "outputMaxV", "outputMaxI", "minString",
                            "maxString", "maxStringW", "fixedVoltage", "systemMaxVoltage", "stringIsc"}) {
        requireNumberInRange(jsonAt(design, key), std::string("Optimierer ") + key, Json(0.01),
                             Json(10000000.0));
    }
    auto value = [](const Json& block, const char* key) { return readNumber(jsonAt(block, key)); };
    requireCondition(vocCold <= value(design, "inputMaxV") && iscHot <= value(design, "inputMaxIsc") &&
                         value(moduleElectrical, "wp") <= value(design, "inputMaxW"),
                     "Modul überschreitet die Optimierer-Eingangsgrenzen.");
    const double minString = value(design, "minString");
    const double maxString = value(design, "maxString");
    // A string has a whole number of modules: 8.5 differs from its floor 8 and is refused.
    requireCondition(minString <= maxString && std::floor(minString) == minString &&
                         std::floor(maxString) == maxString,
                     "Optimierer-Stringlängen ungültig.");
    const double systemMax = value(design, "systemMaxVoltage");
    // The fixed voltage must lie between the inverter's start voltage and the system maximum,
    // which in turn may exceed neither inverter nor module. Fixed 750 V with a system maximum of
    // 800 V passes for two 1000 V limits and a 200 V start.
    requireCondition(value(design, "fixedVoltage") <= systemMax &&
                         systemMax <= value(inverterElectrical, "maxDcVoltage") &&
                         systemMax <= value(moduleElectrical, "maxSystemVoltage") &&
                         value(design, "fixedVoltage") >= value(inverterElectrical, "startVoltage") &&
                         value(design, "stringIsc") >= value(design, "outputMaxI"),
                     "Belegte Systemspannung bzw. Ausgangsströme passen nicht zu Modul und Wechselrichter.");
}

std::string normalizeTextKey(const Json& value) {
    return lowerCase(trimWhitespace(valueText(value)));
}

// Text, even if it holds digits, and non-finite numbers also give "offen".
std::string formatOneDecimalOrOpen(const Json& value) {
    if (!value.is_number()) return "offen";
    const double number = readNumber(value);
    if (!std::isfinite(number)) return "offen";
    return formatGermanNumber(number, 1);
}

}  // namespace vantero
