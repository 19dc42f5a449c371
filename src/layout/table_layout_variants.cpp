/*
 * Generates candidate planners one at a time for a flat roof or a ground area with module tables.
 * Both walks share the loop in next(): its first call runs the derived start(), which checks the
 * input, queues one builder per configuration and returns the laid-out baseline. Later calls run a
 * builder on that baseline, lay the copy out and then thin the result by the listed fractions. A
 * shared set of layout signatures drops whatever repeats an earlier element. Builders run late, so
 * they carry copies of their parameters.
 */
#include "layout/table_layout_variants.hpp"

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <unordered_set>
#include <vector>

#include "document/planner_validation.hpp"
#include "document/roof_review.hpp"
#include "document/schema_version.hpp"
#include "engine/energy/roof_layout_alternatives.hpp"
#include "layout/layout_signature.hpp"
#include "layout/module_selection.hpp"
#include "layout/planner_layout.hpp"
#include "layout/polygon_geometry.hpp"
#include "layout/polygon_validation.hpp"
#include "layout/table_geometry.hpp"

namespace vantero {

namespace {

constexpr std::size_t kMaxTableConfigurations = 48;

double degreesToRadians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Numbers in their given order, each once.
std::vector<double> distinctNumbers(const Json& list) {
    std::vector<double> values;
    for (const Json& entry : list) {
        const double value = readNumber(entry);
        bool seen = false;
        for (double v : values) seen = seen || v == value;
        if (!seen) values.push_back(value);
    }
    return values;
}

// Compares exactly, so values that should fall together must be rounded or normalised before they
// get here. The first occurrence keeps its place, which fixes the order of the walk.
void addDistinct(std::vector<double>& values, double value) {
    for (double v : values) {
        if (v == value) return;
    }
    values.push_back(value);
}

double roundToHundredths(double value) { return std::round(value * 100.0) / 100.0; }

// Edge azimuths may come as +180 (north); the same face as −180, so that
// every candidate lies in [−180, 180) and east-west pairs in [−180, 0).
double normalizedAzimuth(double azimuth) { return azimuth >= 180.0 ? azimuth - 360.0 : azimuth; }

// With no roofs the range runs from 0 to −1, which no index can meet. The check comes before the
// cast, so a negative or fractional number is not turned into an index.
std::size_t requireRoofIndex(const Json& planner, const Json& index, const char* label) {
    const Json& roofs = jsonAt(planner, "roofs");
    const auto count = static_cast<std::int64_t>(roofs.is_array() ? roofs.size() : 0);
    requireNumberInRange(index, label, Json(0), Json(count - 1), true);
    return static_cast<std::size_t>(readNumber(index));
}

// Settings of the baseline roof that would otherwise carry over into the variant. Call this before
// writing new values, since pairAzimuth is among the erased keys and the east-west variants set it
// again.
void clearVariedKeys(Json& roof) {
    for (const char* key : {"manualLayout", "mountingSettings", "eaveEdge", "ridgeEdge", "pairAzimuth"}) {
        roof.erase(key);
    }
}

// The angles now come from the search, so confirmations given for the earlier angles must not stay
// attached to them.
void markOptimized(Json& roof) {
    roof["azimuthSource"] = "optimization";
    roof["tiltSource"] = "optimization";
    roof["azimuthConfirmed"] = false;
    roof["tiltConfirmed"] = false;
}

// One configuration: how to turn a copy of the baseline into a full variant.
using VariantBuilder = std::function<Json(const Json& baseline)>;

// The shared walk: baseline, then per configuration the full variant and
// its reductions, each yielded only when the varied roof carries modules
// and its signature is new.
class TableVariantWalk : public PlannerVariantSequence {
public:
    // Each call returns at most one planner and leaves the position in the fields below. With
    // fractions 0.85 and 0.7, one configuration can take three calls: the full variant, then its
    // two reductions.
    std::optional<Json> next() override {
        if (!started_) {
            started_ = true;
            baseline_ = start();
            // Entering the baseline first means that a configuration which merely reproduces the
            // current layout is not offered again.
            seen_.insert(layoutSignature(baseline_));
            return baseline_;
        }
        while (true) {
            // Reductions of the last full variant come before the next configuration. The index
            // moves on before the attempt, so a fraction that yields nothing or a known layout is
            // skipped and not tried again.
            if (full_ && fractionIndex_ < fractions_.size()) {
                const double fraction = fractions_[fractionIndex_++];
                std::optional<Json> reduced = reduce(*full_, fraction);
                if (reduced && seen_.insert(layoutSignature(*reduced)).second) return reduced;
                continue;
            }
            full_.reset();
            if (configIndex_ >= builders_.size()) return std::nullopt;
            Json variant = recomputePlannerLayout(builders_[configIndex_++](baseline_));
            // Leaving here with full_ empty also skips the reductions: an empty roof has nothing
            // to thin, and a repeated layout had its turn before.
            if (!isRoofLaidOut(variant["roofs"][roofIndex_])) continue;
            if (!seen_.insert(layoutSignature(variant)).second) continue;
            // Kept so that later calls thin the full variant itself; 70 % is taken of the full
            // count, not of the 85 % filling.
            full_ = variant;
            fractionIndex_ = 0;
            return variant;
        }
    }

protected:
    // Validates, fills builders_ and returns the laid-out baseline.
    virtual Json start() = 0;
    // keep for the varied roof of count modules, or count for none.
    virtual std::int64_t keptModules(const Json& roof, std::int64_t count, double fraction) const = 0;

