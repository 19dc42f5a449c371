// The calculation basis and interval balance section, the second half of
// the uncertainty pages.
#include "reports/page_texts.hpp"
#include "document/figure_text.hpp"
#include "reports/report_blocks.hpp"
#include "reports/report_numbers.hpp"
#include "engine/energy/ground_park.hpp"
#include "reports/report_pieces.hpp"
#include "reports/uncertainty_pages.hpp"
#include "results/result_card_texts.hpp"

namespace vantero {

namespace {

// Printed only when consumption management is enabled, right after the line naming its source.
constexpr const char* kManagementNote =
    "Verschiebbare Anteile stammen aus dem vorhandenen Verbrauch. Tägliche Fenster, PV-Vorrang und anschließend "
    "günstigere Tarifintervalle; Reserve für Lastspitzen. Netzladung nur bei ausdrücklich aktivierter "
    "AC-Speicherstrategie; keine Gutschrift dieser Energie als PV-Eigenverbrauch. Kein Nachweis eines global "
    "optimalen Fahrplans. Tarif- und jährlicher Leistungspreis werden gemeinsam mit der Szenario-Preissteigerung "
    "fortgeschrieben.";

// Returns the figure without a unit; callers add the unit and choose the decimals to suit the
// quantity.
std::string n(const Json& record, const char* key, int decimals) {
    return formatReportNumber(jsonAt(record, key), decimals);
}

// A balance residual is tiny by design; it is written as the kind's figure, never as an exponent.
std::string residual(const Json& record, const char* key) {
    // The unit is not part of the result either, so both callers append it.
    return figureText(readNumber(jsonAt(record, key)), Figure::EnergyResidualKwh);
}

// Two records feed this part: e holds the descriptions of the electrical model, totals the energy
// figures of the first year. The blocks run from sources over the loss table and the optional
// optimizer to the loss basis and limits.
std::vector<BlockPtr> electricalBlocks(ReportContext& context, const Json& e, const Json& totals) {
    std::vector<BlockPtr> blocks;
    blocks.push_back(reportParagraph(context, "Modulquelle: " + reportCellText(jsonAt(e, "moduleSource")) +
                                                  ". Wechselrichterquelle: " + reportCellText(jsonAt(e, "inverterSource")) +
                                                  "."));
    const Json& network = jsonAt(totals, "electricalNetwork");
    std::vector<std::vector<ReportCell>> rows;
    // Labels and keys come in pairs from the shared list, so an item added there gets its row here
    // without a change. The figures are read from the network record.
    for (const ElectricalLossItem& item : electricalLossItems()) {
        rows.push_back({Json(item.label), Json(n(network, item.key, 2) + " kWh")});
    }
    // Conversion loss and auxiliary consumption are kept in totals itself and not in the network
    // record, so they are added by hand after the loop.
    rows.push_back({Json("Wechselrichterverluste"), Json(n(totals, "electricalConversionLoss", 2) + " kWh")});
    rows.push_back({Json("Hilfsverbrauch"), Json(n(totals, "electricalAuxiliary", 2) + " kWh")});
    blocks.push_back(reportTable(context, {Json("Elektrische Jahresrechnung"), Json("Erstes Jahr")}, rows,
                                 numberColumns({1})));
    const Json& optimizer = jsonAt(e, "optimizer");
    if (optimizer.is_object()) {
        // A missing amount reads as open, while an investment of 0 is printed as an amount. The
        // two must stay distinguishable for the reader.
        const Json& investment = jsonAt(optimizer, "investment");
        blocks.push_back(reportParagraph(
            context, "Leistungsoptimierer: " + reportCellText(jsonAt(optimizer, "manufacturer")) + " " +
                         reportCellText(jsonAt(optimizer, "product")) + " · " + figureText(jsonAt(optimizer, "modules"), Figure::Count) +
                         " Module. Quelle: " + reportCellText(jsonAt(optimizer, "source")) + ". Zusatzinvestition: " +
                         (investment.is_null() ? std::string("offen") : formatReportEuro(investment)) + "."));
        blocks.push_back(reportParagraph(context, requireReportText(jsonAt(optimizer, "model"), "model")));
    }
    // Loss basis and limits stand outside the optimizer branch and are printed with or without
    // one.
    blocks.push_back(reportParagraph(context, requireReportText(jsonAt(e, "lossBasis"), "lossBasis")));
    blocks.push_back(reportParagraph(context, requireReportText(jsonAt(e, "limits"), "limits")));
    return blocks;
}

// Balance table, storage and limits paragraphs kept as one block.
BlockPtr balanceBlock(ReportContext& context, const Json& model, const Json& totals) {
    const Json& balance = jsonAt(totals, "balance");
    // Tells whether a balance record exists at all and decides the residual row. The interval
    // count is tested on its own, so a record without a count shows its residual next to an open
    // count.
    const bool checked = balance.is_object();
    const Json& intervals = jsonAt(balance, "intervals");
    std::vector<std::vector<ReportCell>> rows;
    // A check that never ran reads open, not as a deviation of zero.
    rows.push_back({Json("Geprüfte Intervalle"),
                    Json(intervals.is_null() ? std::string("offen") : figureText(intervals, Figure::Count))});
    rows.push_back({Json("Maximale Energiebilanzabweichung"),
                    Json(checked ? residual(balance, "maxEnergyResidualKwh") + " kWh" : std::string("offen"))});
    // The text returned here already carries its unit, unlike that of n and residual, so the rows
    // below add none.
    const auto fine = [&](const char* key) { return figureWithUnit(jsonAt(totals, key), Figure::EnergyKwhFine); };
    // Derived from the project's settings and not from the results. The flag governs the three
    // storage rows and the storage paragraph together, so a table without these rows is not
    // followed by text about storage.
    const bool storage = !feedsAllWithoutStorage(context.project());
    if (storage) {
        rows.push_back({Json("Speicherinhalt Jahresbeginn"), Json(fine("storageStartKwh"))});
        rows.push_back({Json("Speicherinhalt Jahresende"), Json(fine("storageEndKwh"))});
        rows.push_back({Json("Umwandlungs-/Stilllegungsverluste"), Json(fine("batteryLoss"))});
    }
    // The saving serves only as a sign that a tariff calculation was made; its amount is not
    // printed. Whoever supplies it must also supply the two costs and two peaks read below.
    if (isPresent(totals, "tariffSavingsEuro")) {
        rows.push_back({Json("Bezugskosten ohne Anlage / Betriebsregeln"), Json(n(totals, "tariffBaseCost", 2) + " €")});
        rows.push_back({Json("Bezugskosten mit Anlage und Betriebsregeln"), Json(n(totals, "tariffImportCost", 2) + " €")});
        // Both peaks share one cell, in the order before and after, with a single unit at the end.
        rows.push_back({Json("Maximaler Netzbezug vorher / nachher"),
                        Json(n(totals, "peakBeforeKw", 2) + " / " + n(totals, "peakAfterKw", 2) + " kW")});
    }
    std::vector<BlockPtr> parts{reportTable(context, {Json("Prüfgröße"), Json("Erstes Jahr")}, rows, numberColumns({1}))};
    // The storage text follows the same flag as its rows, whereas the limits text is added in
    // every case.
    if (storage) parts.push_back(reportParagraph(context, requireReportText(jsonAt(model, "storage"), "storage")));
    parts.push_back(reportParagraph(context, requireReportText(jsonAt(model, "limits"), "limits")));
    return columnBlock(parts);
}

}  // namespace

// Builds the section from top to bottom in printing order. Heading, power model, interval model
// and balance table are fixed parts; the others depend on a switch in the project or on a record
// in the result. A new paragraph therefore has to be inserted at the place where it should be
// read.
std::vector<BlockPtr> calculationBasisBlocks(ReportContext& context) {
    const Json& result = context.result;
    const Json& model = jsonAt(result, "calculationModel");
    // Without a model the list is empty and even the heading is left out, so callers must accept
    // an empty section.
    if (!model.is_object()) return {};
    const Json& year1 = jsonAt(result, "year1");
    const Json& totals = context.firstYearTotals();
    // Consumption is read from the project, so timeline and management describe what was entered.
    // The figures further down come from the result and describe what was calculated.
    const Json& consumption = jsonAt(context.project(), "consumption");
    const Json& timeline = jsonAt(consumption, "timeline");
    const Json& management = jsonAt(consumption, "management");

    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, "Berechnungsgrundlagen und Intervallbilanz"));
    blocks.push_back(reportParagraph(context, requireReportText(jsonAt(model, "power"), "power")));
    const Json& intervalModel = jsonAt(year1, "intervalModel");
    // A result that names no interval model is described as an hourly balance.
    blocks.push_back(reportParagraph(context, intervalModel.is_null() ? std::string("Stündliche Energiebilanz")
                                                                      : requireReportText(intervalModel, "intervalModel")));
    if (isTrueValue(jsonAt(timeline, "enabled"))) {
        blocks.push_back(reportParagraph(context, "Betriebsplanung: " + reportCellText(jsonAt(timeline, "source"))));
    }
    // Thermal data sits inside the timeline but has its own switch, which is tested independently
    // of the timeline's.
    const Json& thermalInput = jsonAt(timeline, "thermal");
    if (isTrueValue(jsonAt(thermalInput, "enabled"))) {
        blocks.push_back(reportParagraph(context, "Wärme-/Kennfeldquelle: " + reportCellText(jsonAt(thermalInput, "source"))));
    }
    // With no grid charging the paragraph is dropped. Otherwise it shows the energy charged from
    // the grid and the part of it delivered to loads, and keeps both apart from PV
    // self-consumption, in line with kManagementNote.
    if (readNumber(jsonAt(totals, "gridCharge")) > 0) {
        blocks.push_back(reportParagraph(context, "Netzladung in den Speicher: " + n(totals, "gridCharge", 1) +
                                                      " kWh. Davon an Verbraucher abgegebene Netzenergie: " +
                                                      n(totals, "gridDischarge", 1) +
                                                      " kWh. Diese zählt nicht zum PV-Eigenverbrauch."));
    }
    const Json& coupled = jsonAt(totals, "coupledLoads");
    const Json& thermal = jsonAt(coupled, "thermal");
    // Here the record in the result decides and not a switch in the project, so the paragraphs
    // appear only where the heat model has delivered figures.
    if (thermal.is_object()) {
        blocks.push_back(reportParagraph(
            context, "Gekoppeltes Wärmemodell: " + n(thermal, "deliveredHeatKwh", 0) + " kWh gelieferte Wärme, " +
                         n(thermal, "electricityKwh", 0) + " kWh Strom, " + n(thermal, "bufferLossKwh", 1) +
                         " kWh Pufferverluste. Zusatzheizer: " + n(thermal, "backupHeatKwh", 0) +
                         " kWh; ungedeckter Bedarf: " + n(thermal, "unservedHeatKwh", 1) + " kWh."));
        // The residual is written with its own figure kind because it can be far smaller than the
        // one decimal used for the temperature beside it.
        blocks.push_back(reportParagraph(
            context, "Wärmebilanzrest " + residual(thermal, "residualKwh") + " kWh; Puffer am Jahresende " +
                         n(thermal, "endC", 1) + " °C. " + figureText(jsonAt(thermal, "outsideCurveIntervals"), Figure::Count) +
                         " Intervalle außerhalb des Herstellerkennfelds mit konstanten Randwerten."));
    }
    const Json& vehicles = jsonAt(coupled, "vehicles");
    if (vehicles.is_array()) {
        // One paragraph for each vehicle in the order of the result; an empty list adds nothing.
        for (const Json& v : vehicles) {
            const Json& unit = jsonAt(v, "unitName");
            // The unit goes in front when there is one. Unit A and vehicle B read as A · B, and
            // without a unit the text starts with B and no separator.
            blocks.push_back(reportParagraph(
                context, (unit.is_null() ? std::string() : reportCellText(unit) + " · ") + reportCellText(jsonAt(v, "name")) +
                             ": " + n(v, "chargedKwh", 0) + " kWh geladen, " + n(v, "chargingLossKwh", 1) +
                             " kWh Ladeverluste, " + n(v, "unservedDrivingKwh", 1) +
                             " kWh nicht gedeckte Fahrenergie. Summe fehlender Abfahrtszielmengen: " +
                             n(v, "unmetDepartureKwh", 1) + " kWh."));
        }
    }
    const Json& electrical = jsonAt(model, "electrical");
    if (electrical.is_object()) {
        // The returned list is a temporary that lives until the loop ends, so its blocks can be
        // moved out. Appending them here keeps the printing order.
        for (BlockPtr& b : electricalBlocks(context, electrical, totals)) blocks.push_back(std::move(b));
    }
    const Json& source = jsonAt(model, "source");
    // The null test comes first so that an absent source does not reach requireReportText. An
    // empty source is accepted but not printed, which avoids a label with nothing behind it.
    if (!source.is_null() && !requireReportText(source, "source").empty()) {
        blocks.push_back(reportParagraph(context, "Parameterquelle: " + source.get<std::string>()));
    }
    const Json& curve = jsonAt(model, "moduleCurve");
    if (curve.is_object()) {
        // The range is a record within the curve and holds the limits for irradiance and
        // temperature. It is used for this sentence only; the share outside the profile is read
        // ready-made from the curve.
        const Json& range = jsonAt(curve, "range");
        blocks.push_back(reportParagraph(
            context, "Modulkennlinie: " + reportCellText(jsonAt(curve, "module")) + " · Referenz " +
                         n(curve, "referencePowerW", 1) + " W. Quelle: " + reportCellText(jsonAt(curve, "source")) +
                         ". Angegebener Bereich: " + n(range, "irradianceMin", 0) + " bis " + n(range, "irradianceMax", 0) +
                         " W/m²; " + n(range, "temperatureMin", 0) + " bis " + n(range, "temperatureMax", 0) + " °C."));
        blocks.push_back(reportParagraph(
            context, "Einstrahlungseffekt bei 25 °C: " + n(curve, "irradianceEffectKwh", 0) +
                         " kWh. Einstrahlungsanteil außerhalb des Profilbereichs: " +
                         formatReportPercent(jsonAt(curve, "outsideProfileFraction")) + "."));
        blocks.push_back(reportParagraph(context, requireReportText(jsonAt(curve, "basis"), "basis")));
    }
    const Json& temperature = jsonAt(model, "temperature");
    if (temperature.is_object()) {
        blocks.push_back(reportParagraph(context, "Berechnete Zelltemperatur: " + n(temperature, "minC", 1) + " bis " +
                                                      n(temperature, "maxC", 1) + " °C; einstrahlungsgewichtet " +
                                                      n(temperature, "weightedMeanC", 1) + " °C."));
        // Energy effect and fraction are both read from the record and not derived from each other
        // here. The basis text follows in the same paragraph, while the module curve gives its
        // basis a paragraph of its own.
        blocks.push_back(reportParagraph(context, "Temperatureffekt gegenüber 25 °C: " + n(temperature, "effectKwh", 0) +
                                                      " kWh (" + formatReportPercent(jsonAt(temperature, "effectFraction")) +
                                                      "). " + requireReportText(jsonAt(temperature, "basis"), "basis")));
    }
    // Not tied to any optional record: each result with a model gets this table, and checks that
    // did not run show as open in it.
    blocks.push_back(balanceBlock(context, model, totals));
    if (isTrueValue(jsonAt(management, "enabled"))) {
        blocks.push_back(reportParagraph(context, "Betriebs- und Tarifquelle: " + reportCellText(jsonAt(management, "source"))));
        blocks.push_back(reportParagraph(context, kManagementNote));
    }
    return blocks;
}

}  // namespace vantero
