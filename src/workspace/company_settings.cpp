#include "workspace/company_settings.hpp"

#include "workspace/company_profile.hpp"
#include "workspace/project_store.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

Json storeCompanyProfile(WorkspaceController& controller, const Json& profile) {
    Json valid = validateCompanyProfile(profile);
    // The setting first: when the write fails, the program keeps showing
    // and using the profile that is still stored.
    writeSetting(controller.store(), kReportInstallerSetting, writeJson(valid));
    controller.setCompanyProfile(valid);
    controller.notifyListeners();
    return valid;
}

}  // namespace vantero
