#include "engine/energy/module_response.hpp"

namespace vantero {

const Json& effectiveModuleResponse(const Json& system, const Json& surface) {
    const Json& own = jsonAt(surface, "pvResponse");
    if (!own.is_null()) return own;
    return jsonAt(system, "pvResponse");
}

}  // namespace vantero
