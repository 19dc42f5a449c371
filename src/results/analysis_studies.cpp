// The study records of the analysis workspace: measured operation, the
// combination search and the park route study.
#include <set>
#include <string>
#include <unordered_set>
#include <utility>

#include "document/clock.hpp"
#include "document/trim_text.hpp"
#include "results/analysis_workspace.hpp"

namespace vantero {
namespace {

// Returns a reference so that checking many rows copies no strings. The static empty string keeps
// that reference valid for values that are not text; otherwise it lives only as long as the JSON
// value.
const std::string& textOf(const Json& value) {
    static const std::string empty;
    return value.is_string() ? value.get_ref<const std::string&>() : empty;
}

// A plain comparison, because std::isdigit is undefined for negative char values, which bytes
// beyond ASCII can have.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "YYYY-MM-DDTHH:MM" by shape alone.
bool hasMeasuringTimeShape(const std::string& t) {
    // The length is tested first because the fixed positions below are read without any further
    // bounds check.
    if (t.size() != 16) return false;
    for (const std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u, 12u, 14u, 15u}) {
        if (!isDigit(t[i])) return false;
    }
    return t[4] == '-' && t[7] == '-' && t[10] == 'T' && t[13] == ':';
}

// Expects digits at both positions, which hasMeasuringTimeShape has to establish beforehand. The
// characters "07" give 0 * 10 + 7 = 7.
int twoDigits(const std::string& t, std::size_t at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); }

void requireEnergy(const Json& value, const char* label) {
    // Most values pass: only a refusal pays for building its message.
    if (value.is_number()) {
        const double number = value.get<double>();
        if (number >= 0.0 && number <= 100000000.0) return;
    }
    // Reached for anything that is not a number or lies outside the range. The bounds here must
    // stay equal to those in the test above, or a value could be refused on one path and accepted
    // on the other.
    requireNumberInRange(value, label, Json(0.0), Json(100000000.0));
}

}  // namespace

OperatingRowValues readOperatingRow(const Json& row) {
    static const Json none = nullptr;
    // Every pointer starts at the shared static null, so callers can dereference all six without a
    // test. Keys other than these six are ignored.
    OperatingRowValues values{&none, &none, &none, &none, &none, &none};
    if (!row.is_object()) return values;
    for (auto it = row.begin(); it != row.end(); ++it) {
        const std::string& key = it.key();
        const Json* value = &*it;
        if (key == "time") {
            values.time = value;
        } else if (key == "pv") {
            values.pv = value;
        } else if (key == "imp") {
            values.imp = value;
        } else if (key == "feed") {
            values.feed = value;
        } else if (key == "poa") {
            values.poa = value;
        } else if (key == "referencePoa") {
            values.referencePoa = value;
        }
    }
    return values;
}