    std::size_t roofIndex_ = 0;
    std::vector<double> fractions_;
    std::vector<VariantBuilder> builders_;

private:
    // Removes modules from the end of the layout order: with 10 modules and 7 to keep, indices 7,
    // 8 and 9 go. No reduction results when nothing would remain or nothing would be removed.
    std::optional<Json> reduce(const Json& full, double fraction) const {
        const Json& roof = full["roofs"][roofIndex_];
        const auto count = static_cast<std::int64_t>(readNumber(jsonAt(jsonAt(roof, "result"), "count")));
        const std::int64_t keep = keptModules(roof, count, fraction);
        if (keep <= 0 || keep >= count) return std::nullopt;
        // Works on a deep copy because pinning and editing change the planner, while the full
        // variant is still needed for the next fraction. Pinning comes first so that the indices
        // refer to the layout just counted.
        Json pinned = deepCopyJson(full);
        pinCurrentLayoutsAsManual(pinned);
        std::vector<std::int64_t> removed;
        for (std::int64_t k = keep; k < count; ++k) removed.push_back(k);
        return editSelectedModules(pinned, static_cast<std::int64_t>(roofIndex_), removed, true);
    }

    bool started_ = false;
    Json baseline_;
    // Signatures of the baseline, the full variants and the reductions together, so a reduction
    // can also rule out a later configuration.
    std::unordered_set<std::string> seen_;
    std::optional<Json> full_;
    std::size_t fractionIndex_ = 0;
    std::size_t configIndex_ = 0;
};

// Varies mounting, tilt, azimuth and orientation of one roof while the other roofs keep their
// modules as frozen manual layouts.
class FlatRoofWalk : public TableVariantWalk {
public:
    FlatRoofWalk(const Json& planner, const Json& flatRoof) : planner_(planner), input_(flatRoof) {}

protected:
    Json start() override {
        roofIndex_ = requireRoofIndex(planner_, jsonAt(input_, "roofIndex"), "Flachdach");
        const Json& roof = planner_["roofs"][roofIndex_];
        const Json& roofMounting = jsonAt(roof, "mounting");
        requireCondition(textIs(roofMounting, "flat") || textIs(roofMounting, "eastWest"),
                         "Eine Flachdachfläche auswählen.");
        const Json& tilts = jsonAt(input_, "tilts");
        requireCondition(tilts.is_array() && !tilts.empty() && tilts.size() <= 6,
                         "Ein bis sechs zulässige Aufständerungswinkel wählen.");
        for (const Json& tilt : tilts) requireNumberInRange(tilt, "Aufständerungswinkel", Json(5.0), Json(35.0));
        const Json& mounting = jsonAt(input_, "mounting");
        requireCondition(textIs(mounting, "both") || textIs(mounting, "flat") || textIs(mounting, "eastWest"),
                         "Aufständerungsart wählen.");
        requireNumberInRange(jsonAt(input_, "rowGap"), "Lichter Mindestabstand", Json(0.0), Json(20.0));

        Json baseline = deepCopyJson(planner_);
        // Switched on before the layout is computed; the variants are copied from this baseline
        // and so inherit the setting.
        baseline["shadingEnabled"] = true;
        baseline = recomputePlannerLayout(std::move(baseline));
        // Modules on one roof of the planner are enough here; the varied roof itself may still be
        // empty.
        bool any = false;
        for (const Json& r : baseline["roofs"]) any = any || isRoofLaidOut(r);
        requireCondition(any, "Zuerst eine Ausgangsbelegung platzieren.");

        const std::vector<double> azimuths = azimuthCandidates(baseline["roofs"][roofIndex_]);
        std::vector<std::string> mountings;
        if (textIs(mounting, "both")) {
            mountings = {"flat", "eastWest"};
        } else {
            mountings = {mounting.get<std::string>()};
        }
        const double minimumGap = readNumber(jsonAt(input_, "rowGap"));
        const Json spec = jsonAt(planner_, "spec");
        for (const std::string& kind : mountings) {
            std::vector<double> candidates;
            // Opposite faces describe the same east-west pair, so folding them before addDistinct
            // keeps a pair from being tried twice.
            for (double a : azimuths) addDistinct(candidates, kind == "eastWest" ? eastWestPairAzimuth(a) : a);
            for (double tilt : distinctNumbers(tilts)) {
                for (double azimuth : candidates) {
                    for (const char* orientation : {"portrait", "landscape"}) {
                        // The index is copied by name because a plain [=] would reach the member
                        // through the walk's this pointer. The other values are local and are
                        // copied as they are.
                        builders_.push_back([=, index = roofIndex_](const Json& base) {
                            return flatVariant(base, index, kind, tilt, azimuth, orientation, minimumGap, spec);
                        });
                    }
                }
            }
        }
        fractions_ = {0.85, 0.7};
        return baseline;
    }

