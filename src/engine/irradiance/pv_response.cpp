/*
 * Computes the hourly output of a PV system over a year, summed over its surfaces with power, and
 * optionally an audit of the energy at each stage. Per surface, the orientation becomes a plane,
 * the plane gives the shaded front irradiance, a rear side may be added, and the total turns into
 * energy directly or through cell temperature and the module model. Scratch arrays come from one
 * HourBlock that is sized beforehand, so scratchArrays must follow the same conditions as
 * pvResponse. Those arrays are shared by successive surfaces, which makes the order of steps
 * within a surface matter.
 */
#include "engine/irradiance/pv_response.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>

#include "engine/energy/hour_series.hpp"
#include "engine/energy/module_response.hpp"
#include "engine/irradiance/module_power.hpp"
#include "engine/irradiance/sky_hours.hpp"
#include "engine/irradiance/sun_position.hpp"
#include "engine/irradiance/transposition.hpp"

namespace vantero {

namespace {

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// The seven model sums of one scope (all surfaces, or one surface).
struct ModelSums {
    double referenceKwh = 0.0;
    double reference25Kwh = 0.0;
    double modelKwh = 0.0;
    // Sum of temperature times weighted energy; divided by referenceKwh it gives the
    // energy-weighted mean. With w = 1, 2 kWh at 30 °C and 6 kWh at 50 °C sum to 360, and 360 / 8
    // = 45 °C.
    double weightedTemperature = 0.0;
    double outsideProfileKwh = 0.0;
    double minTemperature = kNotANumber;  // NaN until a lit hour
    double maxTemperature = kNotANumber;

    // The caller passes only hours with positive irradiance. e is the STC energy, p25 and p are
    // the modelled energies at 25 °C and at cell temperature, and w applies the losses to each
    // energy sum.
    void addLitHour(double e, double p25, double p, double tc, double w, bool outside) {
        referenceKwh += e * w;
        reference25Kwh += p25 * w;
        modelKwh += p * w;
        weightedTemperature += tc * e * w;
        if (outside) outsideProfileKwh += e * w;
        // std::min would keep a NaN first argument, because a comparison with NaN is false, so the
        // first lit hour has to replace it outright.
        minTemperature = std::isnan(minTemperature) ? tc : std::min(minTemperature, tc);
        maxTemperature = std::isnan(maxTemperature) ? tc : std::max(maxTemperature, tc);
    }
};

// JSON has no NaN, so a scope without a lit hour gets null instead of a temperature.
Json temperatureJson(double t) { return std::isnan(t) ? Json(nullptr) : Json(t); }

// The audit's running sums, carried as doubles through the hours and written
// back after every surface.
struct AuditTotals {
    double frontStcKwh = 0.0;
    double shadedStcKwh = 0.0;
    double rearStcKwh = 0.0;
    double curveStcKwh = 0.0;
    double thermalKwh = 0.0;
    double moduleFactorKwh = 0.0;
    double outputKwh = 0.0;
    ModelSums model;
    // Each flag guards its group of keys in writeTo: the chain sums appear once a surface has been
    // audited, the model sums once a modelled surface has had a lit hour.
    bool chainTouched = false;
    bool modelTouched = false;

    // Starts from the sums already in the audit, so several calls with the same audit object add
    // up instead of starting over.
    explicit AuditTotals(const Json& audit) {
        frontStcKwh = readNumber(jsonAt(audit, "frontStcKwh"));
        shadedStcKwh = readNumber(jsonAt(audit, "shadedStcKwh"));
        rearStcKwh = readNumber(jsonAt(audit, "rearStcKwh"));
        curveStcKwh = readNumber(jsonAt(audit, "curveStcKwh"));
        thermalKwh = readNumber(jsonAt(audit, "thermalKwh"));
        moduleFactorKwh = readNumber(jsonAt(audit, "moduleFactorKwh"));
        outputKwh = readNumber(jsonAt(audit, "outputKwh"));
        model.referenceKwh = readNumber(jsonAt(audit, "referenceKwh"));
        model.reference25Kwh = readNumber(jsonAt(audit, "reference25Kwh"));
        model.modelKwh = readNumber(jsonAt(audit, "modelKwh"));
        model.weightedTemperature = readNumber(jsonAt(audit, "weightedTemperature"));
        model.outsideProfileKwh = readNumber(jsonAt(audit, "outsideProfileKwh"));
        model.minTemperature = readNumber(jsonAt(audit, "minTemperature"), kNotANumber);
        model.maxTemperature = readNumber(jsonAt(audit, "maxTemperature"), kNotANumber);
    }

