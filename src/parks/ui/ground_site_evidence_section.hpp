#pragma once
// Site evidence of a ground project: sources, boundaries, land use and grid references.
#include "shell/pending_form_card.hpp"

namespace vantero {

class GroundSiteEvidenceSection final : public PendingFormCard {
    Q_OBJECT
public:
    explicit GroundSiteEvidenceSection(FormHost& host, QWidget* parent = nullptr);
};

}  // namespace vantero
