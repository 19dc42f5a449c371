/*
 * Turns stored result records into the German lines of two cards, without any layout. The helpers
 * at the top decide whether a value is formatted as a number or shown as stored text, and the two
 * describe functions join these pieces into sentences. The uncertainty card has a fixed set of
 * main lines and a budget that grows with the stored components and correlations. The calculation
 * card is built from top to bottom, and optional blocks appear only when their record or figure is
 * there. Nothing is calculated anew; the figures come from the result.
 */
#include "results/result_card_texts.hpp"

#include "document/figure_text.hpp"
#include "document/german_number.hpp"
#include "document/trim_text.hpp"
#include "forms/cost_texts.hpp"

namespace vantero {

namespace {

// For figures with a fixed number of decimals; figure below leaves the precision to the kind and
// also accepts stored text.
std::string num(const Json& record, const char* key, int decimals) {
    return formatGermanNumber(jsonAt(record, key), decimals);
}

std::string text(const Json& record, const char* key) { return valueText(jsonAt(record, key)); }

// A stored figure as a person reads it; a stored text as it stands.
std::string figure(const Json& record, const char* key, Figure kind) {
    const Json& value = jsonAt(record, key);
    return value.is_number() ? figureText(value, kind) : valueText(value);
}

// A component's σ with two decimals, as the report's table has it: "4,50".
std::string sigmaText(const Json& value) {
    return value.is_number() ? formatGermanNumber(value, 2) : valueText(value);
}

}  // namespace

// Searches from the front, so the first component with the id wins. Falling back to the id keeps a
// correlation line readable when its component is gone.
std::string uncertaintyComponentName(const Json& components, const Json& id) {
    if (components.is_array()) {
        for (const Json& component : components) {
            // Without the null test, a missing id would match the first component that has no id
            // either.
            if (!id.is_null() && jsonEquals(jsonAt(component, "id"), id)) return text(component, "name");
        }
    }
    return valueText(id);
}

std::span<const ElectricalLossItem> electricalLossItems() {
    // Static storage keeps the returned span valid after the call. The keys are looked up in
    // electricalNetwork by describeCalculationBasis, so they have to match the stored names, and
    // the order here is the order on the card.
    static const ElectricalLossItem kItems[] = {
        {"independentDcKwh", "Summe unabhängig betriebener Module"},
        {"optimizerLossKwh", "Optimierer: Umwandlung und Eingangsgrenzen"},
        {"stringMismatchKwh", "Elektrischer Mismatch in den Strings"},
        {"cableLossKwh", "DC-Leitungsverluste"},
        {"mpptLossKwh", "Gemeinsamer MPPT und elektrische Grenzen"},
        {"residualLossKwh", "Weitere bestätigte DC-Verluste"},
    };
    return kItems;
}

UncertaintyTexts describeYieldUncertainty(const Json& u) {
    UncertaintyTexts texts;
    const Json& single = jsonAt(u, "singleYear");
    const Json& mean = jsonAt(u, "meanYears");
    // The list has four entries even when a stored text is empty, so a line keeps its position.
    texts.lines = {
        text(u, "energyBasis") + " · " + text(u, "source"),
        "Einzeljahr: P50 " + num(single, "p50Kwh", 0) + " kWh · P90 " + num(single, "p90Kwh", 0) + " kWh · σ " +
            num(single, "sigmaPercent", 2) + " %",
        "Mittel über " + figure(u, "years", Figure::Count) + " Jahre: P50 " + num(mean, "p50Kwh", 0) + " kWh/a · P90 " +
            num(mean, "p90Kwh", 0) + " kWh/a",
        text(u, "limits"),
    };
    // The budget runs from the method through the components to the source of the correlations and
    // then the single correlations.
    texts.budget.push_back(text(u, "method"));
    const Json& components = jsonAt(u, "components");
    if (components.is_array()) {
        for (const Json& c : components) {
            // Any kind other than "annual", a missing one included, is shown as "dauerhaft". A
            // numeric sigma of 4.5 appears as "4,50 %".
            texts.budget.push_back(text(c, "name") + ": " + sigmaText(jsonAt(c, "sigmaPercent")) + " % · " +
                                   (textIs(jsonAt(c, "kind"), "annual") ? "jährlich" : "dauerhaft") + " · " +
                                   text(c, "source"));
        }
    }
    texts.budget.push_back("Korrelationen: " + text(u, "correlationSource") + " · zeitlich " +
                           figure(u, "annualCorrelation", Figure::Ratio));
    const Json& correlations = jsonAt(u, "correlations");
    if (correlations.is_array()) {
        for (const Json& c : correlations) {
            // A correlation refers to its two components by id, so both names are looked up in the
            // component list of the same record.
            texts.budget.push_back(uncertaintyComponentName(components, jsonAt(c, "a")) + " ↔ " +
                                   uncertaintyComponentName(components, jsonAt(c, "b")) + ": " + figure(c, "rho", Figure::Ratio) + " · " +
                                   text(c, "source"));
        }
    }
    return texts;
}

std::vector<CardLine> describeCalculationBasis(const Json& result) {
    using Kind = CardLine::Kind;
    std::vector<CardLine> lines;
    // Both helpers append to the same list, so the order of the calls below is the order on the
    // card. The text is taken by value and moved into the line.
    const auto line = [&](std::string t) { lines.push_back({Kind::Text, std::move(t)}); };
    const auto hint = [&](std::string t) { lines.push_back({Kind::Hint, std::move(t)}); };
    const Json& m = jsonAt(result, "calculationModel");
    const Json& year1 = jsonAt(result, "year1");
    const Json& totals = jsonAt(year1, "totals");

    line(text(m, "power"));
    const Json& intervalModel = jsonAt(year1, "intervalModel");
    // Without a stored interval model the result counts as an hourly one; the balance line further
    // down falls back to 8760 intervals to match.
    line(intervalModel.is_null() ? std::string("Stundenmodell") : valueText(intervalModel));
    // The savings figure serves as the sign that tariff costs were calculated. It is not printed
    // itself; the line shows the costs with and without the system and the peaks.
    if (isPresent(totals, "tariffSavingsEuro")) {
        line("Bezugskosten ohne Anlage: " + formatEuro(jsonAt(totals, "tariffBaseCost")) +
             " · mit Anlage und Betriebsregeln: " + formatEuro(jsonAt(totals, "tariffImportCost")) + " · Lastspitze " +
             num(totals, "peakBeforeKw", 2) + " → " + num(totals, "peakAfterKw", 2) + " kW");
    }
    line(text(m, "storage"));
    // The line is left out when no energy was charged from the grid.
    if (readNumber(jsonAt(totals, "gridCharge")) > 0) {
        line("Speicher aus Netz geladen: " + num(totals, "gridCharge", 1) +
             " kWh · an Verbraucher abgegebene Netzenergie: " + num(totals, "gridDischarge", 1) +
             " kWh (nicht als PV-Eigenverbrauch gezählt)");
    }
    const Json& coupled = jsonAt(totals, "coupledLoads");
    // Looked up before coupledLoads itself is tested: a missing parent leads to a value that is no
    // object, and the block is skipped.
    const Json& thermal = jsonAt(coupled, "thermal");
    if (thermal.is_object()) {
        line("Wärme geliefert: " + num(thermal, "deliveredHeatKwh", 0) + " kWh · Strombedarf: " +
             num(thermal, "electricityKwh", 0) + " kWh · Pufferverluste: " + num(thermal, "bufferLossKwh", 1) + " kWh");
        line("Zusatzheizer: " + num(thermal, "backupHeatKwh", 0) + " kWh · ungedeckter Wärmebedarf: " +
             num(thermal, "unservedHeatKwh", 1) + " kWh · Puffer am Jahresende: " + num(thermal, "endC", 1) + " °C");
        // The warning appears only when at least one interval lay outside the curve, so its
        // presence alone tells the reader that edge values were used.
        if (readNumber(jsonAt(thermal, "outsideCurveIntervals")) > 0) {
            hint(figure(thermal, "outsideCurveIntervals", Figure::Count) +
                 " Wärmeintervalle liegen außerhalb des Herstellerkennfelds. Randwerte wurden konstant fortgeführt.");
        }
    }
    const Json& vehicles = jsonAt(coupled, "vehicles");
    if (vehicles.is_array()) {
        for (const Json& v : vehicles) {
            line(text(v, "name") + ": Ladung " + num(v, "chargedKwh", 0) + " kWh · Ladeverluste " +
                 num(v, "chargingLossKwh", 1) + " kWh · nicht gedeckte Fahrenergie " + num(v, "unservedDrivingKwh", 1) +
                 " kWh · Summe fehlender Abfahrtszielmengen " + num(v, "unmetDepartureKwh", 1) + " kWh");
        }
    }
    const Json& e = jsonAt(m, "electrical");
    // The electrical block draws on two places: sources, loss basis and limits come from the
    // calculation model, the energy figures from the totals of year 1.
    if (e.is_object()) {
        // The line break keeps both sources in one card line instead of two entries.
        line("Modulquelle: " + text(e, "moduleSource") + "\nWechselrichterquelle: " + text(e, "inverterSource"));
        const Json& network = jsonAt(totals, "electricalNetwork");
        for (const ElectricalLossItem& item : electricalLossItems()) {
            line(std::string(item.label) + ": " + num(network, item.key, 2) + " kWh");
        }
        line("Wechselrichterverluste: " + num(totals, "electricalConversionLoss", 2) + " kWh · Hilfsverbrauch: " +
             num(totals, "electricalAuxiliary", 2) + " kWh");
        line(text(e, "lossBasis"));
        hint(text(e, "limits"));
    }
    const std::string source = text(m, "source");
    // The prefix would stand alone without a source, so the line is dropped when the text is
    // empty.
    if (!source.empty()) line("Parameterquelle: " + source);
    const Json& curve = jsonAt(m, "moduleCurve");
    if (curve.is_object()) {
        line("Modulkennlinie: " + text(curve, "module") + " · Referenz " + num(curve, "referencePowerW", 1) + " W");
        line("Kennlinienquelle: " + text(curve, "source"));
        line("Einstrahlungseffekt bei 25 °C: " + num(curve, "irradianceEffectKwh", 0) + " kWh");
        // The share is stored as a fraction, so 0.05 stands for 5 percent; the temperature effect
        // below is handled alike.
        line("Einstrahlungsanteil außerhalb des Profilbereichs: " +
             formatPercentFromFraction(jsonAt(curve, "outsideProfileFraction")));
        hint(text(curve, "basis"));
    }
    const Json& temperature = jsonAt(m, "temperature");
    if (temperature.is_object()) {
        line("Berechnete Zelltemperatur: " + num(temperature, "minC", 1) + " bis " + num(temperature, "maxC", 1) +
             " °C · einstrahlungsgewichtet " + num(temperature, "weightedMeanC", 1) + " °C");
        line("Temperatureffekt gegenüber 25 °C: " + num(temperature, "effectKwh", 0) + " kWh (" +
             formatPercentFromFraction(jsonAt(temperature, "effectFraction")) + ")");
        line(text(temperature, "basis"));
    }
    const Json& balance = jsonAt(totals, "balance");
    // Without a balance record there is no line at all, so the card cannot claim a check that did
    // not run.
    if (balance.is_object()) {
        const Json& intervals = jsonAt(balance, "intervals");
        // A balance without an interval count is shown with 8760, which is 365 days of 24 hours.
        line((intervals.is_null() ? figureText(8760.0, Figure::Count) : figureText(intervals, Figure::Count)) +
             " Intervalle geprüft · maximale Energiebilanzabweichung " +
             figureWithUnit(readNumber(jsonAt(balance, "maxEnergyResidualKwh")), Figure::EnergyResidualKwh));
    }
    const auto fine = [&](const char* key) { return figureWithUnit(jsonAt(totals, key), Figure::EnergyKwhFine); };
    // Added without a condition, so the storage line and the limits after it close the card for
    // projects without storage too.
    line("Speicher zu Jahresbeginn " + fine("storageStartKwh") + " · zum Jahresende " + fine("storageEndKwh") +
         " · Verluste " + fine("batteryLoss"));
    hint(text(m, "limits"));
    return lines;
}

}  // namespace vantero
