// Measured load profiles of a project scaled to its yearly consumption.
#include "consumption/measured_load_profile.hpp"
#include "engine/energy/consumption_series.hpp"

namespace vantero {

namespace {

// Each entry of list (non-numbers as 0) times factor.
std::vector<double> scaledValues(const Json& list, double factor) {
    std::vector<double> series(list.size(), 0.0);
    for (std::size_t i = 0; i < series.size(); ++i) {
        const Json& value = list[i];
        series[i] = (value.is_number() ? value.get<double>() : 0.0) * factor;
    }
    return series;
}

}  // namespace

// Scales by annualKwh over the measured hourly sum, so the result adds up to annualKwh: a measured
// 4,000 kWh against 5,000 kWh gives 1.25, and an hour of 0.8 kWh becomes 1.0.
std::vector<double> scaleMeasuredHourlyProfile(const Json& measured, double annualKwh) {
    validateMeasuredLoadProfile(measured);
    return scaledValues(jsonAt(measured, "hourlyKwh"), annualKwh / sumMeasuredHourlyKwh(measured));
}

std::optional<std::vector<double>> measuredIntervalSeries(const Json& consumption) {
    const Json& measured = jsonAt(consumption, "measured");
    // Another profile kind or absent interval values give nullopt before any validation runs.
    if (!textIs(jsonAt(consumption, "profile"), "measured") || !isPresent(measured, "intervalKwh")) {
        return std::nullopt;
    }
    validateMeasuredLoadProfile(measured);
    // The divisor is the hourly sum here too, so the interval series gets the same factor as the
    // hourly one.
    const double factor = readNumber(jsonAt(consumption, "annualKwh")) / sumMeasuredHourlyKwh(measured);
    return scaledValues(jsonAt(measured, "intervalKwh"), factor);
}

}  // namespace vantero
