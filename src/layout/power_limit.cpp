/*
 * Cuts automatic roof layouts down until the planner's module total fits its power limit. The
 * limit becomes a module count, manual roofs take theirs first, and the automatic roofs divide the
 * rest in proportion to their present counts. Each of them is then laid out again from its first
 * modules, and only its result is replaced, so it still counts as automatic in a later run.
 */
#include "layout/power_limit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "layout/layout_stamp.hpp"
#include "layout/roof_layout.hpp"
#include "layout/table_geometry.hpp"

namespace vantero {

namespace {

struct Share {
    std::size_t roof = 0;
    std::int64_t unit = 1;
    std::int64_t count = 0;
    std::int64_t allotment = 0;
    double remainder = 0.0;
};

std::int64_t resultCount(const Json& roof) {
    return static_cast<std::int64_t>(readNumber(jsonAt(jsonAt(roof, "result"), "count")));
}

// The roof laid out anew from the first modules of its automatic result.
Json cutResult(const Json& roof, const Json& planner, std::int64_t keep) {
    const Json& result = jsonAt(roof, "result");
    const Json& modules = jsonAt(jsonAt(result, "plane"), "modules");
    Json kept = Json::array();
    if (modules.is_array()) {
        // A negative keep counts as 0. An allotment of 0 still produces a result, laid out from an
        // empty module list.
        const std::size_t n = std::min(static_cast<std::size_t>(std::max<std::int64_t>(keep, 0)), modules.size());
        for (std::size_t i = 0; i < n; ++i) kept.push_back(modules[i]);
    }
    // The old result is not read by the layout; leaving it out spares a copy.
    Json copy = objectWithout(roof, {"result", "manualLayout"});
    // The manual layout exists only in the local copy; it makes layoutRoof take the manual path
    // with exactly the kept modules.
    Json manual = Json::object();
    manual["stamp"] = computeLayoutStamp(roof, planner);
    manual["orientation"] = jsonAt(result, "orientation");
    manual["modules"] = std::move(kept);
    copy["manualLayout"] = std::move(manual);
    return layoutRoof(copy, planner);
}

}  // namespace

void applyPowerLimit(Json& planner) {
    if (!isPresent(planner, "maxKwp")) return;
    const double maxKwp = readNumber(jsonAt(planner, "maxKwp"));
    const double wp = readNumber(jsonAt(jsonAt(planner, "spec"), "wp"));
    // The small addend keeps a quotient just under a whole number from losing a module. 9.9 kWp at
    // 440 Wp gives 22.5, so 22 modules.
    const std::int64_t allowed = static_cast<std::int64_t>(std::floor(maxKwp * 1000.0 / wp + 1e-8));

    const Json& roofs = jsonAt(planner, "roofs");
    if (!roofs.is_array()) return;
    std::int64_t manual = 0;
    std::int64_t automatic = 0;
    std::vector<Share> shares;
    for (std::size_t i = 0; i < roofs.size(); ++i) {
        const Json& roof = roofs[i];
        if (isPresent(roof, "manualLayout")) {
            manual += resultCount(roof);
        } else {
            Share share;
            share.roof = i;
            share.unit = std::max(modulesPerLayoutUnit(roof), 1);
            share.count = resultCount(roof);
            automatic += share.count;
            shares.push_back(share);
        }
    }
    requireCondition(allowed >= manual,
                     "Manuelle Belegung überschreitet die Leistungsgrenze. Module gezielt ausschließen oder manuelle "
                     "Korrekturen verwerfen.");
    if (allowed >= manual + automatic) return;

    // Past both checks automatic is above zero, so the division below is defined.
    const std::int64_t rest = allowed - manual;
    std::int64_t left = rest;
    for (Share& s : shares) {
        const double exact = static_cast<double>(rest) * static_cast<double>(s.count) / static_cast<double>(automatic);
        // Rounded down to whole units. With rest 11, a roof of 12 modules in units of 4 has the
        // exact share 6.6 and gets 4; one of 8 single modules has 4.4 and gets 4, leaving 3.
        s.allotment = s.unit * static_cast<std::int64_t>(std::floor(exact / static_cast<double>(s.unit)));
        s.remainder = exact - static_cast<double>(s.allotment);
        left -= s.allotment;
    }
    std::vector<Share*> order;
    for (Share& s : shares) order.push_back(&s);
    // Remainders count modules, not fractions of a unit; ties keep roof order. In the example 2.6
    // comes before 0.4, but a unit of 4 does not fit into 3, so the second roof gets one more and
    // 2 modules stay unassigned.
    std::stable_sort(order.begin(), order.end(), [](const Share* a, const Share* b) { return a->remainder > b->remainder; });
    for (Share* s : order) {
        if (left >= s->unit && s->allotment + s->unit <= s->count) {
            s->allotment += s->unit;
            left -= s->unit;
        }
    }

    std::vector<Json> results;
    results.reserve(shares.size());
    // All layouts are computed before the first is stored, so an exception from one leaves the
    // planner unchanged.
    for (const Share& s : shares) results.push_back(cutResult(roofs[s.roof], planner, s.allotment));
    for (std::size_t k = 0; k < shares.size(); ++k) planner["roofs"][shares[k].roof]["result"] = std::move(results[k]);
}

}  // namespace vantero
