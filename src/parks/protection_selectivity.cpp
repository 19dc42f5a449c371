/*
 * Checks whether an upstream protective device stays slower than a downstream one by a required
 * factor over a range of fault currents. Each curve is a time band over current; the comparison
 * sets the downstream upper time against the upstream lower time, the least favourable pairing. It
 * gathers the currents that matter, interpolates both bands there and reports every ratio, the
 * smallest one and the verdict. Curves are validated when they are wrapped for interpolation, so
 * reading a time from an unchecked curve is not possible.
 */
#include "parks/protection_selectivity.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "document/trim_text.hpp"

namespace vantero {

namespace {

// One supporting point: a current in amperes and the shortest and longest trip time in seconds.
struct CurvePoint {
    double current;
    double min;
    double max;
};

// A band read and checked once; the comparison asks it for many currents.
class TripCurve {
public:
    explicit TripCurve(const Json& curve) {
        requireCondition(curve.is_array() && curve.size() >= 2 && curve.size() <= kMaxCurvePoints,
                         "Kennlinie benötigt 2–1.000 Stützpunkte.");
        points_.reserve(curve.size());
        double previous = 0.0;
        for (const Json& point : curve) {
            const Json& current = jsonAt(point, "current");
            const Json& min = jsonAt(point, "min");
            const Json& max = jsonAt(point, "max");
            requireNumberInRange(current, "Kennlinienstrom A", Json(0.001), Json(10000000.0));
            requireNumberInRange(min, "Untere Auslösezeit s", Json(0.000001), Json(1000000.0));
            requireNumberInRange(max, "Obere Auslösezeit s", Json(0.000001), Json(1000000.0));
            const CurvePoint p{readNumber(current), readNumber(min), readNumber(max)};
            // Strictly rising currents are needed twice: the binary search depends on the order,
            // and two equal currents would make the divisor log(q / p) zero. Since previous starts
            // at 0, the first point passes on its own.
            requireCondition(p.current > previous && p.min <= p.max,
                             "Kennlinienpunkte aufsteigend und mit gültigem Zeitband erfassen.");
            previous = p.current;
            points_.push_back(p);
        }
    }

