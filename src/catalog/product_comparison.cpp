// Texts of the product details, the comparison table and the row summary.
#include "catalog/product_comparison.hpp"

#include <algorithm>

#include "catalog/catalog_texts.hpp"
#include "catalog/product_release.hpp"
#include "design/product_checks.hpp"
#include "document/german_number.hpp"
#include "forms/cost_texts.hpp"
#include "document/figure_text.hpp"

namespace vantero {
namespace {

// A value as its text: strings as they are, other values as JSON.
std::string valueText(const Json& value) {
    // Strings are returned directly because writing them as JSON would put quotation marks around
    // them.
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    return writeJson(value);
}

// A count as a person reads it ("3", never "3.0"); a stored text as it stands.
std::string countText(const Json& value) {
    return value.is_number() ? figureText(value, Figure::Count) : valueText(value);
}

// Accepts only strings with at least one character other than space, tab or line break. A true
// result also permits the get<std::string>() calls that follow it below.
bool filledText(const Json& value) {
    return value.is_string() && value.get_ref<const std::string&>().find_first_not_of(" \t\r\n") != std::string::npos;
}

// "Quellenstand: …": when the source was read, and what the planner gave in
// the data-sheet editor (check date, the tick, the source).
std::string sourceStateText(const Json& article) {
    const Json& accessedAt = jsonAt(jsonAt(article, "provenance"), "accessedAt");
    const Json& electrical = jsonAt(article, "electrical");
    const Json& checkedAt = jsonAt(electrical, "checkedAt");
    // Only the JSON value true counts; a missing entry, null or the text "true" reads as not
    // reviewed.
    const bool reviewed = jsonAt(electrical, "reviewed") == Json(true);
    std::string check;
    // Date and tick are judged separately. A date without the tick is shown as an open
    // confirmation, a tick without a date says that the date is missing, and with neither the
    // check text stays empty.
    if (filledText(checkedAt)) {
        const std::string day = germanDateOrTimeText(checkedAt.get<std::string>());
        check = reviewed ? "elektrische Werte am Datenblatt geprüft am " + day
                         : "Prüfdatum " + day + " · Bestätigung am Datenblatt offen";
    } else if (reviewed) {
        check = "elektrische Werte am Datenblatt geprüft · Prüfdatum nicht hinterlegt";
    }
    if (filledText(accessedAt)) {
        const std::string read = germanDateOrTimeText(accessedAt.get<std::string>());
        // The access date comes first, and the check result follows after a dot when there is one.
        return "Quellenstand: " + (check.empty() ? read : read + " · " + check);
    }
    if (!check.empty()) return "Quellenstand: " + check;
    // Reached when there is neither an access date nor check information. A source in one of the
    // three blocks is then still worth reporting, so it is told apart from having nothing at all.
    const bool sourceGiven = filledText(jsonAt(electrical, "source")) ||
                             filledText(jsonAt(jsonAt(article, "batterySpec"), "source")) ||
                             filledText(jsonAt(jsonAt(article, "manufacturerSpec"), "source"));
    return sourceGiven ? "Quellenstand: Quelle angegeben · Prüfdatum nicht hinterlegt" : "Quellenstand: nicht hinterlegt";
}

}  // namespace

// The order of this list is the order of the table. Most keys are paths into the article, but
// "price" and "review" get their own handling in formatComparisonValue, so renaming either means
// changing that function and shownComparisonRows too.
const std::vector<ComparisonRow>& comparisonRows() {
    static const std::vector<ComparisonRow> rows = {
        {"manufacturer", "Hersteller"},
        {"sku", "Artikelnummer"},
        {"price", "Preis / Einheit"},
        {"electrical.wp", "Modulleistung (Wp)"},
        {"electrical.acKw", "AC-Leistung (kW)"},
        {"electrical.phases", "Phasen"},
        {"electrical.maxPvKw", "PV-Anschlussleistung (kWp)"},
        {"electrical.width", "Modulbreite (m)"},
        {"electrical.height", "Modulhöhe (m)"},
        {"electrical.voc", "Leerlaufspannung (V)"},
        {"electrical.imp", "MPP-Strom (A)"},
        {"batterySpec.usableKwh", "Nutzbare Kapazität (kWh)"},
        {"manufacturerSpec.integratedBattery.nominalKwh", "Integrierter Speicher, Nennenergie (kWh)"},
        {"batterySpec.nominalKwh", "Nennkapazität (kWh)"},
        {"review", "Prüfstatus"},
    };
    return rows;
}

// Keeps the table short by dropping rows that would be undocumented for each compared article. One
// article with a value is enough to keep a row, and the others then show "Nicht dokumentiert" in
// it.
std::vector<ComparisonRow> shownComparisonRows(const Json& articles) {
    std::vector<ComparisonRow> shown;
    for (const ComparisonRow& row : comparisonRows()) {
        const std::string key = row.key;
        // These four rows stay even without a value, so an empty article list still yields them
        // and nothing else.
        const bool always = key == "manufacturer" || key == "sku" || key == "price" || key == "review";
        const bool any = std::any_of(articles.begin(), articles.end(),
                                     [&](const Json& article) { return !readValueAtPath(article, key).is_null(); });
        if (always || any) shown.push_back(row);
    }
    return shown;
}

std::string formatComparisonValue(const Json& article, const std::string& key, const std::string& priceBasis) {
    if (key == "price") {
        // Tested before the amount, because an article with an open price may hold null there, as
        // a freshly imported device file does.
        if (jsonAt(article, "pricePending") == Json(true)) return "Preis offen";
        // The basis only chooses the label and converts nothing; any text other than "gross" is
        // shown as "netto".
        return formatGermanNumber(jsonAt(article, "price"), 2) + " € " + (priceBasis == "gross" ? "brutto" : "netto");
    }
    if (key == "review") {
        // An empty result means that nothing stands against the release. Otherwise the returned
        // reason itself becomes the cell text.
        const std::optional<std::string> reason = checkProductRelease(article, true);
        return reason ? *reason : "Produktdaten freigegeben";
    }
    const Json value = readValueAtPath(article, key);
    // Null is caught before the number and text branches, because valueText would print it as the
    // word null.
    if (value.is_null()) return "Nicht dokumentiert";
    if (value.is_number()) return formatGermanNumberUpTo(value, 3);
    return valueText(value);
}

// Links the health file's sources to the article's own evidence and gives one line for each match.
// Sources belonging to other products are passed over silently, and without a match the result is
// a single sentence saying so.
std::vector<std::string> describeSourceHealth(const Json& article, const Json& healthFile) {
    const Json& evidence = jsonAt(jsonAt(article, "provenance"), "evidence");
    const Json& sources = jsonAt(healthFile, "sources");
    std::vector<std::string> lines;
    for (const Json& source : listOrEmpty(sources)) {
        const Json& url = jsonAt(source, "url");
        const Json& expected = jsonAt(source, "expectedSha256");
        // URL and hash must agree within the same evidence entry. A source at the same address but
        // with a different expected hash belongs to another revision and says nothing about this
        // one. Requiring a string URL here also permits reading it as text below.
        const bool matches = evidence.is_array() && std::any_of(evidence.begin(), evidence.end(), [&](const Json& e) {
                                 return url.is_string() && jsonAt(e, "url") == url && jsonAt(e, "sha256") == expected;
                             });
        if (!matches) continue;
        const std::string status = textOr(jsonAt(source, "status"));
        // Any status other than "verified" or "changed", including a missing one, is reported as
        // currently unreachable.
        const char* state = status == "verified"  ? "Originaldatei unverändert"
                            : status == "changed" ? "Datei geändert · neue Revision prüfen"
                                                  : "Quelle derzeit nicht erreichbar · gespeicherte Originalfassung erhalten";
        lines.push_back(std::string(state) + ": " + url.get<std::string>());
    }
    if (lines.empty()) return {"Für diese Produktrevision liegt keine aktuelle Quellenprüfung vor."};
    // Added after the loop, since the retrieval date is of interest only if at least one source
    // matched.
    lines.insert(lines.begin(), "Letzter Quellenabruf: " + germanDateOrTimeText(textOr(jsonAt(healthFile, "checkedAt"))));
    return lines;
}

// Collects the texts block by block, and each block contributes only if the article has it. A
// device with both inverter data and a built-in battery therefore gets lines from both.
ProductDetailsText describeProductDetails(const Json& article) {
    ProductDetailsText out;
    out.identity = textOr(jsonAt(article, "manufacturer"), "Eigener Artikel") + " · " + textOr(jsonAt(article, "sku"));
    const Json& electrical = jsonAt(article, "electrical");
    const Json& battery = jsonAt(article, "batterySpec");
    const Json& sheet = jsonAt(article, "manufacturerSpec");
    // The AC rating decides whether this line appears, so a solar module, which has an electrical
    // block but no acKw, gets none.
    if (isPresent(electrical, "acKw")) {
        const Json& maxPv = jsonAt(electrical, "maxPvKw");
        const std::string limit =
            maxPv.is_number() ? formatGermanNumber(maxPv, 1) + " kWp PV" : std::string("PV-Gesamtgrenze offen");
        const Json& trackers = jsonAt(electrical, "trackers");
        // A missing tracker list is counted as 0 MPPT instead of dropping the part. Two trackers
        // with 10 kW and a limit of 15 kWp give "10,0 kW AC · 15,0 kWp PV · 2 MPPT".
        out.values.push_back(formatGermanNumber(jsonAt(electrical, "acKw"), 1) + " kW AC · " + limit + " · " +
                             std::to_string(trackers.is_array() ? trackers.size() : 0) + " MPPT");
    }
    if (battery.is_object()) {
        out.values.push_back(formatKwhOrOpen(jsonAt(battery, "usableKwh"), "Nutzkapazität"));
        const Json& modules = jsonAt(battery, "moduleCount");
        // A missing module count becomes a dash, so it cannot be mistaken for zero modules.
        out.values.push_back(formatKwhOrOpen(jsonAt(battery, "nominalKwh"), "Nennkapazität") + " · " +
                             (modules.is_null() ? std::string("–") : countText(modules)) + " Batteriemodule");
        if (isPresent(sheet, "usableKwhDerivation")) out.values.push_back("Kapazität rechnerisch abgeleitet; siehe Hinweise.");
    }
    if (isPresent(sheet, "integratedBattery")) {
        const Json& integrated = jsonAt(sheet, "integratedBattery");
        out.values.push_back("Integrierter Speicher: " + formatKwhOrOpen(jsonAt(integrated, "nominalKwh"), "Nennkapazität") +
                             "; " + formatKwhOrOpen(jsonAt(integrated, "usableKwh"), "Nutzkapazität") +
                             ". Ein komplettes Gerät; nicht zusätzlich als separaten Speicher berechnen. Nutzkapazität "
                             "für die Wirtschaftlichkeit anhand der Betriebsreserve prüfen.");
    }
    out.notes = textOr(jsonAt(article, "notes"));
    const std::string category = textOr(jsonAt(article, "category"));
    // Only these three categories are asked for missing planning data; for others openData keeps
    // its initial value.
    if (category == "module" || category == "inverter" || category == "battery") {
        std::vector<std::string> distinct;
        for (const std::string& entry : listMissingProductData(article)) {
            // Repeated entries are dropped by a linear search, which keeps the first occurrence
            // and so the order in which the list was built.
            if (std::find(distinct.begin(), distinct.end(), entry) == distinct.end()) distinct.push_back(entry);
        }
        if (!distinct.empty()) out.openData = "Offene Planungsdaten: " + joinTexts(distinct, ", ");
    }
    out.sourceState = sourceStateText(article);
    // The first block that has a source wins: electrical values, then battery, then data sheet. An
    // all-in-one device with several sources therefore shows the electrical one here.
    if (isPresent(electrical, "source")) {
        out.dataSource = textOr(jsonAt(electrical, "source"));
    } else if (isPresent(battery, "source")) {
        out.dataSource = textOr(jsonAt(battery, "source"));
    } else if (isPresent(sheet, "source")) {
        out.dataSource = textOr(jsonAt(sheet, "source"));
    } else {
        out.dataSource = "Keine Datenquelle hinterlegt.";
    }
    return out;
}

// Builds the one-line summary from left to right: article number, technical figures, price, then
// the review state. Parts without data are mostly left out rather than shown as gaps, so the
// number of separators varies.
std::string describeCatalogProduct(const Json& article) {
    std::vector<std::string> parts;
    parts.push_back(textOr(jsonAt(article, "sku")));
    const Json& electrical = jsonAt(article, "electrical");
    const Json& battery = jsonAt(article, "batterySpec");
    const Json& sheet = jsonAt(article, "manufacturerSpec");
    if (isPresent(electrical, "acKw")) {
        parts.push_back(formatGermanNumberUpTo(jsonAt(electrical, "acKw"), 3) + " kW AC · " +
                        countText(jsonAt(electrical, "phases")) + "-phasig");
    }
    if (isPresent(sheet, "integratedBattery")) {
        parts.push_back(formatKwhOrOpen(jsonAt(jsonAt(sheet, "integratedBattery"), "usableKwh"), "nutzbar") + " integriert");
    }
    // Three cases are kept apart: a known usable capacity is shown, a battery block without one is
    // called open, and an article with no battery block gets no capacity part.
    if (isPresent(battery, "usableKwh")) {
        parts.push_back(formatGermanNumber(jsonAt(battery, "usableKwh"), 2) + " kWh nutzbar" +
                        (isPresent(sheet, "usableKwhDerivation") ? " (berechnet)" : ""));
    } else if (battery.is_object()) {
        parts.emplace_back(std::string_view("Nutzkapazität offen"));
    }
    if (jsonAt(sheet, "integratedPcs") == Json(true)) parts.emplace_back(std::string_view("AC-Speichersystem inkl. Wechselrichter"));
    // The fallback 0 keeps articles without this voltage out; only exactly 800 adds the
    // transformer note.
    if (readNumber(jsonAt(sheet, "nominalAcVoltageV"), 0) == 800) parts.emplace_back(std::string_view("800 V AC · Transformator erforderlich"));
    // An open price replaces the amount and the unit together, so price is not read for such
    // articles.
    if (jsonAt(article, "pricePending") == Json(true)) {
        parts.emplace_back(std::string_view("Preis offen"));
    } else {
        parts.push_back(formatGermanNumber(jsonAt(article, "price"), 2) + " € / " + textOr(jsonAt(article, "unit")));
    }
    const std::string status = textOr(jsonAt(jsonAt(article, "release"), "status"));
    // Blocked takes precedence, so a blocked article with unreviewed values shows only "Gesperrt".
    if (status == "blocked") {
        parts.emplace_back(std::string_view("Gesperrt"));
    } else if (status == "draft" || (electrical.is_object() && jsonAt(electrical, "reviewed") != Json(true))) {
        parts.emplace_back(std::string_view("Datenprüfung offen"));
    }
    return joinTexts(parts, " · ");
}

}  // namespace vantero
