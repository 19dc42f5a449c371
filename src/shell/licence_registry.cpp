/*
 * Keeps a list of package names, each with a function that reads its licence text, and shows them
 * in a dialog. Registration stores the functions without opening a file; selecting a row runs the
 * function of that row. The dialog's rows match the list by index, so the order of registration is
 * also the order shown.
 */
#include "shell/licence_registry.hpp"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>

#include "shell/dialog_keys.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

// Built on first use, so it is ready whichever code asks for it first, and it lives until the
// program ends.
std::vector<LicenceEntry>& registry() {
    static std::vector<LicenceEntry> entries;
    return entries;
}

// The first of the candidate files that exists under assets/licenses/.
QString readLicenceAsset(const QStringList& names) {
    const QString folder = QString::fromStdString(assetsDirectory()) + QStringLiteral("/licenses/");
    for (const QString& name : names) {
        QFile file(folder + name);
        // A file that exists but cannot be opened is passed over like a missing one.
        if (file.open(QIODevice::ReadOnly)) return QString::fromUtf8(file.readAll());
    }
    // Names the first candidate alone, even when several were tried; names must therefore hold at
    // least one entry.
    throw std::runtime_error("Lizenztext fehlt: " + names.front().toStdString());
}

}  // namespace

void registerLicenceTexts() {
    // A second call would otherwise list each package twice.
    if (!registry().empty()) return;
    // The font licences come from the system packages under their own names.
    registry().push_back({QStringLiteral("Noto Sans"), []() {
                              return readLicenceAsset({QStringLiteral("NotoSans-OFL.txt"),
                                                       QStringLiteral("NotoSans-LICENSE.txt")});
                          }});
    registry().push_back({QStringLiteral("Roboto"), []() {
                              return readLicenceAsset({QStringLiteral("Roboto-OFL.txt"),
                                                       QStringLiteral("Roboto-LICENSE.txt")});
                          }});
    // The icons' Debian copyright names LGPL-3+; its full text comes along.
    registry().push_back({QStringLiteral("Breeze Icons"), []() {
                              // Both files are needed: if either is missing, the exception
                              // replaces the whole text of this entry.
                              return readLicenceAsset({QStringLiteral("Breeze-Icons-LICENSE.txt")}) +
                                     QStringLiteral("\n\n") + readLicenceAsset({QStringLiteral("LGPL-3.txt")});
                          }});
    registry().push_back(
        {QStringLiteral("demandlib"), []() { return readLicenceAsset({QStringLiteral("demandlib.txt")}); }});
    registry().push_back({QStringLiteral("Vantero · Datengrundlagen"),
                          []() { return readLicenceAsset({QStringLiteral("DATENQUELLEN.txt")}); }});
}

const std::vector<LicenceEntry>& registeredLicences() { return registry(); }

void showLicencePage(QWidget* parent) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("licencePage"));
    // The dialog is shown without waiting, so nobody is left to delete it but itself on closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Softwarelizenzen"));
    dialog->resize(820, 560);
    auto* layout = new QVBoxLayout(dialog);
    auto* splitter = new QSplitter(dialog);
    auto* list = new QListWidget(splitter);
    auto* text = new QPlainTextEdit(splitter);
    text->setReadOnly(true);
    splitter->setStretchFactor(1, 1);
    for (const auto& entry : registeredLicences()) list->addItem(entry.package);
    QObject::connect(list, &QListWidget::currentRowChanged, text, [text](int row) {
        const auto& entries = registeredLicences();
        // The list reports row -1 when nothing is selected.
        if (row < 0 || row >= static_cast<int>(entries.size())) return;
        // Exceptions must not travel through Qt's signal delivery, so a missing file ends up as a
        // message in the text field and the other rows stay usable.
        try {
            text->setPlainText(entries[static_cast<std::size_t>(row)].text());
        } catch (const std::exception& e) {
            text->setPlainText(QString::fromUtf8(e.what()));
        }
    });
    layout->addWidget(splitter, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    setWithoutAcceptingButton(*dialog);
    // The Close button has the reject role, so its click arrives here as rejected.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    layout->addWidget(buttons);
    // Has to follow the connection above, because it is this change of row that loads the first
    // text.
    if (list->count() > 0) list->setCurrentRow(0);
    dialog->show();
}

}  // namespace vantero
