/*
 * Builds the money pages of the customer report: economics, open prices, the scenario and storage
 * comparison, the payment overview, and products with costs. For each page one function turns
 * project inputs and calculated results from the ReportContext into a list of blocks, and a small
 * add function hands that list to the build. The figures come finished from the calculation; only
 * line totals and a few sums are formed here. Ground park, full feed-in and open prices decide
 * which rows, columns and sentences appear. The economics and payment pages do not check price
 * availability themselves, so the caller has to do it before adding them.
 */
#include "reports/economics_pages.hpp"

#include <cmath>

#include "document/figure_text.hpp"
#include "document/trim_text.hpp"
#include "engine/energy/ground_park.hpp"
#include "engine/energy/price_status.hpp"
#include "forms/cost_texts.hpp"
#include "reports/model_pages.hpp"
#include "reports/page_texts.hpp"
#include "reports/report_blocks.hpp"
#include "reports/report_numbers.hpp"
#include "reports/report_pieces.hpp"

namespace vantero {

namespace {

using Rows = std::vector<std::vector<ReportCell>>;

// Label in column 0, value in column 1. The two-column tables align column 1 as numbers.
void addRow(Rows& rows, const std::string& label, const std::string& value) {
    rows.push_back({Json(label), Json(value)});
}

// A result without a payback year holds no number here and shows as a dash, which the note under
// the economics table explains.
std::string paybackYears(const Json& value) {
    return value.is_number() ? formatReportNumber(value, 1) + " Jahre" : std::string("–");
}

// The first match wins. A park names its contract whatever the tariff flags say, and a project
// with both unpaidExport and manualTariffEnabled set reads as unpaid. The tariff table's validity
// period and source are named only when none of these applies.
std::string tariffInput(ReportContext& context) {
    const Json& project = context.project();
    const Json& economics = jsonAt(project, "economics");
    if (isGroundParkProject(project)) return "Stromabnahmevertrag am Netzanschlusspunkt";
    if (isTrueValue(jsonAt(economics, "unpaidExport"))) return "Unvergütete Einspeisung";
    if (isTrueValue(jsonAt(economics, "manualTariffEnabled"))) return "Manuell vorgegeben";
    const Json& period = jsonAt(jsonAt(context.result, "tariffInfo"), "period");
    return "Tabelle gültig " + germanDateText(reportCellText(jsonAt(period, "from"))) + " bis " +
           germanDateText(reportCellText(jsonAt(period, "to"))) + ". " +
           reportCellText(jsonAt(context.result, "tariffSource"));
}

// The price a kWh fed in earns: a park's comes from its contract, a
// market contract's as the first year's mean revenue.
std::string feedInPriceLabel(const Json& project) {
    if (!isGroundParkProject(project)) return "Einspeisevergütung";
    if (isGroundParkMarketContract(project)) return "Mittlerer Markterlös im 1. Jahr";
    return "Vertragspreis";
}

// What the scenarios leave as it is: a park's revenue follows its contract, a home's
// feed-in the unpaid share the scenarios vary.
std::string scenarioNoteTail(const Json& project) {
    // The text is appended straight to an unfinished sentence, so each variant brings its own
    // leading space or semicolon and no full stop; the caller adds that. The market contract is
    // tested before the contract kind, and the fixed price is what remains.
    if (!isGroundParkProject(project)) return " sowie den pauschalen Anteil nicht vergüteter Einspeisung";
    if (isGroundParkMarketContract(project)) return "; die Marktpreise des erfassten Stundenprofils bleiben unverändert";
    if (textIs(jsonAt(jsonAt(jsonAt(project, "groundPark"), "contract"), "kind"), "unpaid")) {
        return "; die Einspeisung bleibt dauerhaft unvergütet";
    }
    return "; der erfasste Festpreisvertrag bleibt unverändert";
}

}  // namespace

// Rounds to whole cents, with half a cent going away from zero. A price of 1.25 and a quantity of
// 0.5 give 62.5 cents, which become 63 and are returned as 0.63; the same line with a negative
// price gives -0.63.
double offerLineTotal(const Json& item) {
    const double cents = readNumber(jsonAt(item, "price")) * readNumber(jsonAt(item, "quantity")) * 100.0;
    return std::round(cents) / 100.0;
}

// Expects prices to be available, as it prints the calculated economics without testing for them.
// openPricesBlocks is the page for the other case.
std::vector<BlockPtr> economicsBlocks(ReportContext& context) {
    const Json& project = context.project();
    // Mind the two similar names: econ holds the calculated results of the main scenario,
    // economics the inputs saved in the project. Both feed the same table, so a key read from the
    // wrong one would miss its value.
    const Json& econ = context.mainEconomics();
    const Json& economics = jsonAt(project, "economics");
    const bool park = isGroundParkProject(project);

    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, "Wirtschaftlichkeit"));
    // The lines are moved out of the returned vector, which lives until the loop ends and is not
    // used again.
    for (BlockPtr& line : offerBasisLines(context)) blocks.push_back(std::move(line));
    blocks.push_back(reportKeyFigureRow(context, {{formatReportEuro(jsonAt(econ, "investTotal")), "Gesamtinvestition"},
                                                  {formatReportEuro(jsonAt(econ, "npv")), "Kapitalwert"},
                                                  {paybackYears(jsonAt(econ, "paybackYear")),
                                                   "Amortisation im Betrachtungszeitraum"}}));
    blocks.push_back(spacerBlock(18));
    blocks.push_back(reportParagraph(context, "Mittleres Szenario · " + requireReportText(jsonAt(econ, "basis"), "basis") +
                                                  " · " + reportCellText(jsonAt(context.result, "horizon")) + " Jahre · " +
                                                  (isNetBasis(project) ? "Nettowerte" : "Bruttowerte")));
    // Several rows join figures with slashes. The value has to list them in the order in which its
    // label names them, so change label and value together.
    Rows rows;
    // Without storage the calculation counts no storage price, so none is shown.
    if (feedsAllWithoutStorage(context.project())) {
        addRow(rows, park ? "Investition PV / Sonstiges (ohne zusätzlichen Parkanschluss)" : "Investition PV / Sonstiges",
               formatReportEuro(jsonAt(economics, "invest")) + " / " + formatReportEuro(jsonAt(economics, "investOther")));
    } else {
        addRow(rows,
               park ? "Investition PV / Speicher / Sonstiges (ohne zusätzlichen Parkanschluss)"
                    : "Investition PV / Speicher / Sonstiges",
               formatReportEuro(jsonAt(economics, "invest")) + " / " +
                   formatReportEuro(jsonAt(economics, "investBattery")) + " / " +
                   formatReportEuro(jsonAt(economics, "investOther")));
    }
    // The park's additional storage gets a row of its own with its own investment; it is not added
    // to the figures in the row above. Without such a storage the row is left out.
    if (const auto storage = parkMarketStorage(context)) {
        addRow(rows, "Zusätzlicher Parkspeicher inkl. Anschluss", formatReportEuro(jsonAt(*storage, "invest")));
    }
    // A plant that sells all it generates buys nothing at the electricity price for its own use.
    if (feedsAllGeneration(project)) {
        addRow(rows, feedInPriceLabel(project), figureWithUnit(jsonAt(context.result, "feedInTariff"), Figure::CentPerKwh));
    } else {
        addRow(rows, "Strompreis / Einspeisevergütung",
               formatReportNumber(jsonAt(economics, "electricityPrice"), 2) + " / " +
                   figureWithUnit(jsonAt(context.result, "feedInTariff"), Figure::CentPerKwh));
    }
    addRow(rows, "Vergütungseingabe", tariffInput(context));
    // The rate is shown as a share of the investment, the rest as one yearly amount: opexFixed of
    // 200 and yearly park costs of 1,300 appear as a single 1,500 € per year. A park also has
    // variable costs, which the added words name without a figure.
    addRow(rows, "Betriebskosten",
           formatReportPercent(jsonAt(economics, "opexRate")) + " Invest/a + " +
               formatReportEuro(readNumber(jsonAt(economics, "opexFixed")) + sumGroundParkAnnualCosts(project)) + "/a" +
               (park ? " zzgl. variable Vermarktung / Parkbezug" : ""));
    addRow(rows, "Betriebskosteninflation / Kalkulationszins",
           formatReportPercent(jsonAt(economics, "opexInflation")) + " / " +
               formatReportPercent(jsonAt(economics, "discountRate")));
    addRow(rows, "Finanzierung",
           formatReportEuro(jsonAt(econ, "loan")) + " · " + formatReportPercent(jsonAt(economics, "loanRate")) + " · " +
               formatReportNumber(jsonAt(economics, "loanYears")) + " Jahre");
    addRow(rows, "Eigenkapital / jährliche Kreditrate",
           formatReportEuro(jsonAt(econ, "equity")) + " / " + formatReportEuro(jsonAt(econ, "annuity")));
    addRow(rows, "Restschuld am Betrachtungsende", formatReportEuro(jsonAt(econ, "remainingDebt")));
    addRow(rows, "Interner Zinsfuß", formatReportPercent(jsonAt(econ, "irr")));
    addRow(rows, "Kapitalwert Projekt ohne Finanzierung", formatReportEuro(jsonAt(econ, "npvProject")));
    addRow(rows, "Stromgestehungskosten", formatReportNumber(jsonAt(econ, "lcoe"), 2) + " ct/kWh");
    // Held by value because one branch makes a new Json instead of pointing into the project. An
    // unpaid contract shows 0 even if afterCt still holds a price, and outside a park the value is
    // postEegValue.
    Json after;
    if (park) {
        const Json& contract = jsonAt(jsonAt(project, "groundPark"), "contract");
        after = textIs(jsonAt(contract, "kind"), "unpaid") ? Json(0) : jsonAt(contract, "afterCt");
    } else {
        after = jsonAt(economics, "postEegValue");
    }
    // The label has to follow the same park test as the value above: a park's figure applies after
    // its contract ends, another plant's after 20 model years.
    addRow(rows, park ? "Vergütung nach Vertragsende" : "Vergütung nach 20 Modelljahren",
           formatReportNumber(after, 2) + " ct/kWh");
    blocks.push_back(reportTable(context, {Json("Annahme / Ergebnis"), Json("Wert")}, rows, numberColumns({1})));
    blocks.push_back(reportNoteBox(
        context,
        "Kapitalwerte sind mit dem angegebenen Kalkulationszins abgezinst. Bei Finanzierung beziehen sich Kapitalwert, "
        "interner Zinsfuß und Amortisation auf das Eigenkapital. Eine verbleibende Restschuld wird im letzten Jahr "
        "abgezogen. Ein Strich bedeutet: Kennzahl nicht bestimmbar bzw. keine Amortisation innerhalb des Zeitraums. "
        "Steuerliche Sonderfälle und gesetzliche Änderungen sind nicht vollständig modelliert."));
    return blocks;
}

