/*
 * Turns the stored ground park data into German texts for display. One choice, whether the
 * electrical yield model is on, selects both the loss paragraph and the labels of the first flow
 * steps, so the two must keep using the same test. The table rows are built top to bottom, and the
 * grid and contract function appends the market and storage rows itself, so its caller must not
 * add them again. A null figure appears as "offen", except in percentages, which count it as 0.
 */
#include "results/park_result_texts.hpp"

#include "design/electrical_selection.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "design/park_review_stamp.hpp"
#include "document/figure_text.hpp"
#include "document/joined_parts.hpp"
#include "document/trim_text.hpp"
#include "engine/electrical/park_chain.hpp"
#include "engine/energy/price_status.hpp"

namespace vantero {

namespace {

// A stored figure as printed: a number as a figure of its kind, a text as
// it stands, null as "offen".
std::string storedOrOpen(const Json& value, Figure kind) {
    if (value.is_number()) return figureText(value, kind);
    // Callers append the unit themselves, so a null power reads "offen kW".
    return value.is_null() ? std::string("offen") : valueText(value);
}

// A fraction as per cent of one decimal; anything but a number counts as 0.
std::string percentText(const Json& value) { return figureText(readNumber(value) * 100.0, Figure::Percent); }

// The unit a cost label names in its brackets: "(€)", "(€/a)", "(ct/kWh)".
Figure costKind(const std::string& label) {
    // Only the cent unit is searched for; any other label, "(€/a)" included, is formatted as
    // euros. The unit itself stays in the label and is not repeated in the value.
    return label.find("(ct/kWh)") != std::string::npos ? Figure::CentPerKwh : Figure::Euro;
}

}  // namespace

std::string describeParkLossModel(const Json& project) {
    // Both texts describe the same radial model on the AC side; they differ in how the DC side and
    // the inverters are calculated, so a change to the shared part must be made twice.
    if (isElectricalYieldEnabled(project)) {
        return "Elektrisches Modul-/Zellmodell mit tatsächlicher String- und MPPT-Zuordnung, "
               "DC-Leitungswiderständen, Gerätekennlinien und separaten Wechselrichtergrenzen. Nachgelagertes "
               "radiales Parkmodell: AC-Leitungen mit 3·I²·R, Trafo mit konstantem Leerlaufverlust und "
               "quadratischem Lastverlust. Trafostationen bleiben ganzjährig eingeschaltet. Verlustschätzung vor "
               "Abregelung konservativ; keine Lastfluss-, Blindleistungsregelungs-, Schutz- oder "
               "Herstellerfreigabe. Die PV-Rechnung verwendet Stundenwetter, auch bei einer "
               "Viertelstunden-Energiebilanz.";
    }
    return "Radiales Stundenmodell: gleichmäßige Verteilung der zugeordneten Strings auf baugleiche Wechselrichter "
           "einer Gruppe; separate AC-Grenze je Gruppe. DC-Verlust als Eingabe, AC-Leitungen mit 3·I²·R, Trafo mit "
           "konstantem Leerlaufverlust und quadratischem Lastverlust. Trafostationen bleiben ganzjährig "
           "eingeschaltet. Begrenzungen erfolgen nachgelagert; die Verlustschätzung vor Abregelung ist konservativ. "
           "Keine Lastfluss-, Blindleistungsregelungs-, Schutz- oder Herstellerfreigabe.";
}

std::vector<std::pair<std::string, std::string>> labelParkLossSteps(const Json& project) {
    // A local copy, so relabelling touches no shared table. The positions count: parkLossLabels
    // must list the DC step first and the inverter step second. The keys stay as they are.
    std::vector<std::pair<std::string, std::string>> labels = parkLossLabels();
    if (isElectricalYieldEnabled(project)) {
        // The cell-level model puts the inverter conversion where the flat DC loss stood.
        labels[0].second = "DC nach Strings, MPPT und DC-Leitungen";
        labels[1].second = "Wechselrichterumwandlung und Hilfsverbrauch";
    }
    return labels;
}

std::vector<ParkRow> summarizeParkGridAndContract(const Json& project) {
    const Json& park = jsonAt(project, "groundPark");
    const Json& storedDesign = jsonAt(project, "electricalDesign");
    // Anything but a stored object is replaced as a whole by the default design, so stored and
    // default fields are never mixed.
    const Json design = storedDesign.is_object() ? storedDesign : defaultElectricalDesign();
    const Json& contract = jsonAt(park, "contract");
    std::vector<ParkRow> rows;

    rows.emplace_back("Netzanschlusspunkt",
                      valueText(jsonAt(design, "referencePoint")) + " · " + valueText(jsonAt(design, "gridOperator")));
    const Json& level = jsonAt(design, "voltageLevel");
    // An unlisted level is shown as stored, so a new key would reach the reader untranslated.
    const std::string levelText = textIs(level, "lv")   ? "Niederspannung"
                                  : textIs(level, "mv") ? "Mittelspannung"
                                  : textIs(level, "unknown") ? "Anschluss noch offen"
                                                             : valueText(level);
    rows.emplace_back("Netz / Einspeisegrenze", levelText + " · " + storedOrOpen(jsonAt(design, "exportKw"), Figure::PowerKw) + " kW");

    // The review check runs only when the park record is an object; a missing record reads as
    // open.
    const bool reviewed = park.is_object() && isParkReviewCurrent(project);
    rows.emplace_back("Eingabestand", reviewed ? "Quellen geprüft; Netzfreigabe separat" : "Offen / erneut prüfen");

    const Json& kind = jsonAt(contract, "kind");
    const bool fixed = textIs(kind, "fixed");
    const bool market = textIs(kind, "market");
    // Unlike the voltage level, an unlisted contract kind reads "Offen" instead of showing its
    // key.
    const std::string kindText = fixed                    ? "Festpreis / je eingespeister kWh"
                                 : market                 ? "Stundenprofil / Direktvermarktung"
                                 : textIs(kind, "unpaid") ? "Unvergütet"
                                                          : "Offen";
    rows.emplace_back("Stromabnahme", kindText + " · " + valueText(jsonAt(contract, "counterparty")));
    rows.emplace_back("Vertragsnachweis", valueText(jsonAt(contract, "reference")));
    // Unpaid and open contracts get no price row. For a fixed contract over 20 years with
    // escalation 0.01 the row names the price, 20 years and 1 per cent a year, then the price
    // after the term.
    if (fixed || market) {
        const std::string price =
            market ? std::string("Stündlich laut Profil") : storedOrOpen(jsonAt(contract, "priceCt"), Figure::CentPerKwh) + " ct/kWh";
        rows.emplace_back("Vertragspreis", price + " · " + storedOrOpen(jsonAt(contract, "years"), Figure::Count) + " Jahre · " +
                                               percentText(jsonAt(contract, "escalation")) + " %/a; danach " +
                                               storedOrOpen(jsonAt(contract, "afterCt"), Figure::CentPerKwh) + " ct/kWh");
    }
    rows.emplace_back("Variables Entgelt", storedOrOpen(jsonAt(contract, "feeCt"), Figure::CentPerKwh) + " ct/kWh");

    const Json& costs = jsonAt(park, "costs");
    // The label table sets the rows and their order; each cost gets a row even without a stored
    // value.
    for (const ParkCostLabel& cost : kGroundParkCostLabels) {
        rows.emplace_back(cost.label, storedOrOpen(jsonAt(costs, cost.key), costKind(cost.label)));
    }

    for (ParkRow& row : summarizeParkMarketAndStorage(project)) rows.push_back(std::move(row));
    return rows;
}

std::vector<ParkRow> summarizeParkMarketAndStorage(const Json& project) {
    // No market contract gives no rows, and a market contract without a market record gives the
    // single row "Offen". Otherwise there are three rows, plus five more with storage on, which
    // makes the 8 reserved below.
    if (!isGroundParkMarketContract(project)) return {};
    const Json& market = jsonAt(jsonAt(project, "groundPark"), "market");
    if (!market.is_object()) return {{"Stundenprofil", "Offen"}};
    std::vector<ParkRow> rows;
    rows.reserve(8);
    const Json& prices = jsonAt(market, "pricesCt");
    // Counts the stored prices without judging them: 8760 entries read as that many hours,
    // anything but a list as 0.
    const std::size_t hours = prices.is_array() ? prices.size() : 0;
    rows.emplace_back("Stundenvermarktung", figureText(static_cast<double>(hours), Figure::Count) + " Stunden · Referenz " +
                                                storedOrOpen(jsonAt(market, "referenceYear"), Figure::Year) + " · durchgehend MEZ");
    rows.emplace_back("Marktprofilquelle",
                      joinedParts({valueText(jsonAt(market, "source")), germanDateText(valueText(jsonAt(market, "sourceDate")))}));
    rows.emplace_back("Abregelung", "Unter " + storedOrOpen(jsonAt(market, "curtailBelowCt"), Figure::CentPerKwh) + " ct/kWh");
    const Json& storage = jsonAt(market, "storage");
    // Only a stored true switches the storage rows on; values left in a disabled storage record
    // stay hidden.
    if (jsonAt(storage, "enabled") == Json(true)) {
        const auto v = [&](const char* key, Figure kind) { return storedOrOpen(jsonAt(storage, key), kind); };
        rows.emplace_back("Parkspeicher am Netzanschlusspunkt", v("usableKwh", Figure::CapacityKwh) + " kWh nutzbar · " +
                                                                    v("powerKw", Figure::PowerKw) + " kW inkl. Umrichter");
        rows.emplace_back("Speicherquelle", valueText(jsonAt(storage, "source")));
        // Both shares are stored as fractions: an annualDegradation of 0.02 prints as 2 per cent,
        // while standbyKw is printed unscaled.
        rows.emplace_back("Speicherverluste", "Zyklus " + percentText(jsonAt(storage, "roundTripEff")) +
                                                  " % · Alterung " + percentText(jsonAt(storage, "annualDegradation")) +
                                                  " %/a · Hilfsverbrauch " + v("standbyKw", Figure::PowerKw) + " kW");
        rows.emplace_back("Speicherbetrieb",
                          "Laden bis " + v("chargeBelowCt", Figure::CentPerKwh) + " ct/kWh; Entladen ab " +
                              v("dischargeAboveCt", Figure::CentPerKwh) + " ct/kWh");
        rows.emplace_back("Zusätzliche Speicherkosten", v("invest", Figure::Euro) + " € Investition · " +
                                                            v("opexAnnual", Figure::Euro) + " €/a Betrieb · Tausch Jahr " +
                                                            v("replacementYear", Figure::Year) + ": " +
                                                            v("replacementCost", Figure::Euro) + " €");
    }
    return rows;
}

}  // namespace vantero
