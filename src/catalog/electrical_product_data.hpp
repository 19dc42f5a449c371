#pragma once
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

// The data-sheet values of a module or inverter (`electrical`). With
// requireReviewed, or once the block says it is reviewed, every value must be
// present, sourced and dated (strict mode).
void validateElectricalProductData(const Json& electrical, const std::string& category,
                                   bool requireReviewed = false);

// The island-operation record of an inverter (`electrical.backup`).
void validateBackupPowerData(const Json& backup);

// The range rule the validator applies to one data-sheet value, for the
// field that edits it: record is "module" or "inverter" (the block's own
// values), "tracker" or "backup". The refusal sentence as the validator
// words it, naming the value by its key; empty when the value is taken. An
// empty value is taken unless required (a confirmed block wants them all;
// that is judged on saving).
std::string datasheetValueRefusal(std::string_view record, std::string_view key, const Json& value,
                                  bool required = false);

// A rule between two values that the validator says at the later of the
// two fields as shown (the MPP maximum against the minimum and against the
// maximum DC voltage, Vmp against Voc, …): its sentence when key is that
// field and values (the record of record, as above) break it; block is the
// whole `electrical` the tracker's rule reads. Empty otherwise.
std::string datasheetPairRefusal(std::string_view record, std::string_view key, const Json& values,
                                 const Json& block);

}  // namespace vantero
