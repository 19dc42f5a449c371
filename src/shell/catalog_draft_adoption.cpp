#include "shell/catalog_draft_adoption.hpp"

#include "document/pending.hpp"
#include "shell/workspace_model.hpp"

namespace vantero {

bool adoptCatalogDraftCosts(QWidget*, WorkspaceModel& model) {
    const Json& draft = jsonAt(model.project(), "catalogDraft");
    // Without a draft the project's own costs apply and there is nothing to ask.
    if (draft.is_null()) return true;
    VANTERO_PENDING("adoptCatalogDraftCosts");
}

}  // namespace vantero
