#pragma once
// The tile of one surface's module and mounting parameters; it edits the
// surface record in place and reports every edit through onChanged.
#include <functional>

#include "document/json.hpp"
#include "shell/form_cards.hpp"

namespace vantero {

class SurfaceModuleParametersTile final : public FormCard {
    Q_OBJECT
public:
    SurfaceModuleParametersTile(Json& surface, const Json& pvResponse, std::function<void()> onChanged,
                                QWidget* parent = nullptr);
    // The form hands the tile its surface again after every change.
    void rebind(Json& surface, const Json& pvResponse);

private:
    Json* surface_;
    const Json* pvResponse_;
    std::function<void()> onChanged_;
};

}  // namespace vantero