// Takes the economics section's place while prices are open. It reads project inputs and the
// feed-in tariff, but no investment or return figures.
std::vector<BlockPtr> openPricesBlocks(ReportContext& context) {
    const Json& project = context.project();
    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, "Preise noch offen"));
    blocks.push_back(reportNoteBox(
        context,
        "Anlagenpreise unvollständig oder noch nicht bestätigt. Unter Anlage & Verbrauch die vollständigen Preise "
        "einschließlich Speicher, Montage, Elektroarbeiten und Nebenkosten erfassen und bestätigen. Bis dahin werden "
        "nur Energieergebnisse angezeigt."));
    // The list can be empty although the page is shown, since complete prices may still await
    // confirmation. The line is then left out instead of ending after its colon.
    const std::vector<std::string> missing = listMissingPrices(project);
    if (!missing.empty()) {
        std::string text = "Noch offen: ";
        // The first entry gets no separator, so three missing prices read "A · B · C".
        for (std::size_t i = 0; i < missing.size(); ++i) text += (i ? " · " : "") + missing[i];
        blocks.push_back(reportParagraph(context, text));
    }
    blocks.push_back(reportParagraph(
        context,
        "Eine energetische Vorplanung ist möglich. Die Anschaffungskosten und der vollständige Leistungsumfang sind "
        "noch nicht als Grundlage einer Wirtschaftlichkeitsrechnung bestätigt."));
    const Json& economics = jsonAt(project, "economics");
    std::vector<std::vector<ReportCell>> prices;
    // With full feed-in no grid power is bought, so no electricity price applies.
    if (!feedsAllGeneration(project)) {
        prices.push_back(
            {Json("Strompreis"), Json(formatReportNumber(jsonAt(economics, "electricityPrice"), 2) + " ct/kWh")});
    }
    // The tariff comes from the calculation result, the electricity price above from the project's
    // inputs. The label changes with the kind of park contract, as in the economics table.
    prices.push_back({Json(feedInPriceLabel(project)),
                      Json(figureWithUnit(jsonAt(context.result, "feedInTariff"), Figure::CentPerKwh))});
    blocks.push_back(reportTable(context, {Json("Energiepreisannahme"), Json("Wert")}, prices, numberColumns({1})));
    return blocks;
}