    // On east-west racks the unit is 2, so that a reduction does not split a pair.
    std::int64_t keptModules(const Json& roof, std::int64_t count, double fraction) const override {
        const std::int64_t unit = textIs(jsonAt(roof, "mounting"), "eastWest") ? 2 : 1;
        return keptModuleCount(count, fraction, unit);
    }

private:
    // Gathers the 24 steps of 15° from −180 to 165, the current face, and two roof edges with
    // their opposites. That is at most 24 + 1 + 4 = 29 directions, fewer where some coincide.
    static std::vector<double> azimuthCandidates(const Json& roof) {
        std::vector<double> azimuths;
        for (int a = -180; a < 180; a += 15) addDistinct(azimuths, a);
        addDistinct(azimuths, normalizedAzimuth(surfaceAzimuth(roof, 0)));
        const Json& polygon = jsonAt(roof, "polygon");
        const std::vector<LocalPoint> points = toLocalPolygon(polygon);
        std::vector<double> lengths;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const LocalPoint& a = points[i];
            // The remainder closes the outline: the last point is joined to the first.
            const LocalPoint& b = points[(i + 1) % points.size()];
            lengths.push_back(std::hypot(b.x - a.x, b.y - a.y));
        }
        const std::vector<std::size_t> order = edgesByLength(lengths);
        for (std::size_t k = 0; k < order.size() && k < 2; ++k) {
            // Rounding first lets an edge fall together with a step: 44.999 becomes 45. It must
            // also precede normalising, since 179.996 rounds to 180 and only then turns into −180.
            const double edge = normalizedAzimuth(roundToHundredths(azimuthFromEdge(polygon, order[k])));
            addDistinct(azimuths, edge);
            addDistinct(azimuths, oppositeAzimuth(edge));
        }
        return azimuths;
    }

