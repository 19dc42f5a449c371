#include "catalog/ui/sapm_profile_dialog.hpp"

#include "document/pending.hpp"

namespace vantero {

namespace {

// The import and template dialog of the device data comes with its own work.
class ProgramSapmProfileDialog final : public SapmProfileDialog {
public:
    void open(QWidget*, Answer) override { VANTERO_PENDING("SapmProfileDialog"); }
};

SapmProfileDialog* installed = nullptr;

}  // namespace

SapmProfileDialog& sapmProfileDialog() {
    static ProgramSapmProfileDialog program;
    return installed != nullptr ? *installed : program;
}

void setSapmProfileDialog(SapmProfileDialog* dialog) { installed = dialog; }

}  // namespace vantero
