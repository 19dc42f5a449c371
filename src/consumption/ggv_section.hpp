#pragma once
// The shared building supply ggv of a multi-family building: the section,
// its units and its validation.
#include <cstddef>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

// The five checklist keys in their fixed order, with their labels.
struct GgvCheck {
    const char* key;
    const char* label;
};
inline constexpr GgvCheck kGgvChecks[] = {
    {"sameBuilding", "Nutzung im selben Gebäude / Nebenanlage ohne öffentliches Netz"},
    {"meters", "Viertelstündliche Messung und Messkonzept abgestimmt"},
    {"contracts", "Gebäudestromnutzungsverträge / WEG-Beschluss vorgesehen"},
    {"allocation", "Aufteilungsschlüssel und Marktkommunikation geklärt"},
    {"residualSupply", "Freie Wahl des Reststromlieferanten sichergestellt"},
};

// The official online text of § 42b EnWG, named as the legal basis.
inline constexpr const char* kGgvLegalBasisUrl = "https://www.gesetze-im-internet.de/enwg_2005/__42b.html";

// A new, enabled section in building mode; reads only consumption.annualKwh.
Json defaultGgvSection(const Json& project);

// The units all consumers work on. In units mode the stored list (a copy);
// in building mode unitCount synthetic units "unit-<n>" sharing the
// building's consumption evenly.
Json listGgvUnits(const Json& section, const Json& project);
// The same without copying: in units mode a reference to the stored list,
// in building mode the synthetic list written into storage.
const Json& listGgvUnits(const Json& section, const Json& project, Json& storage);

// Throws a FormatError with the first broken rule; a disabled section is
// not inspected beyond its enabled flag.
void validateGgvSection(const Json& section, bool strict = false);
// The lenient check after an edit of at most one unit (its id unchanged)
// in a section whose other units passed it before: the same refusal as
// validateGgvSection(section, false) without walking the unchanged units'
// measured series. changedUnit past the end: no unit changed.
void validateGgvSectionAfterEdit(const Json& section, std::size_t changedUnit);

}  // namespace vantero