// Works with and without prices. While they are open a note is added and the money rows are left
// out, but the assumptions of the scenarios stay. The weather source is only passed on to the
// model and data block at the end.
std::vector<BlockPtr> scenarioComparisonBlocks(ReportContext& context, const std::string& weatherSource) {
    const Json& project = context.project();
    const bool prices = areReportPricesAvailable(context);
    const bool park = isGroundParkProject(project);
    const Json& scenarios = listOrEmpty(jsonAt(project, "scenarios"));
    const Json& results = jsonAt(context.result, "results");

    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, "Drei Szenarien im Vergleich"));
    if (!prices) {
        blocks.push_back(reportNoteBox(context, "Preise offen. Die Szenarien zeigen nur die Modellannahmen; finanzielle "
                                                "Kennzahlen werden nicht ausgewiesen."));
    }
    std::vector<ReportCell> header{Json("Annahme / Ergebnis")};
    // The header and each row below go through the same scenarios list in the same order, which
    // keeps every figure under its own scenario.
    for (const Json& s : scenarios) header.push_back(Json(reportCellText(jsonAt(s, "label"))));
    Rows rows;
    // Adds one row: the label, then one cell for each scenario with whatever text returns for it.
    // It writes into rows directly, so the order of the calls is the order of the table.
    const auto scenarioRow = [&](const std::string& label, auto text) {
        std::vector<ReportCell> row{Json(label)};
        for (const Json& s : scenarios) row.push_back(Json(text(s)));
        rows.push_back(std::move(row));
    };
    // A park buys at the scenario's price increase only what its own losses draw from the grid.
    scenarioRow(park ? "Preissteigerung Parkbezug / Jahr" : "Strompreissteigerung / Jahr",
                [](const Json& s) { return formatReportPercent(jsonAt(s, "priceIncrease")); });
    scenarioRow("Ertragsfaktor", [](const Json& s) { return formatReportPercent(jsonAt(s, "yieldFactor")); });
    // The same park test picks the ending in scenarioNoteTail, which mentions the unpaid share
    // only when this row is shown. Change the two together.
    if (!park) {
        scenarioRow("Unvergütete Einspeisung",
                    [](const Json& s) { return formatReportPercent(jsonAt(s, "negPriceShare")); });
    }
    if (prices) {
        // Leads from a scenario to its calculated economics by its key: the key "mittel" reads
        // results, then "mittel", then "econ". The return type has to stay a reference. Without it
        // the lambda would return a copy, and the payback row below would keep a reference into a
        // temporary that is already gone.
        const auto econOf = [&](const Json& s) -> const Json& {
            return jsonAt(jsonAt(results, reportCellText(jsonAt(s, "key"))), "econ");
        };
        scenarioRow("Kapitalwert", [&](const Json& s) { return formatReportEuro(jsonAt(econOf(s), "npv")); });
        scenarioRow("Saldo am Ende", [&](const Json& s) { return formatReportEuro(jsonAt(econOf(s), "netBenefit")); });
        // Spells out a missing payback, where paybackYears would print a dash.
        scenarioRow("Amortisation", [&](const Json& s) {
            const Json& year = jsonAt(econOf(s), "paybackYear");
            return year.is_number() ? formatReportNumber(year, 1) + " Jahre" : std::string("Nicht im Zeitraum");
        });
    }
    ReportTableOptions small;
    small.fontSize = 8;
    // Starts at 1 because column 0 holds the labels. With three scenarios, columns 1 to 3 are
    // aligned as numbers.
    for (std::size_t column = 1; column < header.size(); ++column) alignNumberColumns(small, {static_cast<int>(column)});
    blocks.push_back(reportTable(context, header, rows, small));
    blocks.push_back(reportNoteBox(
        context, std::string(park ? "Die Szenarien variieren Ertrag und die Preissteigerung des Parkbezugs"
                                  : "Die Szenarien variieren Ertrag und Strompreissteigerung") +
                     scenarioNoteTail(project) +
                     ". Sie bilden eine Bandbreite der gewählten Annahmen ab, keine Eintrittswahrscheinlichkeiten."));
    // Compares the plant with itself without storage, and only when the calculation supplied that
    // second result. The left figures come from the first-year totals and main economics, the
    // right ones from the totals and econ inside noBattery.
    if (isPresent(context.result, "noBattery")) {
        const Json& without = context.result["noBattery"];
        Rows storage;
        storage.push_back({Json("Autarkie"), Json(formatReportPercent(jsonAt(context.firstYearTotals(), "autarky"))),
                           Json(formatReportPercent(jsonAt(jsonAt(without, "totals"), "autarky")))});
        // With open prices the table keeps its autarky row alone, as both money rows need
        // confirmed figures on either side.
        if (prices) {
            const Json& econ = context.mainEconomics();
            storage.push_back({Json("Kapitalwert"), Json(formatReportEuro(jsonAt(econ, "npv"))),
                               Json(formatReportEuro(jsonAt(jsonAt(without, "econ"), "npv")))});
            storage.push_back({Json("Investition"), Json(formatReportEuro(jsonAt(econ, "investTotal"))),
                               Json(formatReportEuro(jsonAt(jsonAt(without, "econ"), "investTotal")))});
        }
        blocks.push_back(reportSectionHeading(context, "Speicher im Vergleich"));
        blocks.push_back(
            reportTable(context, {Json("Mittleres Szenario"), Json("Mit Speicher"), Json("Ohne Speicher")}, storage,
                        numberColumns({1, 2})));
        blocks.push_back(reportNoteBox(
            context,
            "Der Vergleich entfernt Speicherinvestition, Speichertausch und Speicherbetrieb aus derselben "
            "PV-Konfiguration. Zusätzlicher Eigenverbrauch bedeutet nicht automatisch einen wirtschaftlichen Vorteil."));
    }
    blocks.push_back(buildModelAndDataBlock(context, weatherSource));
    return blocks;
}