    // Gives the trip time at current x from the upper or lower edge of the band. There is no
    // extrapolation: a current outside the first and last points throws, and so does NaN, because
    // it fails both comparisons.
    double at(bool upper, double x) const {
        requireCondition(x >= points_.front().current && x <= points_.back().current,
                         "Fehlerstrom liegt außerhalb der belegten Kennlinie.");
        // First point j >= 1 whose current is >= x.
        const auto found = std::lower_bound(points_.begin() + 1, points_.end(), x,
                                            [](const CurvePoint& p, double c) { return p.current < c; });
        // The search starts at the second point, so a left neighbour exists, and the range test
        // above ensures that a point is found.
        const CurvePoint& q = *found;
        const CurvePoint& p = *(found - 1);
        const double tp = upper ? p.max : p.min;
        const double tq = upper ? q.max : q.min;
        // A supporting current gives its own value, not exp(ln t) rounded.
        if (x == q.current) return tq;
        // Reached only at the very first point; any other exact hit is found as q.
        if (x == p.current) return tp;
        // Straight line on logarithmic axes for both current and time. Between 10 A at 100 s and
        // 1000 A at 1 s, x = 100 gives log(10) / log(100) = 0.5, so the time is 100 × 0.01^0.5 =
        // 10 s. The positive lower limits on current and time keep every logarithm defined.
        return std::exp(std::log(tp) + std::log(x / p.current) / std::log(q.current / p.current) * std::log(tq / tp));
    }

private:
    std::vector<CurvePoint> points_;
};

// Entries appended into reserved room: the brace form copies every value
// once more and grows the entry list step by step.
Json selectivityPoint(double current, double downstreamMax, double upstreamMin, double ratio) {
    Json point = Json::object();
    JsonEntries& entries = objectEntries(point);
    entries.reserve(4);
    entries.emplace_back("current", current);
    entries.emplace_back("downstreamMax", downstreamMax);
    entries.emplace_back("upstreamMin", upstreamMin);
    entries.emplace_back("ratio", ratio);
    return point;
}

}  // namespace

// Source and both device names must be given before anything is calculated, so no result arises
// without its evidence. Range and ratio are tested in the comparison itself.
Json runProtectionSelectivity(const Json& studies) {
    const Json& p = jsonAt(studies, "protection");
    const Json& source = jsonAt(p, "source");
    requireCondition(source.is_string() && !isBlankText(source.get_ref<const std::string&>()) &&
                         jsonAt(p, "downstreamName").is_string() && !textIs(jsonAt(p, "downstreamName"), "") &&
                         jsonAt(p, "upstreamName").is_string() && !textIs(jsonAt(p, "upstreamName"), ""),
                     "Gerätekennungen, Einstellung und Herstellerquelle beider Kennlinien angeben.");
    return compareTripTimeEnvelopes(jsonAt(p, "downstream"), jsonAt(p, "upstream"), readNumber(jsonAt(p, "minFaultA")),
                                    readNumber(jsonAt(p, "maxFaultA")), readNumber(jsonAt(p, "requiredRatio")));
}

Json compareTripTimeEnvelopes(const Json& down, const Json& up, double a, double b, double r) {
    requireCondition(a > 0.0 && b >= a && r >= 1.0 && r <= 100.0, "Fehlerstrombereich und Zeitverhältnis prüfen.");
    // The range ends plus the supporting currents strictly between them are enough. Between
    // neighbours both curves are straight on logarithmic axes, and so is their ratio, which puts
    // its minimum at one of these currents. A range of 100 to 1000 with points at 50, 200 and 500
    // gives 100, 200, 500 and 1000.
    std::vector<double> currents{a, b};
    for (const Json* curve : {&down, &up}) {
        // A curve that is not an array is only passed over here; building its TripCurve below
        // refuses it.
        if (!curve->is_array()) continue;
        for (const Json& point : *curve) {
            const double c = readNumber(jsonAt(point, "current"));
            if (c > a && c < b) currents.push_back(c);
        }
    }
    std::sort(currents.begin(), currents.end());
    // unique removes neighbours only, hence the sort before it. With a equal to b a single current
    // remains.
    currents.erase(std::unique(currents.begin(), currents.end()), currents.end());

    // Each curve is checked at its first use, so the downstream curve's
    // messages come first, as in one interpolation per current.
    std::optional<TripCurve> downCurve;
    std::optional<TripCurve> upCurve;
    Json points = Json::array();
    points.get_ref<Json::array_t&>().reserve(currents.size());
    double minimumRatio = std::numeric_limits<double>::infinity();
    for (const double c : currents) {
        if (!downCurve) downCurve.emplace(down);
        const double m = downCurve->at(true, c);
        if (!upCurve) upCurve.emplace(up);
        const double o = upCurve->at(false, c);
        // If the downstream device needs at most 0.3 s and the upstream one at least 0.6 s, the
        // ratio is 2.
        const double ratio = o / m;
        // std::min would drop a NaN ratio in second place and keep the old minimum. Carrying NaN
        // forward makes the final comparison false, so the study does not pass.
        minimumRatio = (std::isnan(ratio) || std::isnan(minimumRatio)) ? std::numeric_limits<double>::quiet_NaN()
                                                                        : std::min(minimumRatio, ratio);
        points.push_back(selectivityPoint(c, m, o, ratio));
    }
    return Json::object({{"passed", r <= minimumRatio},
                         {"minimumRatio", minimumRatio},
                         {"requiredRatio", r},
                         {"points", std::move(points)},
                         {"scope", kSelectivityScope}});
}

// Any key other than "max" reads the lower edge. The whole curve is checked on each call, which
// the curve file import uses as its validation by asking for the first current.
double interpolateTripTime(const Json& curve, const std::string& key, double current) {
    return TripCurve(curve).at(key == "max", current);
}

}  // namespace vantero
