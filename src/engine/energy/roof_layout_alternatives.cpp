/*
 * Builds alternative module layouts from a planner section and picks one evaluated variant per
 * goal. Generation first computes the full layouts, then derives the reduced fillings from them,
 * and finally walks both in a fixed order through a list that filters them, so the result does not
 * depend on thread timing. Ranking is a separate step: it works on records that already carry
 * figures such as kwp, pv, npv and rows. The remaining functions are independent helpers that keep
 * no state between calls.
 */
#include "engine/energy/roof_layout_alternatives.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <numeric>
#include <set>
#include <unordered_set>
#include <vector>

#include "document/schema_version.hpp"
#include "engine/parallel/worker_pool.hpp"
#include "layout/layout_signature.hpp"
#include "layout/module_selection.hpp"
#include "layout/planner_layout.hpp"

namespace vantero {

namespace {

// Equals the largest number the generator can offer: the baseline plus three orientations with one
// full layout and up to eight reduced fillings each, 1 + 3 × 9 = 28.
constexpr std::size_t kMaxAlternatives = 28;

double countOf(const Json& roof) { return readNumber(jsonAt(jsonAt(roof, "result"), "count")); }

bool anyRoofLaidOut(const Json& planner) {
    const Json& roofs = jsonAt(planner, "roofs");
    if (!roofs.is_array()) return false;
    return std::any_of(roofs.begin(), roofs.end(), [](const Json& roof) { return isRoofLaidOut(roof); });
}

class AlternativeList {
public:
    // planner is laid out already.
    void add(Json planner) {
        // The signature is recorded before the other checks, so the first layout with a given
        // signature wins and a later twin is dropped, whichever orientation or fraction produced
        // it.
        if (!seen_.insert(layoutSignature(planner)).second) return;
        if (!anyRoofLaidOut(planner)) return;
        if (list_.size() < kMaxAlternatives) list_.push_back(std::move(planner));
    }
    Json take() { return std::move(list_); }

private:
    std::unordered_set<std::string> seen_;
    Json list_ = Json::array();
};

// The bound k < total keeps every fraction above zero. A total of 3 gives 0.85, 0.7, 2/3 and 1/3;
// a total of 0 or 1 gives only the first two.
std::vector<double> keptFractions(std::int64_t total) {
    std::vector<double> fractions = {0.85, 0.7};
    for (std::int64_t k = 1; k <= 6 && k < total; ++k) {
        fractions.push_back(static_cast<double>(total - k) / static_cast<double>(total));
    }
    return fractions;
}

// Keeps per roof the fraction, in whole east-west pairs, at least one unit.
Json reducedFilling(const Json& laidOut, double fraction) {
    Json planner = deepCopyJson(laidOut);
    pinCurrentLayoutsAsManual(planner);
    const std::size_t roofCount = jsonAt(planner, "roofs").size();
    for (std::size_t i = 0; i < roofCount; ++i) {
        // This reference points into planner, which the assignment at the end of the loop body
        // replaces, so everything needed from the roof is read out before that.
        const Json& roof = planner["roofs"][i];
        const auto m = static_cast<std::int64_t>(countOf(roof));
        const std::int64_t g = textIs(jsonAt(roof, "mounting"), "eastWest") ? 2 : 1;
        // Each roof rounds down on its own. An east-west roof with 10 modules at 0.85 has 4.25
        // pairs, keeps 8 modules and loses indices 8 and 9. Across several roofs the loss can
        // exceed the one the fraction was made for: 40 and 29 modules at 68/69 keep 39 and 28, two
        // fewer instead of one.
        const std::int64_t keep = std::max(g, keptModuleCount(m, fraction, g));
        if (keep >= m) continue;
        std::vector<std::int64_t> removed;
        for (std::int64_t k = keep; k < m; ++k) removed.push_back(k);
        planner = editSelectedModules(planner, static_cast<std::int64_t>(i), removed, true);
    }
    return planner;
}

double numberAt(const Json& record, const char* key) { return readNumber(jsonAt(record, key)); }

Json choiceOf(const Json& record, const char* goal, const char* detail) {
    Json choice = record;
    choice["goal"] = goal;
    choice["detail"] = detail;
    return choice;
}

// Returns a reference into candidates, which must be non-empty and outlive the result. The stable
// sort over pointers leaves the records in place and lets the earliest of equal candidates win.
template <typename Less>
const Json& firstBy(const Json& candidates, Less less) {
    std::vector<const Json*> order;
    order.reserve(candidates.size());
    for (const Json& candidate : candidates) order.push_back(&candidate);
    std::stable_sort(order.begin(), order.end(), [&](const Json* a, const Json* b) { return less(*a, *b); });
    return *order.front();
}

}  // namespace

std::int64_t keptModuleCount(std::int64_t count, double fraction, std::int64_t unit) {
    const double units = std::floor(static_cast<double>(count) * fraction / static_cast<double>(unit));
    return unit * static_cast<std::int64_t>(units);
}

// The layouts are computed side by side, in two rounds: the baseline and
// the three orientations, then every reduced filling of those; the list
// then takes them in the one-by-one order, signatures and errors included.
Json generateRoofLayoutAlternatives(const Json& planner) {
    const char* const orientations[] = {"auto", "portrait", "landscape"};
    struct Layout {
        std::size_t from = 0;  // 0 for the baseline, else its orientation's full layout
        double fraction = 1.0;
        Json planner;
        std::exception_ptr error;
    };
    std::vector<Layout> full(4);
    // Each call writes only its own slot, so no lock is needed. Errors are stored there instead of
    // leaving the worker, which lets the walk below raise the first one in list order rather than
    // in time order.
    parallelFor(full.size(), [&](std::size_t k) {
        try {
            Json copy = deepCopyJson(planner);
            // Slot 0 keeps the planner's own orientation and manual layouts; the other slots force
            // theirs and drop the manual layouts from the input of the recomputation.
            if (k > 0) {
                copy["orientation"] = orientations[k - 1];
                copy["layoutVersion"] = 2;
                if (copy.contains("roofs") && copy["roofs"].is_array()) {
                    for (Json& roof : copy["roofs"]) {
                        if (roof.is_object()) roof.erase("manualLayout");
                    }
                }
            }
            full[k].planner = recomputePlannerLayout(std::move(copy));
        } catch (...) {
            full[k].error = std::current_exception();
        }
    });
    std::vector<Layout> reduced;
    for (std::size_t k = 1; k < full.size(); ++k) {
        if (full[k].error) break;  // the walk ends there
        std::int64_t total = 0;
        for (const Json& roof : jsonAt(full[k].planner, "roofs")) total += static_cast<std::int64_t>(countOf(roof));
        // Entries are appended in ascending order of k, which the single cursor j in the final
        // walk relies on.
        for (const double fraction : keptFractions(total)) reduced.push_back(Layout{k, fraction, Json(), nullptr});
    }
    parallelFor(reduced.size(), [&](std::size_t j) {
        try {
            reduced[j].planner = reducedFilling(full[reduced[j].from].planner, reduced[j].fraction);
        } catch (...) {
            reduced[j].error = std::current_exception();
        }
    });

    AlternativeList list;
    std::size_t j = 0;
    for (std::size_t k = 0; k < full.size(); ++k) {
        if (full[k].error) std::rethrow_exception(full[k].error);
        // Moving the full layout out is possible only here, because the second round reads it as
        // the source of its reduced fillings.
        list.add(std::move(full[k].planner));
        for (; j < reduced.size() && reduced[j].from == k; ++j) {
            if (reduced[j].error) std::rethrow_exception(reduced[j].error);
            list.add(std::move(reduced[j].planner));
        }
    }
    return list.take();
}

Json rankableLayoutCandidates(const Json& records, bool& checked) {
    Json verified = Json::array();
    for (const Json& record : records) {
        if (textIs(jsonAt(record, "electricalStatus"), "geprüft")) verified.push_back(record);
    }
    checked = !verified.empty();
    return checked ? verified : records;
}

// Goals are picked independently, so one candidate can appear under several of them. With costs,
// General offers power, net present value and fewest rows; FlatRoof offers power, net present
// value and yield; GroundTables offers net present value, yield and specific cost. Without costs,
// General offers power, yield and rows, FlatRoof power and yield, and GroundTables yield alone. An
// empty or non-array input gives an empty list, which also protects firstBy.
Json rankLayoutChoices(const Json& candidates, LayoutSearchKind kind, bool hasCosts) {
    Json choices = Json::array();
    if (!candidates.is_array() || candidates.empty()) return choices;
    const auto byPower = [](const Json& a, const Json& b) {
        if (numberAt(a, "kwp") != numberAt(b, "kwp")) return numberAt(a, "kwp") > numberAt(b, "kwp");
        return numberAt(a, "pv") > numberAt(b, "pv");
    };
    if (kind != LayoutSearchKind::GroundTables) {
        choices.push_back(choiceOf(firstBy(candidates, byPower), "Maximale Leistung",
                                   "Höchste Leistung der geprüften Raster"));
    }
    if (hasCosts) {
        const Json& best =
            firstBy(candidates, [](const Json& a, const Json& b) { return numberAt(a, "npv") > numberAt(b, "npv"); });
        choices.push_back(choiceOf(best, "Bester Kapitalwert",
                                   "Höchster Projektkapitalwert der geprüften Raster im mittleren Szenario"));
    }
    if (kind != LayoutSearchKind::General || !hasCosts) {
        const Json& best =
            firstBy(candidates, [](const Json& a, const Json& b) { return numberAt(a, "pv") > numberAt(b, "pv"); });
        choices.push_back(choiceOf(best, "Maximaler Jahresertrag",
                                   "Höchste jährliche PV-Erzeugung der geprüften Varianten im mittleren Szenario"));
    }
    if (kind == LayoutSearchKind::GroundTables && hasCosts) {
        const Json& best = firstBy(candidates, [](const Json& a, const Json& b) {
            return numberAt(a, "specificCost") < numberAt(b, "specificCost");
        });
        choices.push_back(choiceOf(best, "Niedrigste spezifische Kosten",
                                   "Geringste gesamte Anfangsinvestition je kWp der geprüften Tischvarianten"));
    }
    if (kind == LayoutSearchKind::General) {
        // With a maximum of 100 kWp, candidates from 90 kWp upwards compete on rows, and more
        // power breaks a tie. The strongest candidate itself meets the limit as long as kwp is not
        // negative, so strong is never empty when firstBy reads it.
        const double limit = 0.9 * numberAt(firstBy(candidates, byPower), "kwp");
        Json strong = Json::array();
        for (const Json& candidate : candidates) {
            if (numberAt(candidate, "kwp") >= limit) strong.push_back(candidate);
        }
        const Json& best = firstBy(strong, [](const Json& a, const Json& b) {
            if (numberAt(a, "rows") != numberAt(b, "rows")) return numberAt(a, "rows") < numberAt(b, "rows");
            return numberAt(a, "kwp") > numberAt(b, "kwp");
        });
        choices.push_back(choiceOf(best, "Weniger Montagereihen",
                                   "Wenigste Reihen bei mindestens 90 % der maximalen Leistung"));
    }
    return choices;
}

int countModuleRows(const Json& planner) {
    int rows = 0;
    const Json& roofs = jsonAt(planner, "roofs");
    if (!roofs.is_array()) return 0;
    for (const Json& roof : roofs) {
        const Json& modules = jsonAt(jsonAt(jsonAt(roof, "result"), "plane"), "modules");
        if (!modules.is_array()) continue;
        // A new set per roof means that rows at the same v on two roofs count twice.
        std::set<std::string> distinct;
        for (const Json& module : modules) {
            const double v = module.is_array() && module.size() > 1 ? readNumber(module[1]) : 0.0;
            char text[64];
            // Comparing the rounded text merges modules whose positions differ only by calculation
            // noise: 1.2341 and 1.2339 both become 1.234 and form one row.
            std::snprintf(text, sizeof text, "%.3f", v);
            distinct.insert(text);
        }
        rows += static_cast<int>(distinct.size());
    }
    return rows;
}

double countPlannerTables(const Json& planner) {
    double tables = 0.0;
    const Json& roofs = jsonAt(planner, "roofs");
    if (!roofs.is_array()) return 0.0;
    for (const Json& roof : roofs) tables += readNumber(jsonAt(jsonAt(roof, "result"), "tableCount"));
    return tables;
}

double tableMountingCost(const Json& planner, const Json& tableCosts) {
    double cost = 0.0;
    const Json& roofs = jsonAt(planner, "roofs");
    if (!roofs.is_array()) return 0.0;
    for (const Json& roof : roofs) {
        const Json& mounting = jsonAt(roof, "mounting");
        const double perModule = mounting.is_string() ? readNumber(jsonAt(tableCosts, mounting.get<std::string>())) : 0.0;
        cost += countOf(roof) * perModule;
    }
    return cost;
}

bool everyRoofHasTable(const Json& planner) {
    const Json& roofs = jsonAt(planner, "roofs");
    // Without a roof list the answer is true, the same as for an empty list.
    if (!roofs.is_array()) return true;
    return std::all_of(roofs.begin(), roofs.end(), [](const Json& roof) { return roofHasTable(roof); });
}

std::string joinRejectionReasons(const Json& rejected) {
    std::string text;
    if (!rejected.is_array()) return text;
    for (const Json& entry : rejected) {
        const Json& reason = jsonAt(entry, "reason");
        if (!text.empty()) text += " · ";
        text += reason.is_string() ? reason.get<std::string>() : std::string();
    }
    return text;
}

// Both sides of a pair end at the same value: 90 becomes -90, and -90 stays. Inputs from -180 up
// to but not including 180 land in -180 to below 0.
double eastWestPairAzimuth(double azimuthDeg) { return azimuthDeg >= 0.0 ? azimuthDeg - 180.0 : azimuthDeg; }

std::vector<std::size_t> edgesByLength(const std::vector<double>& lengths) {
    std::vector<std::size_t> order(lengths.size());
    // Starting from ascending indices is what makes the stable sort keep equal edges in polygon
    // order: lengths 4, 9, 4 give 1, 0, 2.
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return lengths[a] > lengths[b]; });
    return order;
}

}  // namespace vantero