// Expects available prices, like economicsBlocks. It prints the yearly rows of the main scenario
// as calculated, with no running total formed here: the cumulative column is the row's own "cum".
std::vector<BlockPtr> paymentOverviewBlocks(ReportContext& context) {
    const Json& econ = context.mainEconomics();
    const Json& rows = listOrEmpty(jsonAt(econ, "rows"));
    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, "Zahlungsübersicht"));
    // The equity paid at the start is the first outflow.
    blocks.push_back(reportParagraph(context, "Mittleres Szenario · alle Beträge in Euro · Start: " +
                                                  formatReportNumber(Json(-readNumber(jsonAt(econ, "equity")))) +
                                                  " € Eigenkapital"));
    // A plant that sells all it generates avoids no grid purchase: no savings column.
    const bool savings = !feedsAllGeneration(context.project());
    Rows table;
    table.reserve(rows.size());
    for (const Json& row : rows) {
        // The cells have to keep the order of the header built further down: year, savings if
        // shown, feed-in revenue, operation, loan, cash flow, cumulative. That makes seven columns
        // with savings and six without.
        std::vector<ReportCell> cells{Json(formatReportNumber(jsonAt(row, "year")))};
        if (savings) cells.push_back(Json(formatReportNumber(jsonAt(row, "savings"))));
        // Two columns merge two amounts each. A year with 120 of opex and a replacement of 3,000
        // shows 3,120 under operation, and the debt still open at the end joins that year's loan
        // payment.
        for (const Json& value : {jsonAt(row, "feedRevenue"), Json(sumOf(row, {"opex", "replacement"})),
                                  Json(sumOf(row, {"debt", "terminalDebt"})), jsonAt(row, "cf"), jsonAt(row, "cum")}) {
            cells.push_back(Json(formatReportNumber(value)));
        }
        table.push_back(std::move(cells));
    }
    ReportTableOptions small;
    small.fontSize = 7.5;
    std::vector<ReportCell> header{Json("Jahr")};
    // Uses the same flag as the cells above. If only one of the two places tested it, the titles
    // would stand one column off their figures.
    if (savings) header.push_back(Json("Ersparnis"));
    for (const char* title : {"Vergütung", "Betrieb /\nErsatz", "Kredit /\nRestschuld", "Zahlfluss", "Kumuliert"}) {
        header.push_back(Json(title));
    }
    // Starts at 0, unlike the scenario table, because the first column here holds the year.
    for (std::size_t column = 0; column < header.size(); ++column) alignNumberColumns(small, {static_cast<int>(column)});
    blocks.push_back(reportTable(context, header, table, small));
    blocks.push_back(spacerBlock(12));
    // A second pass over the same rows, so that the notes stand below the finished table. Years
    // without notes are skipped, and several notes of one year share a line, as in "Jahr 12: A,
    // B".
    for (const Json& row : rows) {
        const Json& notes = jsonAt(row, "notes");
        if (!notes.is_array() || notes.empty()) continue;
        std::string text = "Jahr " + reportCellText(jsonAt(row, "year")) + ": ";
        for (std::size_t i = 0; i < notes.size(); ++i) text += (i ? ", " : "") + reportCellText(notes[i]);
        blocks.push_back(reportParagraph(context, text));
    }
    // A park's contract prices every kWh it feeds in: it reads no unpaid share.
    const bool unpaidShare = !isGroundParkProject(context.project());
    // Put together from the same conditions as the content: the sentence on savings appears only
    // with the savings column, and the one on unpaid feed-in only where such a share applies.
    blocks.push_back(reportNoteBox(
        context, std::string("Rundungsdifferenzen möglich.") +
                     (savings ? " Ersparnis = vermiedener Netzbezug zum jeweiligen Strompreis;" : "") +
                     (unpaidShare ? " Vergütung berücksichtigt den gewählten Anteil unvergüteter Einspeisung." : "")));
    return blocks;
}

