#include "parks/ui/ground_park_infrastructure_card.hpp"

namespace vantero {

GroundParkInfrastructureCard::GroundParkInfrastructureCard(FormHost& host, QWidget* parent)
    : PendingFormCard(host, QStringLiteral("Elektrische Infrastruktur & Vermarktung"), parent) {}

}  // namespace vantero
