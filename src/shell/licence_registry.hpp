#pragma once
// The licence texts of the software the program uses, shown on the
// licence page. Registered at start-up; a text is read only when the page
// reaches it.
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace vantero {

struct LicenceEntry {
    QString package;
    std::function<QString()> text;  // throws when the asset cannot be read
};

// Adds "Noto Sans", "Roboto", "Breeze Icons", "demandlib" and "Vantero · Datengrundlagen"
// (each read from assets/licenses/ when needed). Calling it twice adds nothing.
void registerLicenceTexts();
const std::vector<LicenceEntry>& registeredLicences();

// The page of licence texts over parent.
void showLicencePage(QWidget* parent);

}  // namespace vantero
