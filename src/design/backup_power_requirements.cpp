#include "design/backup_power_requirements.hpp"

namespace vantero {

Json defaultBackupPowerRequirements() {
    return Json::object({{"version", 1},
                         {"manufacturer", std::string()},
                         {"mode", "none"},
                         {"phases", 3},
                         {"loadKw", nullptr},
                         {"loadKva", nullptr},
                         {"phaseKva", nullptr},
                         {"peakKva", nullptr},
                         {"peakSeconds", nullptr},
                         {"peakPhaseKva", nullptr}});
}

Json readBackupPowerRequirements(const Json& project) {
    Json record = defaultBackupPowerRequirements();
    const Json& stored = jsonAt(project, "inverterRequirements");
    if (stored.is_object()) {
        assignEntries(record, stored);
    }
    return record;
}

}  // namespace vantero
