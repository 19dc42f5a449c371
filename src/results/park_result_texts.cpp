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

// A stored value as printed: texts as they stand, numbers in their plain
// form, null as "offen".
std::string storedOrOpen(const Json& value) { return value.is_null() ? std::string("offen") : valueText(value); }

// value × 100 as its shortest double text; anything but a number counts as 0.
std::string percentText(const Json& value) { return numberText(readNumber(value) * 100.0); }

}  // namespace

std::string describeParkLossModel(const Json& project) {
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
    const Json design = storedDesign.is_object() ? storedDesign : defaultElectricalDesign();
    const Json& contract = jsonAt(park, "contract");
    std::vector<ParkRow> rows;

    rows.emplace_back("Netzanschlusspunkt",
                      valueText(jsonAt(design, "referencePoint")) + " · " + valueText(jsonAt(design, "gridOperator")));
    const Json& level = jsonAt(design, "voltageLevel");
    const std::string levelText = textIs(level, "lv")   ? "Niederspannung"
                                  : textIs(level, "mv") ? "Mittelspannung"
                                  : textIs(level, "unknown") ? "Anschluss noch offen"
                                                             : valueText(level);
    rows.emplace_back("Netz / Einspeisegrenze", levelText + " · " + storedOrOpen(jsonAt(design, "exportKw")) + " kW");

    const Json& review = jsonAt(park, "inputReview");
    const bool reviewed = park.is_object() && review.is_string() && review.get_ref<const std::string&>() == computeParkReviewStamp(project);
    rows.emplace_back("Eingabestand", reviewed ? "Quellen geprüft; Netzfreigabe separat" : "Offen / erneut prüfen");

    const Json& kind = jsonAt(contract, "kind");
    const bool fixed = textIs(kind, "fixed");
    const bool market = textIs(kind, "market");
    const std::string kindText = fixed                    ? "Festpreis / pay as produced"
                                 : market                 ? "Stundenprofil / Direktvermarktung"
                                 : textIs(kind, "unpaid") ? "Unvergütet"
                                                          : "Offen";
    rows.emplace_back("Stromabnahme", kindText + " · " + valueText(jsonAt(contract, "counterparty")));
    rows.emplace_back("Vertragsnachweis", valueText(jsonAt(contract, "reference")));
    if (fixed || market) {
        const std::string price =
            market ? std::string("Stündlich laut Profil") : storedOrOpen(jsonAt(contract, "priceCt")) + " ct/kWh";
        rows.emplace_back("Vertragspreis", price + " · " + storedOrOpen(jsonAt(contract, "years")) + " Jahre · " +
                                               percentText(jsonAt(contract, "escalation")) + " %/a; danach " +
                                               storedOrOpen(jsonAt(contract, "afterCt")) + " ct/kWh");
    }
    rows.emplace_back("Variables Entgelt", storedOrOpen(jsonAt(contract, "feeCt")) + " ct/kWh");

    const Json& costs = jsonAt(park, "costs");
    for (const ParkCostLabel& cost : kGroundParkCostLabels) {
        rows.emplace_back(cost.label, storedOrOpen(jsonAt(costs, cost.key)));
    }

    for (ParkRow& row : summarizeParkMarketAndStorage(project)) rows.push_back(std::move(row));
    return rows;
}

std::vector<ParkRow> summarizeParkMarketAndStorage(const Json& project) {
    if (!isGroundParkMarketContract(project)) return {};
    const Json& market = jsonAt(jsonAt(project, "groundPark"), "market");
    if (!market.is_object()) return {{"Stundenprofil", "Offen"}};
    std::vector<ParkRow> rows;
    rows.reserve(8);
    const Json& prices = jsonAt(market, "pricesCt");
    const std::size_t hours = prices.is_array() ? prices.size() : 0;
    rows.emplace_back("Stundenvermarktung", std::to_string(hours) + " Stunden · Referenz " +
                                                valueText(jsonAt(market, "referenceYear")) + " · durchgehend MEZ");
    rows.emplace_back("Marktprofilquelle",
                      joinedParts({valueText(jsonAt(market, "source")), germanDateText(valueText(jsonAt(market, "sourceDate")))}));
    rows.emplace_back("Abregelung", "Unter " + valueText(jsonAt(market, "curtailBelowCt")) + " ct/kWh");
    const Json& storage = jsonAt(market, "storage");
    if (jsonAt(storage, "enabled") == Json(true)) {
        const auto v = [&](const char* key) { return valueText(jsonAt(storage, key)); };
        rows.emplace_back("Parkspeicher am Netzanschlusspunkt",
                          v("usableKwh") + " kWh nutzbar · " + v("powerKw") + " kW inkl. Umrichter");
        rows.emplace_back("Speicherquelle", v("source"));
        rows.emplace_back("Speicherverluste", "Zyklus " + percentText(jsonAt(storage, "roundTripEff")) +
                                                  " % · Alterung " + percentText(jsonAt(storage, "annualDegradation")) +
                                                  " %/a · Hilfsverbrauch " + v("standbyKw") + " kW");
        rows.emplace_back("Speicherbetrieb",
                          "Laden bis " + v("chargeBelowCt") + " ct/kWh; Entladen ab " + v("dischargeAboveCt") + " ct/kWh");
        rows.emplace_back("Zusätzliche Speicherkosten", v("invest") + " € Investition · " + v("opexAnnual") +
                                                            " €/a Betrieb · Tausch Jahr " + v("replacementYear") + ": " +
                                                            v("replacementCost") + " €");
    }
    return rows;
}

}  // namespace vantero