    void writeTo(Json& audit) const {
        if (chainTouched) {
            audit["frontStcKwh"] = frontStcKwh;
            audit["shadedStcKwh"] = shadedStcKwh;
            audit["rearStcKwh"] = rearStcKwh;
            audit["curveStcKwh"] = curveStcKwh;
            audit["thermalKwh"] = thermalKwh;
            audit["moduleFactorKwh"] = moduleFactorKwh;
            audit["outputKwh"] = outputKwh;
        }
        if (modelTouched) {
            audit["referenceKwh"] = model.referenceKwh;
            audit["reference25Kwh"] = model.reference25Kwh;
            audit["modelKwh"] = model.modelKwh;
            audit["weightedTemperature"] = model.weightedTemperature;
            audit["outsideProfileKwh"] = model.outsideProfileKwh;
            audit["minTemperature"] = temperatureJson(model.minTemperature);
            audit["maxTemperature"] = temperatureJson(model.maxTemperature);
        }
    }
};

// Called twice for a modelled surface: with empty sums when its record is created, then with the
// sums of the year, which replace them.
void writeModelSums(Json& record, const ModelSums& sums) {
    record["referenceKwh"] = sums.referenceKwh;
    record["reference25Kwh"] = sums.reference25Kwh;
    record["modelKwh"] = sums.modelKwh;
    record["weightedTemperature"] = sums.weightedTemperature;
    record["outsideProfileKwh"] = sums.outsideProfileKwh;
    record["minTemperature"] = temperatureJson(sums.minTemperature);
    record["maxTemperature"] = temperatureJson(sums.maxTemperature);
}

// An existing list is kept and extended, so surfaces of earlier calls stay in the audit; anything
// that is not an array is replaced by an empty one.
Json& auditSurfaceList(Json& audit) {
    Json& list = audit["surfaces"];
    if (!list.is_array()) list = Json::array();
    return list;
}

// Tilt and azimuth series of a tracker that turns with the sun, in steps of
// 5°. Only hours with light need a rotation; the others keep the plane flat.
// Surfaces with the same tracker settings share one series.
struct TrackerSeries {
    bool ready = false;
    // A recomputed series lands in the same two arrays, so comparing pointers cannot reveal the
    // new content. PlaneKey therefore carries this number too.
    int generation = 0;  // counts the series computed
    bool backtrack = false;
    double maxAngle = 0.0;
    double gcr = 0.0;
    double* tilt = nullptr;
    double* azimuth = nullptr;

    // Keeps only the latest series. Surfaces that alternate between two tracker settings cause a
    // recomputation each time, and angle views handed out earlier then show the new values.
    void follow(const SkyHours& sky, const HourlyWeather& weather, const Json& tracker, HourBlock& block) {
        const bool turnBack = isTrue(jsonAt(tracker, "backtrack"));
        const double limit = readNumber(jsonAt(tracker, "maxAngle"));
        const double ratio = readNumber(jsonAt(tracker, "gcr"));
        if (ready && turnBack == backtrack && limit == maxAngle && ratio == gcr) return;
        ready = true;
        ++generation;
        backtrack = turnBack;
        maxAngle = limit;
        gcr = ratio;
        block.takeOnce(tilt);
        block.takeOnce(azimuth);
        for (std::size_t h = 0; h < kHoursPerYear; ++h) {
            double alpha = 0.0;
            if (sky.g[h] > 0.0) alpha = trackerRotationAngle(backtrack, sky.sunEast[h], weather.cosZ[h], maxAngle, gcr);
            // Rounding comes before the limit, because it can overshoot: with maxAngle = 48 an
            // angle of 48 rounds to 50 and is then cut back to 48.
            alpha = std::round(alpha / 5.0) * 5.0;
            alpha = std::min(std::max(alpha, -maxAngle), maxAngle);
            // The signed rotation is split into a tilt without sign and one of two azimuths: 23°
            // rounds to 25° and becomes tilt 25 with azimuth -90, while -23° becomes tilt 25 with
            // azimuth 90. At 0 the plane is flat and the azimuth has no effect.
            tilt[h] = std::fabs(alpha);
            azimuth[h] = alpha > 0.0 ? -90.0 : 90.0;
        }
    }

