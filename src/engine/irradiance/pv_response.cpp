#include "engine/irradiance/pv_response.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/energy/hour_series.hpp"
#include "engine/energy/module_response.hpp"
#include "engine/irradiance/module_power.hpp"
#include "engine/irradiance/sun_position.hpp"
#include "engine/irradiance/transposition.hpp"

namespace vantero {

namespace {

constexpr double kDegree = kPi / 180.0;
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// The seven model sums of one scope (all surfaces, or one surface).
struct ModelSums {
    double referenceKwh = 0.0;
    double reference25Kwh = 0.0;
    double modelKwh = 0.0;
    double weightedTemperature = 0.0;
    double outsideProfileKwh = 0.0;
    double minTemperature = kNotANumber;  // NaN until a lit hour
    double maxTemperature = kNotANumber;

    void addLitHour(double e, double p25, double p, double tc, double w, bool outside) {
        referenceKwh += e * w;
        reference25Kwh += p25 * w;
        modelKwh += p * w;
        weightedTemperature += tc * e * w;
        if (outside) outsideProfileKwh += e * w;
        minTemperature = std::isnan(minTemperature) ? tc : std::min(minTemperature, tc);
        maxTemperature = std::isnan(maxTemperature) ? tc : std::max(maxTemperature, tc);
    }
};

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
    bool chainTouched = false;
    bool modelTouched = false;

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

void writeModelSums(Json& record, const ModelSums& sums) {
    record["referenceKwh"] = sums.referenceKwh;
    record["reference25Kwh"] = sums.reference25Kwh;
    record["modelKwh"] = sums.modelKwh;
    record["weightedTemperature"] = sums.weightedTemperature;
    record["outsideProfileKwh"] = sums.outsideProfileKwh;
    record["minTemperature"] = temperatureJson(sums.minTemperature);
    record["maxTemperature"] = temperatureJson(sums.maxTemperature);
}

Json& auditSurfaceList(Json& audit) {
    Json& list = audit["surfaces"];
    if (!list.is_array()) list = Json::array();
    return list;
}

// Tilt and azimuth series of a tracker that turns with the sun, in steps of 5°.
void trackerSeries(const HourlyWeather& weather, const Json& tracker, std::vector<double>& tilt,
                   std::vector<double>& azimuth) {
    const bool backtrack = isTrue(jsonAt(tracker, "backtrack"));
    const double maxAngle = readNumber(jsonAt(tracker, "maxAngle"));
    const double gcr = readNumber(jsonAt(tracker, "gcr"));
    tilt.assign(kHoursPerYear, 0.0);
    azimuth.assign(kHoursPerYear, 0.0);
    double cosDelta = 0.0;
    for (std::size_t h = 0; h < kHoursPerYear; ++h) {
        if (h % 24 == 0) cosDelta = std::cos(solarDeclination(static_cast<int>(h / 24) + 1));
        const double east = -cosDelta * std::sin(weather.omega[h]);
        double alpha = trackerRotationAngle(backtrack, east, weather.cosZ[h], maxAngle, gcr);
        alpha = std::round(alpha / 5.0) * 5.0;
        alpha = std::min(std::max(alpha, -maxAngle), maxAngle);
        tilt[h] = std::fabs(alpha);
        azimuth[h] = alpha > 0.0 ? -90.0 : 90.0;
    }
}

struct RearSide {
    const HourlyWeather& weather;
    const ShadingSurfaceResult& shading;
    const HourlyList* tiltSeries;
    const HourlyList* azimuthSeries;
    double tilt;
    double azimuth;
    double albedo;
    double factor;
    double rearLoss;
    double sinPhi;
    double cosPhi;

