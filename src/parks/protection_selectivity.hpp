#pragma once
// Time selectivity of two protective devices in series from their
// manufacturer time-current bands: the downstream maximum trip time against
// the upstream minimum at the range limits and at every supporting current
// inside the range. Straight lines on log-log axes, no extrapolation. Pure.
#include <string>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kSelectivityScope =
    "Zeitselektivität der erfassten Kennlinienhüllen im angegebenen Fehlerstrombereich. "
    "Strombegrenzung, Energie-/Herstellerselektivität und dynamische Schalterwechselwirkung separat nachweisen.";
inline constexpr int kMaxCurvePoints = 1000;

// The protection study of studies (an ElectricalStudies record). Returns
// the SelectivityResult {passed, minimumRatio, requiredRatio, points, scope}.
Json runProtectionSelectivity(const Json& studies);

// down, up: lists of {current (A), min, max (s)}; minFaultA, maxFaultA in A;
// requiredRatio: upstream minimum / downstream maximum wanted, 1 to 100.
Json compareTripTimeEnvelopes(const Json& down, const Json& up, double minFaultA, double maxFaultA,
                              double requiredRatio);

// Trip time in s of curve at current (A); key is "min" or "max". Checks the
// whole curve first, so it also validates an imported curve.
double interpolateTripTime(const Json& curve, const std::string& key, double current);

}  // namespace vantero
