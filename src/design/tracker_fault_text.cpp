/*
 * Words the reasons why a tracker takes no string, from bounds the caller has already worked out.
 * One function handles plain modules and another an optimizer design; both look first at the
 * number of parallel strings and then at the length range, and may report both. Their results,
 * collected in tracker order, go to trackerFaultLines, which merges equal texts. The current
 * limits are compared again here only to name the one that failed.
 */
#include "design/tracker_fault_text.hpp"

#include <algorithm>
#include <utility>

#include "document/german_number.hpp"

namespace vantero {

namespace {

double value(const Json& block, const char* key) { return readNumber(jsonAt(block, key)); }

std::string amps(double a) { return formatGermanNumberUpTo(a, 2) + " A"; }
std::string volts(double v) { return formatGermanNumberUpTo(v, 2) + " V"; }
// The singular is used for exactly one; zero reads "0 Module".
std::string modules(double n) { return formatGermanNumberUpTo(n, 0) + (n == 1.0 ? " Modul" : " Module"); }
// A data-sheet field as the product editor names it, without its unit.
std::string field(const char* label) { return std::string("„") + label + "“ "; }

// The last label is the fallback for every other key, which fits maxIsc. A further key in
// exceededCurrentLimit needs its own case here, or it would be shown under that label.
const char* currentLimitLabel(const std::string& key) {
    if (key == "inputI") return "Max. Betriebsstrom je Anschluss";
    if (key == "inputIsc") return "Max. Kurzschlussstrom je Anschluss";
    if (key == "maxI") return "Max. Betriebsstrom gesamt";
    return "Max. Kurzschlussstrom gesamt";
}

// The first current limit of the tracker that the string exceeds, in the
// order the range check reads them; null when all hold.
const char* exceededCurrentLimit(const Json& tracker, double operating, double shortCircuit) {
    // The comparisons are strict, so a 12 A string on a 12 A input passes. The limits per input
    // come before the totals, and only the first one exceeded is named.
    if (operating > value(tracker, "inputI")) return "inputI";
    if (shortCircuit > value(tracker, "inputIsc")) return "inputIsc";
    if (operating > value(tracker, "maxI")) return "maxI";
    if (shortCircuit > value(tracker, "maxIsc")) return "maxIsc";
    return nullptr;
}

std::string overLimit(const std::string& what, const Json& tracker, const char* limit) {
    return what + " über " + field(currentLimitLabel(limit)) + amps(value(tracker, limit));
}

// Used when no current limit is exceeded although no parallel string fits, which leaves the number
// of inputs as the figure to show.
std::string inputsText(const Json& tracker) {
    return field("Anzahl Stringanschlüsse") + formatGermanNumberUpTo(value(tracker, "inputs"), 0);
}

// Separates two faults of one tracker with a semicolon and puts nothing before the first.
void append(std::string& text, const std::string& part) { text += (text.empty() ? "" : "; ") + part; }

}  // namespace

std::string moduleTrackerFault(const Json& tracker, const Json& inverter, const ModuleTemperatures& t,
                               const Json& options, const TrackerBounds& b) {
    std::string text;
    if (b.parallel <= 0) {
        const std::string current = "Stringstrom " + amps(t.iscHot) + " (Isc bei " +
                                    formatGermanNumberUpTo(value(options, "maxCellTemp"), 1) + " °C × " +
                                    formatGermanNumberUpTo(value(options, "currentFactor"), 3) + ")";
        // The hot short-circuit current stands for both arguments, so it is also held against the
        // operating limits. With 14 A, inputI 15, inputIsc 18 and maxI 13, the text names maxI.
        const char* limit = exceededCurrentLimit(tracker, t.iscHot, t.iscHot);
        append(text, limit ? overLimit(current, tracker, limit) : inputsText(tracker));
    }
    if (b.max < b.min) {
        std::string length = "höchstens " + modules(b.max) + " (";
        // The smaller maximum is the one that binds, and a tie goes to the DC limit: 18 by DC
        // against 20 by MPP blames the DC side, whose label depends on whether module or inverter
        // sets it.
        if (b.maxByDc <= b.maxByMpp) {
            length += "Leerlaufspannung kalt " + volts(t.vocCold) + " je Modul, " +
                      (b.dcLimitIsModule ? field("Max. Systemspannung") + "des Moduls "
                                         : field("Max. DC-Spannung am Standort")) +
                      volts(b.dcLimitV);
        } else {
            length += "MPP-Spannung kalt " + volts(t.vmpCold) + " je Modul, " + field("MPP-Obergrenze") +
                      volts(value(tracker, "maxV"));
        }
        length += "), mindestens " + modules(b.min);
        // A minimum of one module needs no reason.
        if (b.minByMpp > 1 && b.minByMpp >= b.minByStart) {
            length += " (MPP-Spannung heiß " + volts(t.vmpHot) + " je Modul, " + field("MPP-Untergrenze") +
                      volts(value(tracker, "minV")) + ")";
        } else if (b.minByStart > 1) {
            // Reached when the start voltage demands more modules than the MPP minimum. With 3 by
            // MPP and 5 by start voltage this reason is given, whereas 5 and 5 stays with the MPP
            // minimum above.
            length += " (Leerlaufspannung heiß " + volts(t.vocHot) + " je Modul, " + field("Startspannung") +
                      volts(value(inverter, "startVoltage")) + ")";
        }
        append(text, length);
    }
    return text;
}

std::string optimizerTrackerFault(const Json& tracker, const Json& design, double min, double max, double parallel) {
    std::string text;
    if (parallel <= 0) {
        const double fixedV = value(design, "fixedVoltage");
        const double outputI = value(design, "outputMaxI");
        const double stringIsc = value(design, "stringIsc");
        // Both ends of the MPP range are allowed. The voltage is tested before the currents, so a
        // design failing on both reports only the voltage.
        if (fixedV < value(tracker, "minV") || fixedV > value(tracker, "maxV")) {
            append(text, "Festspannung der Optimierer " + volts(fixedV) + " außerhalb des MPP-Bereichs " +
                             formatGermanNumberUpTo(value(tracker, "minV"), 2) + " bis " + volts(value(tracker, "maxV")));
        } else if (const char* limit = exceededCurrentLimit(tracker, outputI, stringIsc)) {
            // Copied into a std::string so that == compares the characters and not the pointers.
            // The key then tells which current was over: inputI and maxI were checked against the
            // output current, the other two against the short-circuit current.
            const std::string key = limit;
            const bool operating = key == "inputI" || key == "maxI";
            append(text, overLimit(operating ? "Ausgangsstrom der Optimierer " + amps(outputI)
                                             : "String-Kurzschlussstrom " + amps(stringIsc),
                                   tracker, limit));
        } else {
            append(text, inputsText(tracker));
        }
    }
    if (max < min) {
        // Both bounds come from the optimizer design, so no single data-sheet limit is named.
        append(text, "höchstens " + modules(max) + ", mindestens " + modules(min) + " nach der Optimiererauslegung");
    }
    return text;
}

// The position in the list is the tracker number, so the caller must keep empty entries for
// trackers without a fault. Faults {A, empty, A, B} give "MPP-Tracker 1, 3: A." and "MPP-Tracker
// 4: B.", in order of first appearance.
std::string trackerFaultLines(const std::vector<std::string>& faults) {
    std::vector<std::pair<std::string, std::string>> lines;  // fault, its tracker numbers
    for (std::size_t i = 0; i < faults.size(); ++i) {
        if (faults[i].empty()) continue;
        // Faults merge only when their whole texts match, figures included, so trackers with
        // different limits keep separate lines.
        auto same = std::find_if(lines.begin(), lines.end(), [&](const auto& line) { return line.first == faults[i]; });
        if (same == lines.end()) {
            lines.emplace_back(faults[i], std::to_string(i + 1));
        } else {
            same->second += ", " + std::to_string(i + 1);
        }
    }
    std::string text;
    for (const auto& [fault, trackers] : lines) text += "\nMPP-Tracker " + trackers + ": " + fault + ".";
    return text;
}

}  // namespace vantero
