/*
 * Turns the finished comparison rows and a project document into the German wording of the
 * variants page and its comparison document. Every function only reads the Json it is given and
 * returns strings, so nothing here keeps state and the calls may come in any order. The table is
 * built in two stages: a list of labels with a cell function each is put together first, then
 * every function is run over every row. Input that is not an array counts as no rows throughout.
 */
#include "results/variant_comparison_texts.hpp"

#include <cmath>
#include <functional>

#include "document/figure_text.hpp"
#include "document/german_number.hpp"
#include "document/trim_text.hpp"
#include "forms/cost_texts.hpp"
#include "results/differing_input_groups.hpp"

namespace vantero {

namespace {

std::string withUnit(const Json& value, int decimals, const char* unit) {
    return formatGermanNumber(value, decimals) + unit;
}

// Only a boolean true counts as complete; every other value leaves the prices open. The payback
// cell, the price status and the choice of the money lines all go through this one test, so they
// cannot disagree about a row.
bool pricesComplete(const Json& row) { return jsonAt(row, "pricesComplete") == Json(true); }

std::string paybackText(const Json& row) {
    // Open prices are tested before the null, because a null payback may be read as "not within
    // the period" only once the prices are complete.
    if (!pricesComplete(row)) return "Preise offen";
    const Json& payback = jsonAt(row, "payback");
    if (payback.is_null()) return "Nicht im Zeitraum";
    return withUnit(payback, 1, " Jahre");
}

}  // namespace

// Adds up the kwp of all surfaces before rounding, so 6.5 and 3.25 give "9,75 kWp". Without a
// surface array the sum stays 0 and the text is still complete.
std::string describeVariantEntry(const Json& project) {
    double kwp = 0;
    const Json& surfaces = jsonAt(jsonAt(project, "system"), "surfaces");
    if (surfaces.is_array()) {
        for (const Json& surface : surfaces) kwp += readNumber(jsonAt(surface, "kwp"));
    }
    const Json& battery = jsonAt(project, "battery");
    const std::string storage = jsonAt(battery, "enabled") == Json(true)
                                    ? figureWithUnit(jsonAt(battery, "usableKwh"), Figure::CapacityKwh) + " Speicher"
                                    : std::string("Ohne Speicher");
    return formatGermanNumber(kwp, 2) + " kWp · " + storage;
}

std::vector<ComparisonLine> variantComparisonLines(const Json& rows, ComparisonForm form) {
    using Cell = std::function<std::string(const Json&)>;
    const bool page = form == ComparisonForm::Page;
    const Cell share = [page](const Json& value) {
        return !page && value.is_null() ? std::string("–") : formatPercentFromFraction(value);
    };
    std::vector<std::pair<std::string, Cell>> figures = {
        {"PV-Leistung", [](const Json& r) { return withUnit(jsonAt(r, "kwp"), 2, " kWp"); }},
        {"AC-Leistungsgrenze",
         [](const Json& r) {
             // A limit of zero or less stands for no limit, so it is shown as words instead of as
             // 0 kW.
             return readNumber(jsonAt(r, "inverterKw")) > 0 ? figureWithUnit(jsonAt(r, "inverterKw"), Figure::PowerKw)
                                                            : std::string("Nicht begrenzt");
         }},
        {"Speicher nutzbar", [](const Json& r) { return figureWithUnit(jsonAt(r, "batteryKwh"), Figure::CapacityKwh); }},
        {"Investition", [](const Json& r) { return formatEuro(jsonAt(r, "invest")); }},
        {"Preisbasis",
         [](const Json& r) { return std::string(textIs(jsonAt(r, "priceBasis"), "net") ? "Netto" : "Brutto"); }},
        {page ? "PV-Ertrag · Jahr 1" : "Ertrag im ersten Jahr",
         [](const Json& r) { return withUnit(jsonAt(r, "pv"), 0, " kWh"); }},
        {"Eigenverbrauchsquote", [share](const Json& r) { return share(jsonAt(r, "selfConsumption")); }},
        {"Autarkie", [share](const Json& r) { return share(jsonAt(r, "autarky")); }},
        {page ? "Netzbezug · Jahr 1" : "Netzbezug im ersten Jahr",
         [](const Json& r) { return withUnit(jsonAt(r, "gridImport"), 0, " kWh"); }},
        {page ? "Einspeisung · Jahr 1" : "Einspeisung im ersten Jahr",
         [](const Json& r) { return withUnit(jsonAt(r, "feed"), 0, " kWh"); }},
        {"Preisstatus",
         [](const Json& r) { return std::string(pricesComplete(r) ? "Vollständig bestätigt" : "Preise offen"); }},
    };
    // One fully priced row is enough to add the two money lines for the whole table. The other
    // rows then show "Preise offen" in them, which keeps one cell per row in every line.
    bool anyPriced = false;
    if (rows.is_array()) {
        for (const Json& row : rows) anyPriced = anyPriced || pricesComplete(row);
    }
    if (anyPriced) {
        figures.emplace_back("Kapitalwert", [](const Json& r) {
            return pricesComplete(r) ? formatEuro(jsonAt(r, "npv")) : std::string("Preise offen");
        });
        figures.emplace_back("Amortisation", paybackText);
    }
    figures.emplace_back(page ? "Betrachtung" : "Betrachtungszeitraum",
                         [](const Json& r) { return figureText(jsonAt(r, "horizon"), Figure::Count) + " Jahre"; });

    std::vector<ComparisonLine> lines;
    for (const auto& [label, cell] : figures) {
        ComparisonLine line{label, {}};
        if (rows.is_array()) {
            // Cells follow the order of the rows, so the cell at index i belongs to row i in every
            // line. Without an array the labels remain and their cell lists are empty.
            for (const Json& row : rows) line.cells.push_back(cell(row));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> variantSourceLines(const Json& rows) {
    std::vector<std::string> lines;
    if (!rows.is_array()) return lines;
    for (const Json& row : rows) {
        const Json& source = jsonAt(row, "source");
        lines.push_back(valueText(jsonAt(row, "name")) + ": " +
                        (source.is_string() ? source.get<std::string>() : std::string("Hinterlegte Standortdaten")));
    }
    return lines;
}

std::string selfConsumptionNote(const Json& rows) {
    bool shared = false;
    bool own = false;
    if (rows.is_array()) {
        for (const Json& row : rows) {
            const bool ggv = jsonAt(jsonAt(jsonAt(row, "project"), "ggv"), "enabled") == Json(true);
            (ggv ? shared : own) = true;
        }
    }
    if (shared && !own) return "Eigenverbrauchsquote: im Gebäude verteilter PV-Strom, ohne Speicherverluste.";
    if (shared) {
        return "Eigenverbrauchsquote einschließlich Speicherverlusten; bei gemeinschaftlicher Gebäudeversorgung der "
               "im Gebäude verteilte PV-Strom, ohne Speicherverluste.";
    }
    return "Eigenverbrauchsquote einschließlich Speicherverlusten.";
}

std::string describeDifferingAssumptions(const Json& rows) {
    std::vector<Json> projects;
    if (rows.is_array()) {
        for (const Json& row : rows) projects.push_back(jsonAt(row, "project"));
    }
    const std::vector<std::string> groups = listDifferingInputGroups(projects);
    // An empty result tells the caller that there is no hint to show; otherwise two groups A and B
    // are joined as "A · B".
    if (groups.empty()) return {};
    std::string joined;
    for (const std::string& group : groups) joined += (joined.empty() ? "" : " · ") + group;
    return "Abweichende Annahmen: " + joined +
           ". Diese Unterschiede beeinflussen den Vergleich zusätzlich zur Anlagentechnik.";
}

}  // namespace vantero
