#include "catalog/ui/product_editor.hpp"

#include "document/pending.hpp"

namespace vantero {

void openProductEditor(QWidget*, WorkspaceController&, const std::optional<Json>&) {
    VANTERO_PENDING("openProductEditor");
}

void importPanOndFile(QWidget*, WorkspaceController&) { VANTERO_PENDING("importPanOndFile"); }

}  // namespace vantero
