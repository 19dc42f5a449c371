/*
 * Computes resistance, voltage change, loss and protection checks of a cable. A record is first
 * read into a RunInput, which runCable turns into a RunResult and resultJson into JSON. A cable
 * without segments takes that path once; with segments, each one overlays the cable's values, is
 * run for a single parallel conductor and is then added to the totals. Failed checks and absent
 * data end up as issue texts, and only the segmented path can refuse a cable.
 */
#include "design/cable_run.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "design/cable_segments.hpp"
#include "document/blank_text.hpp"

namespace vantero {

namespace {

constexpr const char* kIncompleteText = "Länge, Betriebsstrom und Betriebsspannung ergänzen.";
constexpr const char* kSegmentIncomplete = "Verlegeabschnitt: Betriebsstrom und Spannung ergänzen.";
constexpr const char* kParallelAssumption =
    "Parallele Leiter gleicher Länge, Bauart und Impedanz mit gleichmäßiger Stromaufteilung; Anordnung und "
    "gegenseitige Beeinflussung fachlich prüfen.";


// Adds the straight distances between neighbouring points in three axes: (0;0;0), (3;4;0),
// (3;4;12) gives 5 + 12 = 17. Starting at 1 leaves an empty or single-point route at 0.
double routeLength(const Json& route) {
    double total = 0.0;
    for (std::size_t i = 1; i < route.size(); ++i) {
        const Json& a = route[i - 1];
        const Json& b = route[i];
        double sum = 0.0;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const double d = readNumber(b.is_array() && b.size() > axis ? b[axis] : Json()) -
                             readNumber(a.is_array() && a.size() > axis ? a[axis] : Json());
            sum += d * d;
        }
        total += std::sqrt(sum);
    }
    return total;
}

// The numbers and flags one run reads, taken from the record once.
struct RunInput {
    // A key the record lacks leaves its 0 here, and runCable treats 0 as "not given" for values
    // such as iz, in, i2 and r20.
    double length = 0, allowance = 0, current = 0, voltage = 0, r20 = 0, section = 0, temperature = 0, cosPhi = 0,
           reactance = 0, reactiveSign = 0, dropLimit = 0, iz = 0, in = 0, i2 = 0, faultKa = 0, tripSeconds = 0,
           k = 0;
    bool copper = false, dc = false, ac3 = false, ac1 = false, installationFilled = false, sourceFilled = false;
};

struct NumberField {
    std::string_view key;
    double RunInput::*field;
};

// A new numeric run value needs a member in RunInput and a row here; without the row applyField
// passes over its key.
constexpr NumberField kNumberFields[] = {
    {"length", &RunInput::length},       {"allowance", &RunInput::allowance},
    {"current", &RunInput::current},     {"voltage", &RunInput::voltage},
    {"r20OhmKm", &RunInput::r20},        {"section", &RunInput::section},
    {"temperature", &RunInput::temperature}, {"cosPhi", &RunInput::cosPhi},
    {"reactance", &RunInput::reactance}, {"reactiveSign", &RunInput::reactiveSign},
    {"dropLimit", &RunInput::dropLimit}, {"iz", &RunInput::iz},
    {"in", &RunInput::in},               {"i2", &RunInput::i2},
    {"faultKa", &RunInput::faultKa},     {"tripSeconds", &RunInput::tripSeconds},
    {"k", &RunInput::k},
};

// Sets the run value a record field stands for; one pass over a record's
// entries instead of a key search per value.
void applyField(RunInput& in, std::string_view key, const Json& value) {
    for (const NumberField& f : kNumberFields) {
        if (key == f.key) {
            in.*f.field = readNumber(value);
            return;
        }
    }
    if (key == "material") {
        in.copper = textIs(value, "cu");
    } else if (key == "circuit") {
        // The three flags are set together, so a segment's circuit replaces the cable's completely
        // and no two of them can be true.
        in.dc = textIs(value, "dc");
        in.ac3 = textIs(value, "ac3");
        in.ac1 = textIs(value, "ac1");
    } else if (key == "installation") {
        in.installationFilled = !isBlankValue(value);
    } else if (key == "source") {
        in.sourceFilled = !isBlankValue(value);
    }
}

void applyRecord(RunInput& in, const Json& record) {
    if (!record.is_object()) return;
    for (const auto& [key, value] : record.items()) applyField(in, key, value);
}

// Lives as long as the program, so the pointers in SegmentExtras can refer to it before a segment
// sets them.
const Json kNoValue;

// What a laying segment carries beyond the cable's run values.
struct SegmentExtras {
    double parallel = 0, izBase = 0, temperatureFactor = 0, groupFactor = 0, installationFactor = 0, reactance = 0;
    // These two point into the segment record and are valid only while it is unchanged; they let
    // the result repeat the stored values as they stand.
    const Json* parallelValue = &kNoValue;
    const Json* section = &kNoValue;
};

// The cable's run values overlaid by the segment's, and the segment's own
// values, in one pass over its entries.
void applySegment(RunInput& in, SegmentExtras& extras, const Json& segment) {
    for (const auto& [key, value] : segment.items()) {
        const std::string_view k = key;
        if (k == "parallel") {
            extras.parallel = readNumber(value);
            extras.parallelValue = &value;
        } else if (k == "izBase") {
            extras.izBase = readNumber(value);
        } else if (k == "temperatureFactor") {
            extras.temperatureFactor = readNumber(value);
        } else if (k == "groupFactor") {
            extras.groupFactor = readNumber(value);
        } else if (k == "installationFactor") {
            extras.installationFactor = readNumber(value);
        } else {
            // section and reactance are needed twice: here for the segment's result and the
            // reactance total, and in applyField for the run itself. The keys above stay out of
            // RunInput.
            if (k == "section") extras.section = &value;
            if (k == "reactance") extras.reactance = readNumber(value);
            applyField(in, k, value);
        }
    }
}

RunInput readRunInput(const Json& cable) {
    RunInput in;
    applyRecord(in, cable);
    return in;
}

// With complete false only length and issues mean anything; the other numbers are still 0. Issues
// do not clear complete, they accompany a finished calculation.
struct RunResult {
    bool complete = false;
    double length = 0.0, resistance = 0.0, drop = 0.0, dropPercent = 0.0, loss = 0.0;
    bool hasShortCircuit = false;
    double shortCircuit = 0.0;
    std::vector<const char*> issues;
};

RunResult runCable(const RunInput& in, double routeMetres, bool useRoute) {
    RunResult out;
    // The allowance is a percentage on top: 40 m with 5 gives 42 m. It also applies to a length
    // taken from the route.
    out.length = (useRoute ? routeMetres : in.length) * (1.0 + in.allowance / 100.0);
    // Written as a negation so that NaN, which fails every comparison, also counts as incomplete.
    if (!(out.length > 0.0 && in.current > 0.0 && in.voltage > 0.0)) {
        out.issues.push_back(kIncompleteText);
        return out;
    }
    out.complete = true;
    // The given R20 wins; otherwise resistivity over section stands in, so copper of 2.5 mm² gives
    // 17.5 / 2.5 = 7 ohm per km. Any material other than "cu" is calculated as aluminium.
    const double perKm = in.r20 > 0.0 ? in.r20 : (in.copper ? 17.5 : 28.2) / in.section;
    const double alpha = in.copper ? 0.00393 : 0.00403;
    // Corrects from 20 °C to the conductor temperature: 7 ohm per km at 70 °C over 42 m gives 7 ×
    // 1.1965 × 0.042 = 0.352 ohm.
    out.resistance = perKm * (1.0 + alpha * (in.temperature - 20.0)) * out.length / 1000.0;

    const double cosPhi = in.dc ? 1.0 : in.cosPhi;
    // Three-phase uses the root of 3 with the voltage between lines; the other circuits count the
    // way out and back, hence 2.
    const double factor = in.ac3 ? std::sqrt(3.0) : 2.0;
    // max keeps the root real when cosPhi is above 1. Direct current and unknown circuits get no
    // reactive part.
    const double reactive = (in.ac3 || in.ac1) ? in.reactance * out.length / 1000.0 *
                                                     std::sqrt(std::max(0.0, 1.0 - cosPhi * cosPhi)) * in.reactiveSign
                                               : 0.0;
    // A negative reactiveSign can make the drop negative, so the percentage uses its absolute
    // value while dropV keeps the sign. For direct current of 16 A over 0.352 ohm it is 2 × 16 ×
    // 0.352 = 11.3 V, or 2.8 % of 400 V.
    out.drop = factor * in.current * (out.resistance * cosPhi + reactive);
    out.dropPercent = std::abs(out.drop) / in.voltage * 100.0;
    out.loss = (in.ac3 ? 3.0 : 2.0) * in.current * in.current * out.resistance;

    if (out.dropPercent > in.dropLimit) out.issues.push_back("Gewählte Spannungsänderungsgrenze überschritten.");
    if (in.iz > 0.0 && in.in > 0.0) {
        // With Ib 16, In 20 and Iz 18 the second part fails, as 20 exceeds 18. Equal values pass.
        if (in.current > in.in || in.in > in.iz) out.issues.push_back("Bedingung Ib ≤ In ≤ Iz nicht erfüllt.");
    } else {
        if (!(in.iz > 0.0)) out.issues.push_back("Korrigierte Strombelastbarkeit Iz fehlt.");
        if (!(in.in > 0.0)) out.issues.push_back("Schutzbemessungsstrom In fehlt.");
    }
    if (in.i2 > 0.0) {
        // Iz of 20 A allows I2 up to 29 A. Without Iz nothing is reported here, since its absence
        // is already an issue above.
        if (in.iz > 0.0 && in.i2 > 1.45 * in.iz) out.issues.push_back("Bedingung I2 ≤ 1,45 × Iz nicht erfüllt.");
    } else {
        out.issues.push_back("Auslösestrom I2 des Schutzorgans fehlt.");
    }
    if (in.faultKa > 0.0 && in.tripSeconds > 0.0 && in.k > 0.0) {
        out.hasShortCircuit = true;
        // The smallest section in mm² that withstands the fault: 1 kA for 0.1 s with k 115 needs
        // 1000 × 0.316 / 115 = 2.75, so 2.5 mm² is too small.
        out.shortCircuit = in.faultKa * 1000.0 * std::sqrt(in.tripSeconds) / in.k;
        if (in.section < out.shortCircuit) {
            out.issues.push_back("Adiabatischer Mindestquerschnitt überschreitet die Auswahl.");
        }
    } else {
        out.issues.push_back("Kurzschlussstrom, Abschaltzeit und Werkstoff-/Isolationsfaktor k fehlen.");
    }
    if (!(in.installationFilled && in.sourceFilled)) out.issues.push_back("Verlegebedingungen und Datenquelle fehlen.");
    if (!(in.r20 > 0.0)) out.issues.push_back("Leiterwiderstand theoretisch angenähert; Herstellerwert R20 ergänzen.");
    return out;
}

// Appended entry by entry into room reserved for the segment's extra
// keys: brace lists would copy every value once more, and the map's own
// insert searches every key already there.
Json resultJson(const RunResult& run, std::size_t extraKeys = 0) {
    Json result = Json::object();
    JsonEntries& entries = objectEntries(result);
    // Eight is the number of keys a complete result has here. emplace_back does not look for
    // duplicates, so no key may be appended twice, by the caller either.
    entries.reserve(8 + extraKeys);
    entries.emplace_back("complete", run.complete);
    entries.emplace_back("length", run.length);
    if (run.complete) {
        entries.emplace_back("resistanceOhm", run.resistance);
        entries.emplace_back("dropV", run.drop);
        entries.emplace_back("dropPercent", run.dropPercent);
        entries.emplace_back("lossW", run.loss);
        entries.emplace_back("shortCircuitSection", run.hasShortCircuit ? Json(run.shortCircuit) : Json());
    }
    Json issues = Json::array();
    issues.get_ref<Json::array_t&>().reserve(run.issues.size());
    for (const char* issue : run.issues) issues.push_back(issue);
    entries.emplace_back("issues", std::move(issues));
    return result;
}

Json evaluateSingleRun(const Json& cable) {
    const Json& route = jsonAt(cable, "route");
    // Two or more points override the length field; a single point spans no distance, so the field
    // counts then.
    const bool useRoute = route.is_array() && route.size() >= 2;
    return resultJson(runCable(readRunInput(cable), useRoute ? routeLength(route) : 0.0, useRoute));
}

// Without current or voltage a segment cannot be evaluated: that refuses
// the run, or gives null where the caller keeps such a cable open.
Json evaluateSegmentedRun(const Json& cable, bool openWhenIncomplete) {
    // Must come first: the loop divides by parallel, which the check holds to 1 through 20, and
    // starts from a list known to be non-empty, so weakest never stays infinite.
    validateCableSegments(cable);
    double length = 0.0;
    double resistance = 0.0;
    double reactance = 0.0;
    double drop = 0.0;
    double loss = 0.0;
    double weakest = std::numeric_limits<double>::infinity();
    const Json& segments = jsonAt(cable, "segments");
    Json sections = Json::array();
    sections.get_ref<Json::array_t&>().reserve(segments.size());
    Json issues = Json::array();

    const RunInput cableInput = readRunInput(cable);
    // Taken from the cable, so a current, in, i2 or faultKa written in a segment has no effect on
    // its run.
    const double current = cableInput.current;
    const double in = cableInput.in;
    const double i2 = cableInput.i2;
    const double faultKa = cableInput.faultKa;
    for (std::size_t index = 0; index < segments.size(); ++index) {
        const Json& segment = segments[index];
        // The cable overlaid by the segment, carrying one conductor's share; no route.
        RunInput input = cableInput;
        SegmentExtras extras;
        applySegment(input, extras, segment);
        const double p = extras.parallel;
        // The load rating of one conductor: 80 A with factors 0.9, 0.8 and 1 gives 57.6 A, and two
        // in parallel report 115.2 A as correctedIz.
        const double iz1 = extras.izBase * extras.temperatureFactor * extras.groupFactor * extras.installationFactor;
        input.iz = iz1;
        // Currents are divided evenly among the conductors: 100 A over two means 50 A each. This
        // has to follow applySegment, which could otherwise overwrite the shares.
        input.current = current / p;
        input.in = in / p;
        input.i2 = i2 / p;
        input.faultKa = faultKa / p;

        const RunResult run = runCable(input, 0.0, false);
        // One incomplete segment leaves the whole cable open, because totals without it would be
        // too small.
        if (!run.complete && openWhenIncomplete) return Json();
        requireCondition(run.complete, kSegmentIncomplete);
        Json result = resultJson(run, 3);
        JsonEntries& entries = objectEntries(result);
        entries.emplace_back("parallel", *extras.parallelValue);
        entries.emplace_back("correctedIz", iz1 * p);
        entries.emplace_back("section", *extras.section);
        const std::string prefix = "Abschnitt " + std::to_string(index + 1) + ": ";
        for (const char* issue : run.issues) issues.push_back(prefix + issue);

        length += run.length;
        // Parallel conductors divide the resistance by p. The drop needs no division, as it was
        // already formed with the current of one conductor, and the loss of one conductor occurs p
        // times.
        resistance += run.resistance / p;
        reactance += extras.reactance * run.length / 1000.0 / p;
        drop += run.drop;
        loss += run.loss * p;
        weakest = std::min(weakest, iz1 * p);
        sections.push_back(std::move(result));
    }

    // Signed drops are summed before the absolute value, so opposite signs offset each other. Two
    // segments of 2 % each pass a limit of 3 % alone but fail it here with 4 %.
    const double dropPercent = std::abs(drop) / cableInput.voltage * 100.0;
    if (dropPercent > cableInput.dropLimit) {
        issues.push_back("Spannungsänderung über alle Abschnitte überschreitet die gewählte Grenze.");
    }
    // No single short-circuit section holds for the whole cable; each entry in sections carries
    // its own.
    return Json{{"complete", true},
                {"length", length},
                {"resistanceOhm", resistance},
                {"reactanceOhm", reactance},
                {"dropV", drop},
                {"dropPercent", dropPercent},
                {"lossW", loss},
                {"shortCircuitSection", nullptr},
                {"weakestIz", weakest},
                {"sections", std::move(sections)},
                {"issues", std::move(issues)},
                {"assumption", kParallelAssumption}};
}

bool hasCableSegments(const Json& cable) {
    // Anything but null or an empty list counts, so a malformed value such as an object reaches
    // the validation and is refused instead of being ignored.
    const Json& segments = jsonAt(cable, "segments");
    return !segments.is_null() && !(segments.is_array() && segments.empty());
}

}  // namespace

Json evaluateCableRun(const Json& cable) {
    return hasCableSegments(cable) ? evaluateSegmentedRun(cable, false) : evaluateSingleRun(cable);
}

Json evaluateCableRunOrOpen(const Json& cable) {
    return hasCableSegments(cable) ? evaluateSegmentedRun(cable, true) : evaluateSingleRun(cable);
}

}  // namespace vantero
