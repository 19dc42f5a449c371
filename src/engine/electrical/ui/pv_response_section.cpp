#include "engine/electrical/ui/pv_response_section.hpp"

namespace vantero {

PvResponseSection::PvResponseSection(FormHost& host, QWidget* parent)
    : PendingFormCard(host, QStringLiteral("Modulmodell"), parent) {}

}  // namespace vantero
