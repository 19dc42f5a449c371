// computePvResponse over a synthetic year: one surface, twenty fixed surfaces
// with the audit record, and twenty surfaces mixed fixed, tracked and
// bifacial with 3D shading values.
#include <benchmark/benchmark.h>

#include "engine/electrical/pv_response_settings.hpp"
#include "engine/irradiance/pv_response.hpp"
#include "pv_response_fixture.hpp"

namespace {

using namespace vantero;

constexpr double kLat = bench::kPvLatitude;

const HourlyWeather& weather() { return bench::pvWeather(); }

const CalculationEngine& engine() { return bench::pvEngine(); }

// Surface i of twenty, facing from east over south to west.
Json fixedSurface(int i) {
    // The index spreads the values: kwp runs from 4 to 23, tilt from 10 to 48 and azimuth from -90
    // to -90 + 19 * 9 = 81, with due south (0) at i = 10.
    Json surface = Json::object();
    surface["name"] = "Fläche " + std::to_string(i + 1);
    surface["kwp"] = 4.0 + i;
    surface["tilt"] = 10 + i * 2;
    surface["azimuth"] = -90 + i * 9;
    return surface;
}

void OneSurface(benchmark::State& state) {
    const Json system = bench::oneSurfaceSystem();
    for (auto _ : state) {
        // The vector is created and destroyed inside the loop, so its allocation and release are
        // part of the measured time.
        std::vector<double> result = computePvResponse(engine(), weather(), system, kLat);
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(OneSurface)->Unit(benchmark::kMillisecond);

void TwentySurfacesWithAudit(benchmark::State& state) {
    Json system = parseJson(R"({"surfaces":[]})");
    Json model = defaultPvResponse();
    model["enabled"] = true;
    ShadingResult shading;
    for (int i = 0; i < 20; ++i) {
        Json surface = fixedSurface(i);
        // Five of the twenty surfaces (i = 0, 4, 8, 12, 16) carry the enabled response model; the
        // others leave the key out.
        if (i % 4 == 0) surface["pvResponse"] = model;
        system["surfaces"].push_back(surface);
        ShadingSurfaceResult s;
        // The leading 12 and the vector length belong together: 12 rows of 24 values, 288 in all.
        // Change both at once.
        s.directTransmission = DirectTransmissionTable{12, std::vector<double>(12 * 24, 0.9)};
        s.diffuseTransmission = 0.95;
        shading.surfaces.push_back(std::move(s));
    }
    PvResponseOptions options;
    options.shading = &shading;
    for (auto _ : state) {
        Json audit = Json::object();
        // Each pass gets a fresh audit object, so the record can't grow from pass to pass. The
        // pointer has to be set again because the previous object is gone.
        options.audit = &audit;
        std::vector<double> result = computePvResponse(engine(), weather(), system, kLat, options);
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(TwentySurfacesWithAudit)->Unit(benchmark::kMillisecond);

// Every third surface tracks the sun, every fourth (not tracked) is bifacial
// with the rear views of the 3D model.
void TwentySurfacesMixed(benchmark::State& state) {
    Json system = parseJson(R"({"surfaces":[]})");
    ShadingResult shading;
    for (int i = 0; i < 20; ++i) {
        Json surface = fixedSurface(i);
        ShadingSurfaceResult s;
        std::vector<double> table(365 * 24);
        // The transmission climbs through each day, from 0.7 at k % 24 = 0 to 1.0 at 23, and then
        // starts over.
        for (std::size_t k = 0; k < table.size(); ++k) table[k] = 0.7 + 0.3 * static_cast<double>(k % 24) / 23.0;
        s.directTransmission = DirectTransmissionTable{365, std::move(table)};
        s.diffuseTransmission = 0.95;
        // Tracking is tested first, so i = 9, which meets both conditions, is tracked. That gives
        // 7 tracked, 4 bifacial (1, 5, 13, 17) and 9 fixed surfaces.
        if (i % 3 == 0) {
            surface["tilt"] = 0;
            surface["tracker"] = parseJson(R"({"enabled":true,"maxAngle":55,"backtrack":true,"gcr":0.38})");
        } else if (i % 4 == 1) {
            surface["bifacial"] = parseJson(R"({"enabled":true,"factor":0.7,"albedo":0.25,"rearLoss":0.05})");
            s.rearSkyView = 0.35;
            s.rearGroundDiffuse = 0.4;
            // 8760 is 365 * 24, the same length as the direct table above.
            s.rearGroundDirect = std::vector<double>(8760, 0.1);
            s.frontGroundDirect = std::vector<double>(8760, 0.05);
            s.frontGroundDiffuse = 0.1;
        }
        system["surfaces"].push_back(surface);
        // This push moves s away, so its fields must be complete by now. Pushing to both lists in
        // one pass keeps entry i of each about the same surface.
        shading.surfaces.push_back(std::move(s));
    }
    PvResponseOptions options;
    options.shading = &shading;
    for (auto _ : state) {
        std::vector<double> result = computePvResponse(engine(), weather(), system, kLat, options);
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(TwentySurfacesMixed)->Unit(benchmark::kMillisecond);

}  // namespace