std::vector<BlockPtr> productsAndCostsBlocks(ReportContext& context) {
    const Json& project = context.project();
    const Json& items = listOrEmpty(jsonAt(project, "offerItems"));
    // An empty list means no section at all; addProductsAndCostsSection relies on it and then adds
    // no page, not even a heading.
    if (items.empty()) return {};
    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, "Produkte und Kosten"));
    blocks.push_back(reportParagraph(context, std::string("Preisbasis: ") + (isNetBasis(project) ? "netto" : "brutto") +
                                                  " · übernommene Projektpreise"));
    Rows rows;
    for (const Json& item : items) {
        // A blank article number leaves the joining space in front of the name, which the trim
        // below removes.
        const std::string article =
            reportCellText(jsonAt(item, "sku")) + " " + requireReportText(jsonAt(item, "name"), "name");
        // Five cells in the order of the header below. The unit price is shown with two decimals,
        // but offerLineTotal works from the stored price, so a price with more decimals can give a
        // total that differs from the printed price times the quantity.
        rows.push_back({Json(std::string(trimWhitespace(article))),
                        Json(formatReportQuantity(jsonAt(item, "quantity"))),
                        Json(requireReportText(jsonAt(item, "unit"), "unit")),
                        Json(formatReportNumber(jsonAt(item, "price"), 2)),
                        Json(formatReportNumber(offerLineTotal(item), 2))});
    }
    ReportTableOptions small;
    small.fontSize = 8;
    // Quantity, unit price and total are columns 1, 3 and 4; article and unit stay aligned as
    // text.
    alignNumberColumns(small, {1, 3, 4});
    blocks.push_back(reportTable(
        context, {Json("Artikel"), Json("Menge"), Json("Einheit"), Json("Einzelpreis €"), Json("Gesamt €")}, rows, small));
    blocks.push_back(spacerBlock(15));
    // The total is the investment from the economics, not the sum of the lines above, so the two
    // need not match. While prices are open a note takes its place, although the lines keep their
    // single prices.
    if (areReportPricesAvailable(context)) {
        blocks.push_back(
            reportParagraph(context, "Gesamtinvestition: " + formatReportEuro(jsonAt(context.mainEconomics(), "investTotal"))));
    } else {
        blocks.push_back(
            reportNoteBox(context, "Preise offen: Die aufgeführten Positionen sind noch keine bestätigte Gesamtinvestition."));
    }
    blocks.push_back(reportNoteBox(
        context,
        "Dies ist eine Planungs- und Kostenübersicht. Leistungsumfang, technische Eignung, Steuerbehandlung und "
        "verbindliche Angebotsbedingungen müssen durch den ausführenden Betrieb festgelegt werden."));
    return blocks;
}

// The add functions from here on only connect a block list to the build. The lists can also be
// made from a context alone, without a build.
void addEconomicsSection(ReportBuild& build) { build.addReportPages(economicsBlocks(build.context())); }
void addOpenPricesSection(ReportBuild& build) { build.addReportPages(openPricesBlocks(build.context())); }
void addScenarioComparisonSection(ReportBuild& build, const std::string& weatherSource) {
    build.addReportPages(scenarioComparisonBlocks(build.context(), weatherSource));
}
void addPaymentOverviewSection(ReportBuild& build) { build.addReportPages(paymentOverviewBlocks(build.context())); }
void addProductsAndCostsSection(ReportBuild& build) {
    std::vector<BlockPtr> blocks = productsAndCostsBlocks(build.context());
    // Keeps a project without offer items from getting an empty page group.
    if (!blocks.empty()) build.addReportPages(blocks);
}

}  // namespace vantero
