#pragma once
// What the "Verschaltung" page says of a ground park: its inverter groups
// with the strings given to them, whether the stored assignment of the
// strings to the exact devices still matches its inputs, and a trial run
// of that assignment that names the limit it met.
#include <optional>
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kParkStringsNotAssigned = "Parkstrings noch nicht den genauen Geräten zugeordnet.";
inline constexpr const char* kParkStringsStale =
    "Parkgeräte, Kennlinien oder Flächenzuordnung geändert. Parkstrings neu zuordnen.";

// One line per group of groundPark.blocks: "WRG1 · 4 × 225,00 kW · 68 Strings
// · 2.040 Module".
std::vector<std::string> parkGroupLines(const Json& project);

// The stored assignment: "4 Wechselrichter · 68 Strings · 900,00 kW AC
// zugeordnet.", kParkStringsStale, or kParkStringsNotAssigned.
std::string parkAssignmentLine(const Json& project);
// True when electrical holds a park assignment that matches its inputs.
bool isParkAssignmentCurrent(const Json& project);

struct ParkStringCheck {
    bool fits = false;
    // The outcome: what the assignment would give, or its refusal.
    std::string sentence;
    // For a refusal of the search: "Erreichte Grenze: …" with the figures.
    std::optional<std::string> limit;
};

// Runs the park validation and the assignment of the strings with the
// stored park module, devices and options of the project, changing nothing.
// Never throws.
ParkStringCheck checkParkStrings(const Json& project);

// The limit behind a refusal of assignParkStrings, with its figures; none
// for refusals that already name what is missing. Never throws.
std::optional<std::string> parkStringLimit(const Json& project, const Json& module, const Json& equipment,
                                           const Json& options, const std::string& refusal);

// Changes whenever an input of checkParkStrings changes.
std::string parkStringCheckKey(const Json& project);

}  // namespace vantero
