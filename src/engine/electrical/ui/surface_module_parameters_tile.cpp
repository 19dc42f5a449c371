/*
 * Titles a form card after a surface and keeps pointers, not copies, to the caller's record and
 * response block, so both must stay alive until rebind() replaces them.
 */
#include "engine/electrical/ui/surface_module_parameters_tile.hpp"

namespace vantero {

namespace {

QString tileTitle(const Json& surface) {
    // A missing, non-text or empty name gives the bare "Modulparameter"; "Süd" gives
    // "Modulparameter · Süd".
    const Json& name = jsonAt(surface, "name");
    const QString text = name.is_string() ? QString::fromStdString(name.get<std::string>()) : QString();
    return text.isEmpty() ? QStringLiteral("Modulparameter") : QStringLiteral("Modulparameter · ") + text;
}

}  // namespace

SurfaceModuleParametersTile::SurfaceModuleParametersTile(Json& surface, const Json& pvResponse,
                                                         std::function<void()> onChanged, QWidget* parent)
    : FormCard(tileTitle(surface), parent), surface_(&surface), pvResponse_(&pvResponse),
      onChanged_(std::move(onChanged)) {}

void SurfaceModuleParametersTile::rebind(Json& surface, const Json& pvResponse) {
    surface_ = &surface;
    pvResponse_ = &pvResponse;
    setTitle(tileTitle(surface));
}

}  // namespace vantero