void validateOperatingData(const Json& record) {
    if (record.is_null()) return;
    requireCondition(record.is_object() && numberIs(jsonAt(record, "version"), 1) &&
                         (numberIs(jsonAt(record, "minutes"), 15) || numberIs(jsonAt(record, "minutes"), 60)),
                     "Betriebsdatenformat ungültig.");
    // Only 15 or 60 can arrive here, so the value is never zero when it serves as divisor in the
    // grid test below.
    const int interval = static_cast<int>(readNumber(jsonAt(record, "minutes")));
    const Json& source = jsonAt(record, "source");
    requireTextMaxLength(source, "Messgeräte-/Wetterquelle", 1500);
    requireCondition(!isBlankText(textOf(source)),
                     "Messgeräte, Zeitraum, AC-Messpunkt und POA-Quellen dokumentieren.");
    const Json& rows = jsonAt(record, "rows");
    // The upper limit fits a leap year of quarter hours: 366 days of 96 intervals are 35136 rows.
    requireCondition(rows.is_array() && !rows.empty() && rows.size() <= 35136,
                     "1–35.136 Messintervalle erforderlich.");

    // Holds the time of each accepted row as a count of minutes, to find duplicates. Rows may come
    // in any order and may leave gaps; only a repeated time is refused. The space is reserved up
    // front so that the set need not rehash while it fills.
    std::unordered_set<std::int64_t> seen;
    seen.reserve(rows.size() * 2);
    std::string firstYear;
    for (const Json& row : rows) {
        const OperatingRowValues values = readOperatingRow(row);
        const Json& time = *values.time;
        // The row itself is tested here too, because readOperatingRow answers a row that is no
        // object with nulls instead of an error. The shape test must pass before twoDigits reads
        // fixed positions.
        requireCondition(row.is_object() && time.is_string() && hasMeasuringTimeShape(textOf(time)),
                         "Messzeit ungültig.");
        const std::string& t = textOf(time);
        const int hour = twoDigits(t, 11);
        const int minute = twoDigits(t, 14);
        // The shape test looks at digits and separators alone and would accept an hour of 24 or a
        // minute of 75; those are refused here, along with a date that isIsoDate rejects.
        const bool exists = isIsoDate(std::string_view(t).substr(0, 10)) && hour <= 23 && minute <= 59;
        bool fresh = false;
        // With an interval of 15 the minutes 0, 15, 30 and 45 fit the grid, with 60 only the full
        // hour. A time that does not exist or misses the grid leaves fresh false, so it gets the
        // same message as a duplicate.
        if (exists && minute % interval == 0) {
            const int year = twoDigits(t, 0) * 100 + twoDigits(t, 2);
            const std::int64_t day = daysFromCivil(year, static_cast<unsigned>(twoDigits(t, 5)),
                                                   static_cast<unsigned>(twoDigits(t, 8)));
            // The day number times 1440 plus the minutes of the day makes one distinct key per
            // minute; 02:30 adds 2 * 60 + 30 = 150. The insert reports false when the key is
            // already there.
            fresh = seen.insert(day * 1440 + hour * 60 + minute).second;
        }
        requireCondition(fresh, "Messzeit oder Zeitraster ungültig.");
        // The first row sets the year for the whole record, and each later row is compared with
        // it.
        if (firstYear.empty()) firstYear = t.substr(0, 4);
        requireCondition(t.compare(0, 4, firstYear) == 0, "Ein Messjahr pro Datensatz.");
        // The pv value is mandatory, so null is refused here, while the four values below may be
        // missing or null.
        requireEnergy(*values.pv, "PV-Energie");
        if (!values.imp->is_null()) requireEnergy(*values.imp, "imp");
        if (!values.feed->is_null()) requireEnergy(*values.feed, "feed");
        if (!values.poa->is_null()) requireEnergy(*values.poa, "poa");
        if (!values.referencePoa->is_null()) requireEnergy(*values.referencePoa, "referencePoa");
        // Either both irradiance values are given or neither; a row with just one of them is
        // refused.
        requireCondition(values.poa->is_null() == values.referencePoa->is_null(), "POA-Werte paarweise angeben.");
    }
}

// Checks form and ranges only. The confirmed flag may be false and both lists may be empty, so a
// job that is still being filled in can pass.
void validateOptimizationJob(const Json& record) {
    if (record.is_null()) return;
    requireCondition(record.is_object() && numberIs(jsonAt(record, "version"), 1) &&
                         jsonAt(record, "confirmed").is_boolean(),
                     "Optimierungsauftrag ungültig.");
    requireNumberInRange(jsonAt(record, "budget"), "budget", Json(0.0), Json(1000000000.0));
    requireNumberInRange(jsonAt(record, "maxAcKw"), "maxAcKw", Json(0.0), Json(1000000.0));
    requireNumberInRange(jsonAt(record, "maxClippingPercent"), "maxClippingPercent", Json(0.0), Json(100.0));
    requireNumberInRange(jsonAt(record, "minAutarkyPercent"), "minAutarkyPercent", Json(0.0), Json(100.0));
    requireTextMaxLength(jsonAt(record, "source"), "Annahmenquelle", 1500);
    const Json& inverters = jsonAt(record, "inverters");
    const Json& storage = jsonAt(record, "storage");
    requireCondition(inverters.is_array() && inverters.size() <= 6 && storage.is_array() && storage.size() <= 6,
                     "Höchstens sechs Geräte- und sechs Speicheralternativen.");
    for (const Json& inverter : inverters) {
        requireTextMaxLength(jsonAt(inverter, "id"), "Wechselrichter-ID", 200);
        // The price difference may be negative, since an alternative can cost less than the
        // present device. The replacement cost below starts at zero.
        requireNumberInRange(jsonAt(inverter, "costDelta"), "Kompletter installierter Mehrpreis €",
                             Json(-10000000.0), Json(10000000.0));
        requireNumberInRange(jsonAt(inverter, "replacementCost"), "Ersatzkosten €", Json(0.0), Json(10000000.0));
        requireTextMaxLength(jsonAt(inverter, "source"), "Preis-/Montagequelle", 1500);
    }
    for (const Json& option : storage) {
        for (const char* key : {"capacity", "power", "cost", "replacementCost"}) {
            requireNumberInRange(jsonAt(option, key), key, Json(0.0), Json(10000000.0));
        }
    }
}