    static Json flatVariant(const Json& baseline, std::size_t index, const std::string& kind, double tilt,
                            double azimuth, const char* orientation, double minimumGap, const Json& spec) {
        Json copy = deepCopyJson(baseline);
        copy["orientation"] = orientation;
        copy["layoutVersion"] = 2;
        // The orientation set above holds for the whole planner, so without frozen layouts the
        // other roofs could be laid out anew and the comparison would no longer be about one roof.
        for (std::size_t i = 0; i < copy["roofs"].size(); ++i) {
            if (i == index || !copy["roofs"][i].is_object()) continue;
            Json manual = freezeRoofLayout(copy["roofs"][i], copy,
                                           jsonAt(jsonAt(jsonAt(copy["roofs"][i], "result"), "plane"), "modules"));
            copy["roofs"][i]["manualLayout"] = std::move(manual);
        }
        Json& roof = copy["roofs"][index];
        clearVariedKeys(roof);
        const bool eastWest = kind == "eastWest";
        roof["mounting"] = kind;
        roof["tilt"] = tilt;
        // East-west racks take their direction from pairAzimuth, which surfaceAzimuth reads for
        // them, so the plain azimuth is set to 0.
        roof["azimuth"] = eastWest ? 0.0 : azimuth;
        if (eastWest) roof["pairAzimuth"] = azimuth;
        markOptimized(roof);
        if (eastWest) {
            // East-west rows take the requested gap as it is, without the shadow term used for
            // rows facing one way.
            roof["rowGap"] = minimumGap;
        } else {
            // The side that runs up the slope: h in portrait, w in landscape, the same choice as
            // moduleLength in TableGeometry.
            const double length = readNumber(jsonAt(spec, std::string(orientation) == "portrait" ? "h" : "w"));
            // The height the module rises, divided by tan 18°. A 1.7 m module at 30° rises 0.85 m,
            // which gives about 2.62 m. The requested gap acts as a lower limit, so 0.5 m would
            // still lead to 2.62 m and 3 m would stay 3 m.
            const double shadowGap =
                length * std::sin(degreesToRadians(tilt)) / std::tan(degreesToRadians(18.0));
            roof["rowGap"] = std::max(minimumGap, shadowGap);
        }
        return copy;
    }

    // Held by value, because the walk is returned to the caller and reads them when next() is
    // first called.
    Json planner_;
    Json input_;
};

// Varies mounting, tilt, rows, row gap and orientation of the tables on one area. Columns and the
// gap between tables are the same in all configurations, and directions are fixed.
class GroundTableWalk : public TableVariantWalk {
public:
    GroundTableWalk(const Json& planner, const Json& groundTables) : planner_(planner), input_(groundTables) {}

protected:
    Json start() override {
        roofIndex_ = requireRoofIndex(planner_, jsonAt(input_, "roofIndex"), "Freifläche");
        const Json& roof = planner_["roofs"][roofIndex_];
        requireCondition(roofHasTable(roof), "Zuerst Modultische konfigurieren.");
        validateModuleTable(roof);
        const Json& mounting = jsonAt(input_, "mounting");
        requireCondition(textIs(mounting, "both") || textIs(mounting, "ground") || textIs(mounting, "eastWest"),
                         "Tischaufständerung wählen.");
        // One rule per list, so that the three lists share the same checks on type, length, range
        // and whole numbers.
        struct ListRule {
            const char* key;
            const char* label;
            Json min;
            Json max;
            bool whole;
        };
        const ListRule rules[] = {{"tilts", "Modulwinkel", Json(0.0), Json(60.0), false},
                                  {"rows", "Modulreihen", Json(1), Json(6), true},
                                  {"rowGaps", "Reihenabstände", Json(0.0), Json(20.0), false}};
        for (const ListRule& rule : rules) {
            const Json& list = jsonAt(input_, rule.key);
            requireCondition(list.is_array() && !list.empty() && list.size() <= 6,
                             std::string("Ein bis sechs Werte für ") + rule.label + " wählen.");
            for (const Json& value : list) requireNumberInRange(value, rule.label, rule.min, rule.max, rule.whole);
        }
        requireNumberInRange(jsonAt(input_, "columns"), "Module nebeneinander", Json(1), Json(24), true);
        requireNumberInRange(jsonAt(input_, "tableGap"), "Seitlicher Tischabstand", Json(0.0), Json(20.0));

        std::vector<std::string> mountings;
        if (textIs(mounting, "both")) {
            mountings = {"ground", "eastWest"};
        } else {
            mountings = {mounting.get<std::string>()};
        }
        std::vector<std::string> orientations;
        const Json& plannerOrientation = jsonAt(planner_, "orientation");
        // A fixed orientation of the planner is respected; with "auto" or no text both are tried,
        // which doubles the number of configurations.
        if (textIs(plannerOrientation, "auto") || !plannerOrientation.is_string()) {
            orientations = {"portrait", "landscape"};
        } else {
            orientations = {plannerOrientation.get<std::string>()};
        }
        // Two mountings, two orientations, three tilts, two row counts and two gaps give exactly
        // 48 and still pass. Repeated list values count here, although the loops below try them
        // once. The lists were checked above, so their sizes can be read directly.
        const std::size_t configurations = mountings.size() * orientations.size() * input_["tilts"].size() *
                                           input_["rows"].size() * input_["rowGaps"].size();
        requireCondition(configurations <= kMaxTableConfigurations,
                         "Höchstens 48 Tischkonfigurationen je Vergleich; weniger Winkel, Reihen oder Abstände wählen.");

        Json baseline = deepCopyJson(planner_);
        baseline["shadingEnabled"] = true;
        baseline["shadingModel"] = "scene3d";
        baseline = recomputePlannerLayout(std::move(baseline));
        // Stricter than the flat roof walk: the varied area itself must carry modules, not just
        // some roof of the planner.
        requireCondition(isRoofLaidOut(baseline["roofs"][roofIndex_]),
                         "Zuerst eine Ausgangsbelegung mit Modultischen platzieren.");

        // The rows entry is a placeholder that every configuration fills in on its own copy.
        const Json table = Json{{"columns", input_["columns"]}, {"rows", nullptr}, {"gap", input_["tableGap"]}};
        for (const std::string& kind : mountings) {
            for (double tilt : distinctNumbers(input_["tilts"])) {
                for (double rows : distinctNumbers(input_["rows"])) {
                    for (double gap : distinctNumbers(input_["rowGaps"])) {
                        for (const std::string& orientation : orientations) {
                            Json tableOf = table;
                            tableOf["rows"] = jsonAt(input_, "rows")[indexOfValue(input_["rows"], rows)];
                            builders_.push_back([=, index = roofIndex_](const Json& base) {
                                return groundVariant(base, index, kind, tilt, gap, orientation, tableOf);
                            });
                        }
                    }
                }
            }
        }
        fractions_ = {0.7};
        return baseline;
    }

