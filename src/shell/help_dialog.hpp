#pragma once
// "Information & Hilfe": eleven guide steps that each open their section,
// where the data lives, and the way to the licence texts.
#include <QString>
#include <vector>

namespace vantero {

class WorkspaceScreen;

struct GuideStep {
    QString title;
    int section;
    QString text;
};

const std::vector<GuideStep>& helpGuideSteps();
// "Vantero <generation> · <application version>".
QString helpDialogTitle();
// The text of the tile on data and offline use.
QString helpDataText(const QString& companyId, const QString& supportFolder);

// Shows the dialog over the screen; returns when it was closed.
void showHelpDialog(WorkspaceScreen& screen);

}  // namespace vantero
