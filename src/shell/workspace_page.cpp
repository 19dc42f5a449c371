#include "shell/workspace_page.hpp"

#include <QVBoxLayout>

#include "shell/feedback.hpp"

namespace vantero {

void buildSectionCardPage(WorkspacePage* page, const QString& title) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildSectionCard(title, {}, page));
}

}  // namespace vantero
