#include "parks/ui/ground_site_evidence_section.hpp"

namespace vantero {

GroundSiteEvidenceSection::GroundSiteEvidenceSection(FormHost& host, QWidget* parent)
    : PendingFormCard(host, QStringLiteral("Freiflächen-Nachweise"), parent) {}

}  // namespace vantero
