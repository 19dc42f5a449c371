#pragma once
// The concrete battery system of a project: the card state of "Speicher &
// Wechselrichter prüfen", the changed project of an adopted inverter-battery
// pair and the controller actions that store or remove it.
#include <string>

#include "document/json.hpp"

namespace vantero {

class WorkspaceController;

inline constexpr const char* kCombinationAdopted =
    "Geprüfte Kombination übernommen. Die Ertragsrechnung verwendet die kleinere Lade-/Entladegrenze als "
    "gemeinsame Leistungsgrenze.";

// The pair under test on the card; stored as it is chosen (designChoices
// battery), so that it survives leaving the page. It is no adoption: the
// plan reads batterySelection only.
struct BatterySelectionCardState {
    std::string inverterId;
    std::string batteryId;
    Json selection;  // the working batterySelection record
};

// The adopted design's inverter (else the stored selection's, else the
// offer's), the stored battery (else the offer's), and a copy of the stored
// selection or an empty record.
BatterySelectionCardState initialBatterySelectionState(const Json& project);
// The pair under test as the project holds it, else the initial state.
BatterySelectionCardState batteryCardState(const Json& project);
// The stored form of a card state.
Json batteryChoiceRecord(const BatterySelectionCardState& state);
// Stores the card state as the pair under test, unless the project shows
// it already; while the card shows the adopted pair (the same devices, no
// other under test) its texts and tick go to batterySelection instead. A
// refusal throws and stores nothing.
void storeBatteryCardState(WorkspaceController& controller, const BatterySelectionCardState& state);
// The units of the adopted design's selected proposal, 1 without one.
int adoptedInverterUnits(const Json& project);
// The pair as the card shows it: the compatibility result for the chosen
// ids, the adopted design's units and the working selection.
Json evaluateBatteryCard(const Json& project, const Json& catalog, const BatterySelectionCardState& state);

// Another device voids the confirmation and its rule stamp; the same one
// again keeps them.
void chooseBatteryCardDevice(BatterySelectionCardState& state, bool inverter, const std::string& id);
// A firmware or note text (inverterFirmware, batteryFirmware,
// verificationNote) that differs voids the confirmation; the stamp stays.
void setBatteryCardText(BatterySelectionCardState& state, const std::string& key, const std::string& text);
// The confirmation binds to the exact rule content.
void confirmBatteryConditions(BatterySelectionCardState& state, const Json& rule, bool confirmed);

// A copy of project with the pair adopted: storage enabled with the
// battery's usable capacity and the smaller of the rule's charge and
// discharge limits (the discharge value when equal), the selection with
// ids, rule stamp and units, and without an adopted design the plant's
// inverter power and phases from the inverter. Throws the evaluation's
// reason unless the pair is "compatible".
Json buildBatteryCombinationProject(const Json& project, const Json& catalog, const std::string& inverterId,
                                    const std::string& batteryId, const Json& selection, int units);

// Adopts the pair into the current project and stores it at once. Throws a
// FormatError, leaving the project as it was.
void applyInverterBatteryCombination(WorkspaceController& controller, const std::string& inverterId,
                                     const std::string& batteryId, const Json& selection);
// Takes batterySelection out of the current project; the storage values
// stay, and the card's pair stays under test, unconfirmed.
void removeBatterySelection(WorkspaceController& controller, const BatterySelectionCardState& state);

}  // namespace vantero
