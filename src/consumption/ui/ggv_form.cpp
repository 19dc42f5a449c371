#include "consumption/ui/ggv_form.hpp"

namespace vantero {

GgvForm::GgvForm(FormHost& host, const QString& identity, QWidget* parent)
    : PendingFormCard(host, QStringLiteral("Gemeinsame Gebäudeversorgung (GGV)"), parent), identity_(identity) {}

}  // namespace vantero
