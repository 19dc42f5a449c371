// Only the answer for projects without a park is built here; the park's
// own rules come with the park infrastructure.
#include "parks/park_infrastructure.hpp"

#include "document/pending.hpp"
#include "engine/energy/ground_park.hpp"

namespace vantero {

std::vector<std::string> checkParkElectricalInfrastructure(const Json& project, bool) {
    if (!isGroundParkProject(project)) return {};
    VANTERO_PENDING("checkParkElectricalInfrastructure");
}

}  // namespace vantero
