#pragma once
// The twelve numbered workspace sections: labels, navigation groups and
// which step buttons each section shows.
#include <QString>
#include <QStringList>

#include "document/json.hpp"

namespace vantero {

inline constexpr int kSectionCount = 12;
// Wide layout (navigation column) above this width, chips row otherwise.
inline constexpr int kWideLayoutMinWidth = 951;
inline constexpr int kCompanyNameMinWidth = 1151;
inline constexpr int kNewProjectLabelMinWidth = 550;

// In index order; section 1 reads "Flächenplaner" for a ground project.
QStringList workspaceSectionLabels(const Json& project);
// "Planung" before 0, "Auswertung" before 5, "Übergabe" before 7; empty otherwise.
QString workspaceSectionGroupBefore(int index);
// Name of the icon the navigation draws for a section.
QString workspaceSectionIconName(int index);

bool showsPreviousStep(int index);
// Sections 0, 3, 7 and 8.
bool showsNextStep(int index);
// Section 5: "Planung prüfen" leads to 7.
bool showsReviewStep(int index);
// Sections 3 to 6.
bool showsCalculate(int index);

}  // namespace vantero
