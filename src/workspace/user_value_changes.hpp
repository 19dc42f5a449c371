#pragma once
// The values a user typed, chose or switched on that an edit changed
// outside what it is about, named by their labels with the old and the new
// value where they are short ("Speicherpreis 7.200 € → 0 €", "Batteriespeicher
// ausgeschaltet"). The edit watch compares the document before and after
// each user action with these; confirmations and stamps are held by
// held_confirmations.hpp.
#include <string>
#include <vector>

#include "document/json.hpp"
#include "forms/form_field_definitions.hpp"
#include "workspace/edit_targets.hpp"

namespace vantero {

struct UserValueChange {
    std::string path;
    // "Speicherpreis 7.200 € → 0 €", "Batteriespeicher ausgeschaltet".
    std::string text;
};

// The values watched: the form fields of the definitions, then the few own
// values of other pages (the plan's metering reference, the building
// check, the planner's spacing, the quarter-hour balance), each once.
std::vector<FormFieldDefinition> watchedUserValues(const std::vector<FormFieldDefinition>& definitions);

// The watched values that differ between before and after and lie outside
// targets (a target holds the paths below it), in the order watched. A
// value missing on one side counts as null; an integer and an equal real
// are the same value. referenceData gives the choice labels.
std::vector<UserValueChange> changedUserValues(const Json& before, const Json& after,
                                               const std::vector<std::string>& targets,
                                               const std::vector<FormFieldDefinition>& watched,
                                               const Json& referenceData);

// "Ebenfalls geändert: A, B und C."; empty for none.
std::string userValueChangesSentence(const std::vector<UserValueChange>& changes);

}  // namespace vantero
