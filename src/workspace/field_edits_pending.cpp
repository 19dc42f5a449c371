/*
 * Definitions that ignore their arguments and only pass their own name to VANTERO_PENDING.
 */
#include "document/pending.hpp"
#include "workspace/field_edits.hpp"

namespace vantero {

void applyProjectFieldEdit(Json&, std::string_view, Json, const FieldEditContext&) {
    VANTERO_PENDING("applyProjectFieldEdit");
}

bool matchesFingerprint(const Json&, const Json&) { VANTERO_PENDING("matchesFingerprint"); }

}  // namespace vantero