    // Whole tables stay together: 2 rows of 3 columns on east-west racks keep multiples of 12 in
    // view. The lower limit of 1 avoids a unit of zero when a table has no modules.
    std::int64_t keptModules(const Json& roof, std::int64_t count, double fraction) const override {
        const std::int64_t unit = std::max(modulesPerLayoutUnit(roof), 1);
        return keptModuleCount(count, fraction, unit);
    }

private:
    // The first entry of list equal to value: the stored number keeps its kind.
    static std::size_t indexOfValue(const Json& list, double value) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (readNumber(list[i]) == value) return i;
        }
        // Not reached from start(), whose values are read from this same list.
        return 0;
    }

    static Json groundVariant(const Json& baseline, std::size_t index, const std::string& kind, double tilt,
                              double rowGap, const std::string& orientation, const Json& table) {
        Json copy = deepCopyJson(baseline);
        copy["orientation"] = orientation;
        // Pins every layout, the varied one included; clearVariedKeys then removes the pin from
        // the varied area. In the reverse order that area would keep its old modules.
        pinCurrentLayoutsAsManual(copy);
        Json& roof = copy["roofs"][index];
        clearVariedKeys(roof);
        const bool eastWest = kind == "eastWest";
        roof["mounting"] = kind;
        roof["tilt"] = tilt;
        // Ground tables face azimuth 0 and east-west pairs −90; the direction is not part of this
        // search.
        roof["azimuth"] = 0;
        if (eastWest) roof["pairAzimuth"] = -90;
        markOptimized(roof);
        roof["rowGap"] = rowGap;
        roof["table"] = table;
        return copy;
    }

    Json planner_;
    Json input_;
};

}  // namespace

std::unique_ptr<PlannerVariantSequence> flatRoofVariants(const Json& planner, const Json& flatRoof) {
    return std::make_unique<FlatRoofWalk>(planner, flatRoof);
}

std::unique_ptr<PlannerVariantSequence> groundTableVariants(const Json& planner, const Json& groundTables) {
    return std::make_unique<GroundTableWalk>(planner, groundTables);
}

}  // namespace vantero
