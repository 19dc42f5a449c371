/*
 * Compares the projects path by path through a fixed table and reports a group's name as soon as
 * one of its paths holds two different values. Values are compared as canonical JSON text, so
 * whole subtrees such as the consumption compare like single numbers. With fewer than two projects
 * the result is empty.
 */
#include "results/differing_input_groups.hpp"

#include <algorithm>
#include <set>

namespace vantero {

namespace {

struct InputGroup {
    const char* path;
    const char* name;
};

// Several paths may share a name, and the result follows the table's order. Paths of one group
// need exactly the same spelling, because repeats are recognised by the text.
constexpr InputGroup kInputGroups[] = {
    {"location.lat", "Standort"},
    {"location.lon", "Standort"},
    {"location.ghiMonthly", "Wetter- und Einstrahlungsdaten"},
    {"location.weather", "Wetter- und Einstrahlungsdaten"},
    {"location.weatherYears", "Historische Wetterjahre"},
    {"consumption", "Verbrauch und Nutzungsprofile"},
    {"ggv", "GGV-Teilnahme, Aufteilung und Betreiberwirtschaftlichkeit"},
    {"scenarios", "Szenarioannahmen"},
    {"economics.priceBasis", "Netto-/Bruttopreise"},
    {"economics.horizon", "Betrachtungszeitraum"},
    {"economics.electricityPrice", "Strompreis"},
    {"economics.discountRate", "Kalkulationszins"},
    {"economics.loanShare", "Finanzierung"},
    {"economics.loanRate", "Finanzierung"},
    {"economics.loanYears", "Finanzierung"},
    {"economics.opexRate", "Betriebskosten"},
    {"economics.opexFixed", "Betriebskosten"},
    {"economics.opexInflation", "Betriebskosten"},
    {"economics.postEegValue", "Vergütung nach Förderende"},
    {"economics.eegYears", "Vergütungszeitraum"},
    {"economics.manualTariffEnabled", "Einspeisevergütung"},
    {"economics.feedInTariffManual", "Einspeisevergütung"},
    {"economics.fullFeedIn", "Eigenverbrauch / Volleinspeisung"},
    {"system.commissioningDate", "Inbetriebnahme"},
};

// A step into a non-container (a list index on a text, say) reads as none.
Json readOrNone(const Json& project, const char* path) {
    try {
        return readValueAtPath(project, path);
    } catch (const PathError&) {
        return Json();
    }
}

}  // namespace

std::vector<std::string> listDifferingInputGroups(const std::vector<Json>& projects) {
    std::vector<std::string> groups;
    for (const InputGroup& group : kInputGroups) {
        // Once a group is listed, its remaining paths are skipped: if location.lat differs,
        // location.lon is not read and "Standort" appears once.
        if (std::find(groups.begin(), groups.end(), group.name) != groups.end()) continue;
        // Two distinct texts settle the matter, so the loop stops there. Horizons of 20, 20 and 25
        // leave two entries and list the group; three times 20 leaves one.
        std::set<std::string> texts;
        for (const Json& project : projects) {
            texts.insert(canonicalJson(readOrNone(project, group.path)));
            if (texts.size() >= 2) break;
        }
        if (texts.size() >= 2) groups.emplace_back(group.name);
    }
    return groups;
}

}  // namespace vantero