// The strict part depends on its order: the node identifiers are collected first, because the grid
// and collector points, the corridors and the devices are all checked against that set.
void validateRouteStudy(const Json& record, bool strict) {
    if (record.is_null()) return;
    requireCondition(record.is_object() && numberIs(jsonAt(record, "version"), 1) &&
                         jsonAt(record, "confirmed").is_boolean(),
                     "Trassenstudie ungültig.");
    requireTextMaxLength(jsonAt(record, "source"), "Korridorquelle", 1500);
    requireTextMaxLength(jsonAt(record, "gridNode"), "Netzpunkt", 100);
    requireTextMaxLength(jsonAt(record, "collectorNode"), "Sammelpunkt", 100);
    const std::pair<const char*, std::size_t> limits[] = {{"nodes", 500}, {"edges", 2000}, {"stations", 8},
                                                          {"blocks", 8}};
    for (const auto& [key, limit] : limits) {
        const Json& list = jsonAt(record, key);
        // A missing list fails here as well, since null is no array, and it gets the same message
        // as a list that is too long.
        requireCondition(list.is_array() && list.size() <= limit, std::string("Zu viele ") + key + ".");
    }
    if (!strict) return;

    // Normal mode accepts an unconfirmed study without a source; from here on both are required.
    requireCondition(jsonAt(record, "confirmed") == true && !isBlankText(textOf(jsonAt(record, "source"))),
                     "Zulässige Korridore, Standortflächen, Bezugssystem und Kosten bestätigen.");
    std::unordered_set<std::string> nodeIds;
    for (const Json& node : jsonAt(record, "nodes")) {
        const Json& id = jsonAt(node, "id");
        requireTextMaxLength(id, "Knoten", 100);
        // The insert returns false for an identifier already in the set, so a single condition
        // covers empty and repeated identifiers.
        requireCondition(!textOf(id).empty() && nodeIds.insert(textOf(id)).second,
                         "Knotenkennungen eindeutig angeben.");
        for (const char* axis : {"x", "y", "z"}) {
            requireNumberInRange(jsonAt(node, axis), std::string("Koordinate ") + axis + " m", Json(-10000000.0),
                                 Json(10000000.0));
        }
    }
    // Captures nodeIds by reference and looks into it on each call, so it may be used only after
    // the loop above has filled the set.
    const auto isNode = [&](const Json& value) { return value.is_string() && nodeIds.count(textOf(value)) > 0; };
    const Json& gridNode = jsonAt(record, "gridNode");
    const Json& collectorNode = jsonAt(record, "collectorNode");
    requireCondition(isNode(gridNode) && isNode(collectorNode) && textOf(gridNode) != textOf(collectorNode),
                     "Getrennte Netz- und Sammelpunkte im Korridornetz angeben.");

    // Corridors have no direction: A→B and B→A are the same corridor.
    std::set<std::pair<std::string, std::string>> corridors;
    for (const Json& edge : jsonAt(record, "edges")) {
        const Json& from = jsonAt(edge, "from");
        const Json& to = jsonAt(edge, "to");
        requireCondition(isNode(from) && isNode(to) && textOf(from) != textOf(to), "Korridorknoten fehlen.");
        // Sorting the two names gives both directions the same key: an edge from B to A becomes
        // (A, B) and collides with one from A to B. std::minmax returns references to its
        // arguments, which works because textOf returns references too; if it returned strings by
        // value, the pair would dangle.
        auto pair = std::minmax(textOf(from), textOf(to));
        requireCondition(corridors.emplace(pair.first, pair.second).second, "Korridor doppelt.");
        for (const char* key : {"acEuroM", "mvEuroM", "trenchEuroM"}) {
            requireNumberInRange(jsonAt(edge, key), key, Json(0.0), Json(100000.0));
        }
        const Json& source = jsonAt(edge, "source");
        requireTextMaxLength(source, "Korridor-/Kostenquelle", 1500);
        requireCondition(!textOf(source).empty(), "Quelle an jedem Korridor angeben.");
    }

    // Shared by stations and inverter blocks. Identifiers must be unique within one list only, so
    // a station and a block may have the same one, and several devices may stand at the same node.
    // Fixed costs are checked for stations alone.
    const auto checkDevices = [&](const char* key, const char* listName, const char* powerKey, bool station) {
        const Json& list = jsonAt(record, key);
        // The list is known to be an array from the size check above. An empty one passes in
        // normal mode but not here.
        requireCondition(!list.empty(), std::string(listName) + " fehlen.");
        std::unordered_set<std::string> ids;
        for (const Json& entry : list) {
            const Json& id = jsonAt(entry, "id");
            requireCondition(id.is_string() && !textOf(id).empty() && ids.insert(textOf(id)).second &&
                                 isNode(jsonAt(entry, "node")),
                             "Gerätekennung oder Standortknoten ungültig.");
            requireNumberInRange(jsonAt(entry, powerKey), "Leistung kW", Json(0.01), Json(10000.0));
            if (station) {
                requireNumberInRange(jsonAt(entry, "fixedEuro"), "Stationskosten €", Json(0.0), Json(100000000.0));
            }
        }
    };
    checkDevices("stations", "Stationen", "capacityKw", true);
    checkDevices("blocks", "Wechselrichterblöcke", "powerKw", false);
}

}  // namespace vantero