    // Effective rear irradiance of hour h in W/m².
    double at(std::size_t h, double sinDelta, double cosDelta) const {
        const double g = weather.G[h];
        const double cosZ = weather.cosZ[h];
        if (!(g > 0.0) || !(cosZ > 0.0)) return 0.0;
        const double g0 = weather.G0[h];
        double dhi = 0.0;
        if (weather.hasDhi() && !std::isnan(weather.DHI[h])) {
            dhi = weather.DHI[h];
        } else {
            const double kt = g0 > 0.0 ? std::clamp(g / g0, 0.0, 1.0) : 0.0;
            dhi = erbsDiffuseFraction(kt) * g;
        }
        const double dniEntry = weather.hasDni() ? weather.DNI[h] : kNotANumber;
        const double gb = weather.hasDni() ? (std::isnan(dniEntry) ? 0.0 : dniEntry) * cosZ : std::max(g - dhi, 0.0);
        const double omega = weather.omega[h];
        const double cosW = std::cos(omega);
        const double sunEast = -cosDelta * std::sin(omega);
        const double sunNorth = cosPhi * sinDelta - sinPhi * cosDelta * cosW;
        const double sunUp = sinPhi * sinDelta + cosPhi * cosDelta * cosW;
        double betaDeg = tilt;
        double gammaDeg = azimuth;
        if (tiltSeries != nullptr && h < tiltSeries->size() && !std::isnan((*tiltSeries)[h])) {
            betaDeg = (*tiltSeries)[h];
        }
        if (azimuthSeries != nullptr && h < azimuthSeries->size() && !std::isnan((*azimuthSeries)[h])) {
            gammaDeg = (*azimuthSeries)[h];
        }
        const double beta = betaDeg * kDegree;
        const double gamma = gammaDeg * kDegree;
        const double nx = -std::sin(beta) * std::sin(gamma);
        const double ny = -std::sin(beta) * std::cos(gamma);
        const double nz = std::cos(beta);
        const double c = std::max(0.0, -(sunEast * nx + sunNorth * ny + sunUp * nz));
        const double direct = !std::isnan(dniEntry) ? dniEntry : gb / std::max(cosZ, 0.087);
        // Same reading of the table as the front side: an absent table lets
        // the whole beam through.
        const double tau = shading.directTransmission
                               ? shading.directTransmission->at(static_cast<int>(h / 24), static_cast<int>(h % 24))
                               : 1.0;
        const double sky = hourlyEntryOr(shading.rearSkyViewHourly, h, shading.rearSkyView.value_or(0.0));
        const double groundDiffuse =
            hourlyEntryOr(shading.rearGroundDiffuseHourly, h, shading.rearGroundDiffuse.value_or(0.0));
        const double groundDirect = hourlyEntryOr(shading.rearGroundDirect, h, 0.0);
        return (direct * c * tau + sky * dhi + albedo * (dhi * groundDiffuse + gb * groundDirect)) * factor *
               (1.0 - rearLoss);
    }
};

}  // namespace

std::vector<double> computePvResponse(const CalculationEngine& engine, const HourlyWeather& weather,
                                      const Json& system, double latitudeDeg,
                                      const PvResponseOptions& options) {
    requireHourlyWeatherShape(weather);
    std::vector<double> result = newHourSeries();
    const Json& surfaces = jsonAt(system, "surfaces");
    if (!surfaces.is_array()) return result;

    const double albedo = readNumber(jsonAt(system, "albedo"), 0.2);
    const double losses = readNumber(jsonAt(system, "losses"), 0.14);
    const double systemModuleFactor = readNumber(jsonAt(system, "moduleFactor"), engine.defaultModuleFactor());
    const double phi = latitudeDeg * kDegree;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    std::array<double, 365> sinDelta{};
    std::array<double, 365> cosDelta{};
    for (int d = 0; d < 365; ++d) {
        const double delta = solarDeclination(d + 1);
        sinDelta[static_cast<std::size_t>(d)] = std::sin(delta);
        cosDelta[static_cast<std::size_t>(d)] = std::cos(delta);
    }

    Json* audit = options.audit;
    if (audit != nullptr && !audit->is_object()) *audit = Json::object();
    std::optional<AuditTotals> totals;
    if (audit != nullptr) totals.emplace(*audit);

    const ShadingSurfaceResult noShading;
    std::vector<double> trackerTilt;
    std::vector<double> trackerAzimuth;

    for (std::size_t j = 0; j < surfaces.size(); ++j) {
        const Json& surface = surfaces[j];
        const double kwp = readNumber(jsonAt(surface, "kwp"));
        if (!(kwp > 0.0)) continue;

        const Json& block = effectiveModuleResponse(system, surface);
        const ModuleResponseModel model = readModuleResponseModel(block);
        const bool modelOn = model.enabled;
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
            surfaceAudit = &list.back();
        }

        const ShadingSurfaceResult* s =
            options.shading != nullptr && j < options.shading->surfaces.size() ? &options.shading->surfaces[j]
                                                                               : nullptr;
        const Json& bifacial = jsonAt(surface, "bifacial");
        const bool withRear = options.includeRear && isTrue(jsonAt(bifacial, "enabled"));
        if (withRear) {
            requireCondition(s != nullptr && s->rearGroundDirect.has_value(),
                             "Bifaziale Berechnung benötigt die 3D-Verschattung.");
        }
        if (modelOn) {
            requireCondition(weather.hasTemperature() && weather.hasWind(),
                             "Temperatur und Wind für das Modulleistungsmodell fehlen.");
        }
        const double tilt = readNumber(jsonAt(surface, "tilt"));
        const double azimuth = readNumber(jsonAt(surface, "azimuth"));
        const HourlyList* tiltSeries = s != nullptr && s->tiltHourly ? &*s->tiltHourly : nullptr;
        const HourlyList* azimuthSeries = s != nullptr && s->azimuthHourly ? &*s->azimuthHourly : nullptr;
        const Json& tracker = jsonAt(surface, "tracker");
        if (isTrue(jsonAt(tracker, "enabled")) && tiltSeries == nullptr) {
            trackerSeries(weather, tracker, trackerTilt, trackerAzimuth);
            tiltSeries = &trackerTilt;
            if (azimuthSeries == nullptr) azimuthSeries = &trackerAzimuth;
        }

        PlaneOfArrayOptions front = s != nullptr ? shadedPlaneOptions(*s) : PlaneOfArrayOptions{};
        front.tiltHourly = tiltSeries;
        front.azimuthHourly = azimuthSeries;
        const std::vector<double> shaded = planeOfArrayIrradiance(weather, latitudeDeg, tilt, azimuth, albedo, front);
        std::vector<double> unshaded;
        if (audit != nullptr) {
            PlaneOfArrayOptions plain;
            plain.tiltHourly = tiltSeries;
            plain.azimuthHourly = azimuthSeries;
            unshaded = planeOfArrayIrradiance(weather, latitudeDeg, tilt, azimuth, albedo, plain);
        }

        const RearSide rear{weather,
                            s != nullptr ? *s : noShading,
                            tiltSeries,
                            azimuthSeries,
                            tilt,
                            azimuth,
                            readNumber(jsonAt(bifacial, "albedo")),
                            readNumber(jsonAt(bifacial, "factor")),
                            readNumber(jsonAt(bifacial, "rearLoss")),
                            sinPhi,
                            cosPhi};

        ModelSums surfaceSums;
        for (std::size_t h = 0; h < kHoursPerYear; ++h) {
            const std::size_t d = h / 24;
            const double r = withRear ? rear.at(h, sinDelta[d], cosDelta[d]) : 0.0;
            const double irradiance = shaded[h] + r;
            const double e = irradiance / 1000.0 * kwp;
            double p = e;
            double p25 = e;
            if (modelOn) {
                const double tc = cellTemperature(model, irradiance, weather.temperature[h], weather.wind[h]);
                p = modulePower(model, irradiance, tc, kwp);
                p25 = modulePower(model, irradiance, 25.0, kwp);
                if (audit != nullptr && irradiance > 0.0) {
                    const bool outside = outsideProfileRange(model, irradiance, tc);
                    totals->model.addLitHour(e, p25, p, tc, w, outside);
                    surfaceSums.addLitHour(e, p25, p, tc, w, outside);
                    totals->modelTouched = true;
                }
            }
            result[h] += p * w;
            if (audit != nullptr) {
                totals->frontStcKwh += unshaded[h] / 1000.0 * kwp;
                totals->shadedStcKwh += shaded[h] / 1000.0 * kwp;
                totals->rearStcKwh += r / 1000.0 * kwp;
                totals->curveStcKwh += p25;
                totals->thermalKwh += p;
                totals->moduleFactorKwh += p * m;
                totals->outputKwh += p * w;
            }
        }
        if (audit != nullptr) {
            totals->chainTouched = true;
            if (modelOn) writeModelSums(*surfaceAudit, surfaceSums);
            totals->writeTo(*audit);
        }
    }
    return result;
}

}  // namespace vantero
