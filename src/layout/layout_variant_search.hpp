#pragma once
// The layout variant search: candidate planners of one flat roof, one
// ground area with tables or the whole planner, each adopted into a copy
// of the project, string-checked, priced and calculated for the main
// scenario, and one recommended variant per goal.
#include "document/json.hpp"
#include "engine/energy/planning_progress.hpp"
#include "engine/energy/study_cancel.hpp"

namespace vantero {

inline constexpr const char* kLayoutSearchBindings =
    "Für Tracker, Agri-PV oder zugeordnete Parkstrings eine eigene Projektvariante anlegen und Belegung, "
    "Nutzungsvorgaben und Zuordnung dort prüfen. Die automatische Tischsuche gilt für feste Tische ohne diese "
    "Bindungen.";
inline constexpr const char* kTableVariantsNeedGround = "Tischvarianten benötigen ein Freiflächenprojekt.";
inline constexpr const char* kLayoutSearchPrices =
    "Anlagenpreise unvollständig oder noch nicht bestätigt. Unter Anlage & Verbrauch die vollständigen Preise "
    "einschließlich Speicher, Montage, Elektroarbeiten und Nebenkosten erfassen und bestätigen. Bis dahin werden "
    "nur Energieergebnisse angezeigt.";
inline constexpr const char* kLayoutSearchNoAcPower = "Zuerst die tatsächliche AC-Leistung des Wechselrichters eintragen.";
inline constexpr const char* kNoFittingTableVariant = "Mit diesen Winkeln und Abständen passt keine Variante auf die Fläche.";

// input: {project, data, planner, module, inverter, catalog, inverterUnits,
// withCosts, fixedCost, moduleCost, flatRoof, groundTables, tableCosts}.
// Returns {tested, hasCosts, flatRoof, groundTables, baseline,
// electricalChecked, choices}. progress gets {tested, stage} before and
// after every variant; checkCancelled runs between the variants. A later
// candidate whose plant the adoption or the plant rules refuse is left out;
// any other refusal ends the search with a FormatError.
Json searchTableLayoutVariants(const Json& input, const PlanningProgress& progress,
                               const CancelCheck& checkCancelled = {});

}  // namespace vantero