    AngleHours tiltHours() const { return std::span<const double>(tilt, kHoursPerYear); }
    AngleHours azimuthHours() const { return std::span<const double>(azimuth, kHoursPerYear); }
};

// Effective rear irradiance of a bifacial surface over the year, W/m². The
// rear arrays of the sky are zero while the sun is below the horizon.
struct RearInputs {
    const double* tau;
    const double* skyView;
    const double* groundDiffuse;
    const double* groundDirect;
    double albedo;  // the bifacial record's own, not the system's
    double factor;
    double rearLoss;
};

// The plane kind is a template parameter, so the choice is settled at compile time. With false the
// hourly normal arrays are not read, and the one fixed normal serves each hour.
template <bool kHourlyPlane>
void rearLoop(const SkyHours& sky, const PlaneHours& plane, const RearInputs& in, double* __restrict out) {
    const double* __restrict sunEast = sky.sunEast.data();
    const double* __restrict sunNorth = sky.sunNorth.data();
    const double* __restrict sunUp = sky.sunUp.data();
    const double* __restrict dhi = sky.rearDhi.data();
    const double* __restrict gb = sky.rearGb.data();
    const double* __restrict direct = sky.rearDirect.data();
    const double* __restrict tau = in.tau;
    const double* __restrict skyView = in.skyView;
    const double* __restrict groundDiffuse = in.groundDiffuse;
    const double* __restrict groundDirect = in.groundDirect;
    const double* __restrict planeEast = plane.east;
    const double* __restrict planeNorth = plane.north;
    const double* __restrict planeUp = plane.up;
    const double fixedEast = plane.normalEast;
    const double fixedNorth = plane.normalNorth;
    const double fixedUp = plane.normalUp;
    const double albedo = in.albedo;
    const double factor = in.factor;
    const double rearLoss = in.rearLoss;
    for (std::size_t d = 0; d < 365; ++d) {
        const LitHours lit = litHoursOfDay(sky, d, out);
        for (std::size_t k = 0; k < lit.count; ++k) {
            const std::size_t h = lit.first + k;
            const double nEast = kHourlyPlane ? planeEast[h] : fixedEast;
            const double nNorth = kHourlyPlane ? planeNorth[h] : fixedNorth;
            const double nUp = kHourlyPlane ? planeUp[h] : fixedUp;
            // The rear normal is the reverse of the front one, hence the minus sign. A dot product
            // of -0.3 gives c = 0.3; a sun in front of the plane gives 0.
            const double c = std::max(0.0, -(sunEast[h] * nEast + sunNorth[h] * nNorth + sunUp[h] * nUp));
            // Beam, sky diffuse and ground-reflected light add up before the rear factor and loss
            // apply. With c = 0, DHI 100, sky view 0.4, albedo 0.2, ground views 0.5 and 0.3, gb
            // 400, factor 0.7 and loss 0.1: (40 + 0.2 * (50 + 120)) * 0.7 * 0.9 = 46.62 W/m².
            out[h] = (direct[h] * c * tau[h] + skyView[h] * dhi[h] +
                      albedo * (dhi[h] * groundDiffuse[h] + gb[h] * groundDirect[h])) *
                     factor * (1.0 - rearLoss);
        }
    }
}

// Energy of a surface without the module model: the STC energy itself.
// Without a rear side the irradiance is the front alone (F + 0 is F).
void flatEnergy(const double* __restrict front, const double* __restrict rear, double kwp, double w,
                double* __restrict energy, double* __restrict result) {
    if (rear == nullptr) {
        for (std::size_t h = 0; h < kHoursPerYear; ++h) {
            // 600 W/m² on 5 kWp is 3 kWh for the hour. energy keeps this value before losses for
            // the audit, while result receives it times w.
            const double e = front[h] / 1000.0 * kwp;
            energy[h] = e;
            result[h] += e * w;
        }
        return;
    }
    for (std::size_t h = 0; h < kHoursPerYear; ++h) {
        const double e = (front[h] + rear[h]) / 1000.0 * kwp;
        energy[h] = e;
        result[h] += e * w;
    }
}

// W/m² to the STC energy of the hour in kWh.
void toStcEnergy(double* __restrict irradiance, double kwp) {
    // Converts in place, so afterwards the array must no longer be read as irradiance.
    for (std::size_t h = 0; h < kHoursPerYear; ++h) irradiance[h] = irradiance[h] / 1000.0 * kwp;
}

// The output must be a third array: the __restrict pointers promise that nothing written through
// out is read through a or b.
void addSum(const double* __restrict a, const double* __restrict b, double* __restrict out) {
    for (std::size_t h = 0; h < kHoursPerYear; ++h) out[h] = a[h] + b[h];
}

void addScaled(const double* __restrict values, double w, double* __restrict result) {
    for (std::size_t h = 0; h < kHoursPerYear; ++h) result[h] += values[h] * w;
}

// The arrays of one surface, taken from the call's block for the first
// surface that needs them and overwritten for the next.
struct SurfaceHours {
    PlaneHours plane;  // the last hourly plane
    // Which hourly angles a plane was made of: the same list (or tracker
    // series) over the same hours.
    struct SeriesKey {
        // Separates an absent series from a present one; the comparison covers address and length,
        // not the values. It holds because the shading lists stay as they are during the call, and
        // tracker arrays are covered by the generation.
        bool given = false;
        const double* data = nullptr;
        std::size_t size = 0;
        explicit SeriesKey(const AngleHours& angles)
            : given(angles.has_value()), data(angles ? angles->data() : nullptr), size(angles ? angles->size() : 0) {}
        bool operator==(const SeriesKey&) const = default;
    };
    // What the hourly plane was made of, so that surfaces turning alike
    // (the tables of one tracker field) share it.
    struct PlaneKey {
        SeriesKey tilt;
        SeriesKey azimuth;
        double tiltDeg = 0.0;
        double azimuthDeg = 0.0;
        int trackerGeneration = 0;
        bool operator==(const PlaneKey&) const = default;
    };
    // Empty until the first hourly plane is made. Fixed planes leave it alone.
    std::optional<PlaneKey> planeKey;
    PlaneShadingHours front;
    double* shaded = nullptr;
    double* unshaded = nullptr;
    double* rear = nullptr;
    double* irradiance = nullptr;
    double* cellTemp = nullptr;
    double* power = nullptr;
    // Taken only for surfaces with the module model; without it, power stands for both
    // temperatures.
    double* power25 = nullptr;
    double* rearSky = nullptr;
    double* rearGroundDiffuse = nullptr;
    double* rearGroundDirect = nullptr;
};

// Shading results are matched by position in the system's surface list, counting surfaces without
// power as well. A null result means that the surface is treated as unshaded.
const ShadingSurfaceResult* shadingEntry(const PvResponseOptions& options, std::size_t j) {
    return options.shading != nullptr && j < options.shading->surfaces.size() ? &options.shading->surfaces[j]
                                                                             : nullptr;
}

// How many block arrays the surfaces with power take over the whole call:
// every buffer that one of them fills, once.
std::size_t scratchArrays(const Json& system, const Json& surfaces, const PvResponseOptions& options) {
    bool any = false;
    bool model = false;
    bool modelWithRear = false;
    bool rear = false;
    bool byDay = false;
    bool groundViews = false;
    bool hourlyPlane = false;
    bool tracker = false;
    for (std::size_t j = 0; j < surfaces.size(); ++j) {
        const Json& surface = surfaces[j];
        // The same test as in pvResponse, so surfaces skipped there reserve nothing here.
        if (!(readNumber(jsonAt(surface, "kwp")) > 0.0)) continue;
        any = true;
        const ShadingSurfaceResult* s = shadingEntry(options, j);
        const bool modelOn = isTrue(jsonAt(effectiveModuleResponse(system, surface), "enabled"));
        const bool withRear = options.includeRear && isTrue(jsonAt(jsonAt(surface, "bifacial"), "enabled"));
        const bool tracks = isTrue(jsonAt(jsonAt(surface, "tracker"), "enabled"));
        model = model || modelOn;
        modelWithRear = modelWithRear || (modelOn && withRear);
        rear = rear || withRear;
        if (s != nullptr) {
            byDay = byDay || (s->directTransmission && s->directTransmission->byDay());
            groundViews = groundViews || s->frontGroundDirect.has_value();
            hourlyPlane = hourlyPlane || s->tiltHourly.has_value() || s->azimuthHourly.has_value();
        }
        hourlyPlane = hourlyPlane || tracks;
        // An hourly tilt from the shading result takes precedence over the computed series, so
        // such a surface needs no tracker arrays.
        tracker = tracker || (tracks && (s == nullptr || !s->tiltHourly));
    }
    if (!any) return 0;
    std::size_t n = 3;                     // shaded front, power, τ
    if (options.audit != nullptr) n += 2;  // unshaded front and its τ
    if (model) n += 2;                     // cell temperature, power at 25 °C
    if (modelWithRear) n += 1;             // front plus rear
    if (rear) n += 4;                      // rear irradiance and its three views
    if (byDay) n += 1;                     // sky view
    if (groundViews) n += 2;               // ground views
    if (hourlyPlane) n += kPlaneHourArrays;
    if (tracker) n += 2;                   // tracker tilt and azimuth
    return n;
}

// Looks only at surfaces with power, so a bifacial surface of zero kWp does not demand rear terms
// from the sky.
bool needsRear(const Json& surfaces, bool includeRear) {
    if (!includeRear) return false;
    for (const Json& surface : surfaces) {
        if (readNumber(jsonAt(surface, "kwp")) > 0.0 && isTrue(jsonAt(jsonAt(surface, "bifacial"), "enabled"))) {
            return true;
        }
    }
    return false;
}

}  // namespace

namespace {

// With a given sky the call reads it; without one it builds its own into
// the call's block.
std::vector<double> pvResponse(const CalculationEngine& engine, const HourlyWeather& weather, const SkyHours* given,
                               const Json& system, double latitudeDeg, const PvResponseOptions& options) {
    // Must come first: the loops below run over the full year through raw pointers and do not
    // check lengths.
    requireHourlyWeatherShape(weather);
    std::vector<double> result = newHourSeries();
    const Json& surfaces = jsonAt(system, "surfaces");
    if (!surfaces.is_array()) return result;

    const double albedo = readNumber(jsonAt(system, "albedo"), 0.2);
    const double losses = readNumber(jsonAt(system, "losses"), 0.14);
    const double systemModuleFactor = readNumber(jsonAt(system, "moduleFactor"), engine.defaultModuleFactor());

    Json* audit = options.audit;
    if (audit != nullptr && !audit->is_object()) *audit = Json::object();
    std::optional<AuditTotals> totals;
    if (audit != nullptr) totals.emplace(*audit);

    const bool rearTerms = needsRear(surfaces, options.includeRear);
    // Checked before the first surface is handled, so no surface record is appended to the audit
    // when the given sky does not fit.
    if (given != nullptr && rearTerms && !given->hasRear()) {
        throw std::invalid_argument("the sky of a bifacial PV response must hold the rear terms");
    }
    // Every buffer of the call in one block, the call's own sky included.
    const std::size_t scratch = scratchArrays(system, surfaces, options);
    // Room for the sky is added only if this call has to build one, which takes no given sky and
    // at least one surface with power.
    HourBlock buffers(scratch + (given == nullptr && scratch > 0 ? skyHourArrays(weather, rearTerms) : 0));

    // Set up with the first surface that has power.
    std::optional<SkyHours> own;
    const SkyHours* sky = nullptr;
    SurfaceHours hours;
    PlaneShadingHours open;  // the unshaded front of the audit
    TrackerSeries tracked;

    for (std::size_t j = 0; j < surfaces.size(); ++j) {
        const Json& surface = surfaces[j];
        const double kwp = readNumber(jsonAt(surface, "kwp"));
        // Also skips NaN. Since it precedes the checks below, a bifacial surface without power
        // needs no shading result, and it gets no audit record.
        if (!(kwp > 0.0)) continue;

        const Json& block = effectiveModuleResponse(system, surface);
        const ModuleResponseModel model = readModuleResponseModel(block);
        const bool modelOn = model.enabled;
        // The module model replaces the flat module factor; applying both would count module
        // losses twice. With losses 0.14 and factor 0.95, w is 0.817 without the model and 0.86
        // with it.
        const double m = modelOn ? 1.0 : systemModuleFactor;
        const double w = (1.0 - losses) * m;

        Json* surfaceAudit = nullptr;
        if (audit != nullptr) {
            Json record = Json::object();
            record["name"] = jsonAt(surface, "name");
            record["kwp"] = jsonAt(surface, "kwp");
            record["inherited"] = jsonAt(surface, "pvResponse").is_null();
            record["parameters"] = block;
            if (modelOn) writeModelSums(record, ModelSums{});
            Json& list = auditSurfaceList(*audit);
            list.push_back(std::move(record));
            // Points into the list, whose next push_back may move its elements, so it is used only
            // within this surface's turn.
            surfaceAudit = &list.back();
        }

        const ShadingSurfaceResult* s = shadingEntry(options, j);
        const Json& bifacial = jsonAt(surface, "bifacial");
        const bool withRear = options.includeRear && isTrue(jsonAt(bifacial, "enabled"));
        if (withRear) {
            // The rear code further down dereferences s and rearGroundDirect without testing them
            // again and relies on this condition.
            requireCondition(s != nullptr && s->rearGroundDirect.has_value(),
                             "Bifaziale Berechnung benötigt die 3D-Verschattung.");
        }
        if (modelOn) {
            // An absent series is an empty vector, which the temperature loop would read past its
            // end.
            requireCondition(weather.hasTemperature() && weather.hasWind(),
                             "Temperatur und Wind für das Modulleistungsmodell fehlen.");
        }
        if (sky == nullptr) {
            if (given != nullptr) {
                sky = given;
            } else {
                sky = &own.emplace(skyHours(weather, latitudeDeg, rearTerms, buffers));
            }
            // Default options mean no shading. They do not depend on the surface, so this one
            // set-up serves the unshaded front of each audited surface.
            if (audit != nullptr) planeShadingHours(PlaneOfArrayOptions{}, buffers, open);
        }

        const double tilt = readNumber(jsonAt(surface, "tilt"));
        const double azimuth = readNumber(jsonAt(surface, "azimuth"));
        AngleHours tiltSeries = angleHours(s != nullptr && s->tiltHourly ? &*s->tiltHourly : nullptr);
        AngleHours azimuthSeries = angleHours(s != nullptr && s->azimuthHourly ? &*s->azimuthHourly : nullptr);
        bool trackedTilt = false;
        bool trackedAzimuth = false;
        const Json& tracker = jsonAt(surface, "tracker");
        // A tracker drives the tilt only where shading supplied none. An hourly azimuth from
        // shading is kept even beside a tracked tilt.
        if (isTrue(jsonAt(tracker, "enabled")) && !tiltSeries) {
            tracked.follow(*sky, weather, tracker, buffers);
            tiltSeries = tracked.tiltHours();
            trackedTilt = true;
            if (!azimuthSeries) {
                azimuthSeries = tracked.azimuthHours();
                trackedAzimuth = true;
            }
        }
        // A computed tracker series holds a number for every hour, so the
        // fixed angle it replaces plays no part.
        const SurfaceHours::PlaneKey key{SurfaceHours::SeriesKey(tiltSeries), SurfaceHours::SeriesKey(azimuthSeries),
                                         trackedTilt ? 0.0 : tilt, trackedAzimuth ? 0.0 : azimuth,
                                         tracked.generation};
        // Kept apart from hours.plane, so a fixed surface between two tracker tables does not
        // destroy the plane they share.
        PlaneHours fixedPlane;
        const PlaneHours* planePtr = &hours.plane;
        if (!tiltSeries && !azimuthSeries) {
            planeHours(tilt, azimuth, std::nullopt, std::nullopt, buffers, fixedPlane);
            planePtr = &fixedPlane;
        } else if (!(hours.planeKey == key)) {
            // Reached when the key differs or none is stored yet, as an empty optional never
            // equals a key.
            planeHours(tilt, azimuth, tiltSeries, azimuthSeries, buffers, hours.plane);
            hours.planeKey = key;
        }
        const PlaneHours& plane = *planePtr;

        planeShadingHours(s != nullptr ? shadedPlaneOptions(*s) : PlaneOfArrayOptions{}, buffers, hours.front);
        double* shaded = buffers.takeOnce(hours.shaded);
        frontIrradiance(*sky, plane, albedo, hours.front, shaded);
        // Same sky, plane and albedo as the shaded front, so the audit's difference between the
        // two is the effect of shading alone.
        if (audit != nullptr) frontIrradiance(*sky, plane, albedo, open, buffers.takeOnce(hours.unshaded));

        const double* rear = nullptr;  // none: the front alone
        if (withRear) {
            // A view factor given neither by the hour nor as a constant counts as 0, which removes
            // its term from the rear sum.
            hourlyValues(s->rearSkyViewHourly ? &*s->rearSkyViewHourly : nullptr, s->rearSkyView.value_or(0.0),
                         buffers.takeOnce(hours.rearSky));
            hourlyValues(s->rearGroundDiffuseHourly ? &*s->rearGroundDiffuseHourly : nullptr,
                         s->rearGroundDiffuse.value_or(0.0), buffers.takeOnce(hours.rearGroundDiffuse));
            hourlyValues(&*s->rearGroundDirect, 0.0, buffers.takeOnce(hours.rearGroundDirect));
            // The beam transmission of the front is used for the rear as well, so the front
            // shading must have been set up for this surface before this point.
            const RearInputs in{hours.front.directTransmission,
                                hours.rearSky,
                                hours.rearGroundDiffuse,
                                hours.rearGroundDirect,
                                readNumber(jsonAt(bifacial, "albedo")),
                                readNumber(jsonAt(bifacial, "factor")),
                                readNumber(jsonAt(bifacial, "rearLoss"))};
            if (plane.hourly) {
                rearLoop<true>(*sky, plane, in, buffers.takeOnce(hours.rear));
            } else {
                rearLoop<false>(*sky, plane, in, buffers.takeOnce(hours.rear));
            }
            rear = hours.rear;
        }

        // P at the cell temperature and P25 at 25 °C; both the STC energy
        // itself without the model.
        double* power = buffers.takeOnce(hours.power);
        const double* power25 = power;
        const double* irradiance = shaded;
        if (modelOn) {
            if (rear != nullptr) {
                // The sum gets its own array because the audit still needs front and rear
                // separately.
                addSum(shaded, rear, buffers.takeOnce(hours.irradiance));
                irradiance = hours.irradiance;
            }
            double* cellTemp = buffers.takeOnce(hours.cellTemp);
            // Front and rear light together heat the cell, and the same total then drives the
            // power.
            cellTemperatures(model, irradiance, weather.temperature.data(), weather.wind.data(), cellTemp);
            modulePowers(model, irradiance, cellTemp, kwp, power);
            // This series does not enter the result. It lets the audit separate the effect of
            // irradiance from that of temperature.
            modulePowers(model, irradiance, nullptr, kwp, buffers.takeOnce(hours.power25));
            addScaled(power, w, result.data());
            power25 = hours.power25;
        } else {
            flatEnergy(shaded, rear, kwp, w, power, result.data());
        }

        if (audit != nullptr) {
            AuditTotals& t = *totals;
            if (modelOn) {
                ModelSums surfaceSums;
                for (std::size_t h = 0; h < kHoursPerYear; ++h) {
                    const double i = irradiance[h];
                    // Dark hours would otherwise pull the minimum temperature down to night
                    // values.
                    if (!(i > 0.0)) continue;
                    const double e = i / 1000.0 * kwp;
                    const double tc = hours.cellTemp[h];
                    const bool outside = outsideProfileRange(model, i, tc);
                    t.model.addLitHour(e, power25[h], power[h], tc, w, outside);
                    surfaceSums.addLitHour(e, power25[h], power[h], tc, w, outside);
                    t.modelTouched = true;
                }
                writeModelSums(*surfaceAudit, surfaceSums);
            }
            // In the order of the hours, as running sums over all surfaces.
            double front = t.frontStcKwh;
            // The totals continue hour by hour from the previous surface. Adding one subtotal per
            // surface could round differently in the last digits.
            double shadedStc = t.shadedStcKwh;
            double rearStc = t.rearStcKwh;
            double curve = t.curveStcKwh;
            double thermal = t.thermalKwh;
            double factor = t.moduleFactorKwh;
            double output = t.outputKwh;
            // The irradiance arrays are not needed any more: they become
            // STC energies in place, in a loop that vectorises, so the sums
            // below only add.
            double* unshaded = hours.unshaded;
            // These conversions have to follow the model loop above, which still reads the arrays
            // as W/m²; without a rear side its irradiance is the shaded array itself.
            toStcEnergy(unshaded, kwp);
            toStcEnergy(shaded, kwp);
            // rear points to this same array, so the sum below reads the converted energies
            // through it.
            if (rear != nullptr) toStcEnergy(hours.rear, kwp);
            // Without a rear side every hour adds 0, and so does every
            // dark hour: only the hours that can have light are summed.
            if (rear == nullptr) rearStc += 0.0;
            for (std::size_t d = 0; d < 365; ++d) {
                // The light hours of a day are stored as a start and a number of pairs. Day 1 with
                // litBegin 6 and litPairs 5 covers hours 30 to 39 of the year.
                const std::size_t first = d * 24 + sky->litBegin[d];
                const std::size_t end = first + 2 * static_cast<std::size_t>(sky->litPairs[d]);
                for (std::size_t h = first; h < end; ++h) {
                    front += unshaded[h];
                    shadedStc += shaded[h];
                    if (rear != nullptr) rearStc += rear[h];
                    // Without the model power25 and power are the same array, so this surface adds
                    // equally to the curve and thermal sums.
                    curve += power25[h];
                    thermal += power[h];
                    // An hour of 3 kWh with m = 0.95 and losses of 0.14 adds 2.85 here and 2.451
                    // to the output.
                    factor += power[h] * m;
                    output += power[h] * w;
                }
            }
            t.frontStcKwh = front;
            t.shadedStcKwh = shadedStc;
            t.rearStcKwh = rearStc;
            t.curveStcKwh = curve;
            t.thermalKwh = thermal;
            t.moduleFactorKwh = factor;
            t.outputKwh = output;
            t.chainTouched = true;
            // Written after each surface, so if a later one fails, the totals still cover those
            // completed before it.
            t.writeTo(*audit);
        }
    }
    return result;
}

}  // namespace

std::vector<double> computePvResponse(const CalculationEngine& engine, const HourlyWeather& weather,
                                      const Json& system, double latitudeDeg,
                                      const PvResponseOptions& options) {
    return pvResponse(engine, weather, nullptr, system, latitudeDeg, options);
}

std::vector<double> computePvResponse(const CalculationEngine& engine, const HourlyWeather& weather,
                                      const SkyHours& sky, const Json& system,
                                      const PvResponseOptions& options) {
    // The latitude is used only to build a sky, which does not happen here, so 0 is a mere filler.
    return pvResponse(engine, weather, &sky, system, 0.0, options);
}

// Unlike needsRear, this counts bifacial surfaces without power too. The sky may thus hold rear
// terms that go unused, but it does not lack them when computePvResponse needs them for the same
// system.
SkyHours pvResponseSky(const HourlyWeather& weather, const Json& system, double latitudeDeg) {
    bool bifacial = false;
    const Json& surfaces = jsonAt(system, "surfaces");
    if (surfaces.is_array()) {
        for (const Json& surface : surfaces) {
            bifacial = bifacial || isTrue(jsonAt(jsonAt(surface, "bifacial"), "enabled"));
        }
    }
    return skyHours(weather, latitudeDeg, bifacial);
}

}  // namespace vantero
