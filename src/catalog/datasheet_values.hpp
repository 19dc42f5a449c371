#pragma once
// The data-sheet editor's rules without a toolkit: the value keys with their
// German labels (units stand in the labels), the write that withdraws the
// confirmation, the tracker list changes and the width rule of the number
// fields. Ranges are not checked here; the article validator does that when
// the product dialog saves.
#include <cstddef>
#include <span>

#include "document/json.hpp"

namespace vantero {

struct DatasheetField {
    const char* key;
    const char* label;
};

// In display order.
std::span<const DatasheetField> moduleDatasheetFields();
std::span<const DatasheetField> inverterDatasheetFields();
std::span<const DatasheetField> trackerDatasheetFields();
std::span<const DatasheetField> backupDatasheetFields();

inline constexpr std::size_t kMaxDatasheetTrackers = 16;

// Sets key of record, which is block itself, its `backup` or one of its
// trackers, and withdraws the block's confirmation (and the backup's, when
// record is the backup). Every control except the two confirmation boxes
// and the tracker buttons writes through this.
void updateDatasheetValue(Json& block, Json& record, const char* key, Json value);

// "Elektrische Werte am Datenblatt geprüft": the block's flag only.
void setDatasheetReviewed(Json& block, bool reviewed);
// "Inselbetriebsdaten separat am Herstellerbeleg geprüft": the backup's
// flag, and the block's confirmation withdrawn.
void setBackupReviewed(Json& block, bool reviewed);

// "MPP-Tracker hinzufügen" (nothing at 16 trackers or more) and "Tracker
// entfernen" (nothing for the last one); both withdraw the confirmation.
void addDatasheetTracker(Json& block);
void removeDatasheetTracker(Json& block, std::size_t index);

// Width in px of one number field for the width available: two per row
// (12 px apart) above 600 px, else one.
int datasheetFieldWidth(int availableWidth);

}  // namespace vantero
