/*
 * Lets the user confirm a measured load profile before it is taken over, and links the import to
 * the screen it was started from. The dialog summarises the parsed record and allows only the
 * source text to be changed; accepting it imports nothing by itself. The host class passes project
 * access on to the form host and opens the file choice and the dialog over the screen. An empty
 * optional tells the caller that the user cancelled.
 */
#include "consumption/ui/load_profile_import_dialog.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "consumption/measured_load_profile.hpp"
#include "document/figure_text.hpp"
#include "document/german_number.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/dialog_look.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_host.hpp"
#include "shell/text_limit.hpp"

namespace vantero {

namespace {

QLabel* wrapped(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Plain text switches off Qt's automatic detection of rich text, so characters that look like
    // markup are shown as they are.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A missing or non-numeric value becomes an empty text, so the summary sentence is still built,
// with a gap at that place.
std::string plainNumber(const Json& value, Figure kind) {
    return value.is_number() ? figureText(value, kind) : std::string();
}

}  // namespace

// Names two sums that can differ: the measured total stored in the record, and the sum of the
// hourly values used for the 365-day model. In a leap year the second lacks 29 February.
std::string describeLoadProfileImport(const Json& record) {
    return "Messjahr " + plainNumber(jsonAt(record, "year"), Figure::Year) + " · " +
           plainNumber(jsonAt(record, "intervalMinutes"), Figure::Count) +
           "-Minuten-Werte · " + figureText(jsonAt(record, "originalKwh"), Figure::EnergyKwh) +
           " kWh gemessen. Für das 365-Tage-Modell: " + figureText(sumMeasuredHourlyKwh(record), Figure::EnergyKwh) +
           " kWh.";
}

LoadProfileImportDialog::LoadProfileImportDialog(const Json& record, const std::string& source, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Gemessenen Gesamtverbrauch übernehmen"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    QWidget* content = addScrollingContent(layout, 560);
    auto* column = new QVBoxLayout(content);
    column->addWidget(new QLabel(QStringLiteral("Quelle / Messung"), content));
    source_ = new QLineEdit(QString::fromStdString(source), content);
    auto* cut = new QLabel(content);
    cut->setObjectName(QStringLiteral("sourceCut"));
    // The label is handed over together with the field it belongs to and then placed directly
    // below it.
    limitLineEdit(source_, 300, cut);
    column->addWidget(source_);
    column->addWidget(cut);
    summary_ = new HintBox(QString::fromStdString(describeLoadProfileImport(record)), content);
    column->addWidget(summary_);
    column->addWidget(wrapped(
        QStringLiteral("Der Import ersetzt das Standardprofil und setzt den Jahresverbrauch auf die Messsumme. "
                       "Zusätzliche Wärmepumpen- und E-Auto-Profile werden ausgeschaltet, damit Verbraucher nicht "
                       "doppelt zählen. Eine spätere Änderung der Jahresmenge skaliert den gespeicherten Verlauf "
                       "proportional."),
        content));
    column->addSpacing(12);
    column->addWidget(wrapped(
        QStringLiteral("Vollständiges Kalenderjahr in lokaler Uhrzeit, 60- oder 15-Minuten-Intervalle. Zeitumstellung "
                       "vorher auf eindeutige lokale Intervalle aufbereiten. Keine Lücken oder doppelten Zeiten. Werte "
                       "sind der gesamte Verbrauch, nicht der Netzbezug nach PV. Der 29. Februar wird für das "
                       "365-Tage-Modell ausgelassen."),
        content));
    // The buttons go into the outer layout and not into the scrolling content, so they stay
    // visible when the text is taller than the dialog.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    apply_ = new QPushButton(QStringLiteral("Lastgang übernehmen"), this);
    setAcceptingButton(apply_);
    buttons->addWidget(cancel);
    buttons->addWidget(apply_);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Accepting only closes the dialog with a result code; confirmLoadProfile evaluates that code
    // and fetches the text.
    connect(apply_, &QPushButton::clicked, this, &QDialog::accept);
}

QString LoadProfileImportDialog::sourceText() const { return source_->text(); }

// The form host is held by reference and must outlive this object. The screen may disappear
// earlier, which is why screen_ is tested before errors are shown.
ScreenLoadProfileImportHost::ScreenLoadProfileImportHost(FormHost& host, QWidget* screen)
    : host_(host), screen_(screen) {}

std::uint64_t ScreenLoadProfileImportHost::editRevision() const {
    // The cast preserves equality, so comparing an earlier revision with the current one still
    // tells whether anything was edited.
    return static_cast<std::uint64_t>(host_.editRevision());
}

const Json& ScreenLoadProfileImportHost::currentProject() const { return host_.project(); }
std::string ScreenLoadProfileImportHost::currentProjectId() const { return host_.projectId(); }

void ScreenLoadProfileImportHost::replaceCurrentProject(const Json& project, const std::string& id) {
    host_.replaceCurrentProject(project, id);
}

std::optional<std::string> ScreenLoadProfileImportHost::pickTextFile(const std::string& typeLabel,
                                                                     const std::vector<std::string>& extensions) {
    QStringList list;
    for (const auto& e : extensions) list << QString::fromStdString(e);
    // The qualification is required: inside this method the plain name would find the member
    // function, which hides the free function.
    return vantero::pickTextFile(screen_, list, 8388608, QString::fromStdString(typeLabel));
}

std::optional<std::string> ScreenLoadProfileImportHost::confirmLoadProfile(const Json& record,
                                                                           const std::string& source) {
    LoadProfileImportDialog dialog(record, source, screen_);
    // Cancelling gives an empty optional, which differs from an accepted but empty source text.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.sourceText().toStdString();
}

// Lets the caller find out, after a dialog or file choice, whether the screen still exists.
bool ScreenLoadProfileImportHost::screenShown() const { return !screen_.isNull(); }

void ScreenLoadProfileImportHost::showErrorSnackBar(const std::string& sentence) {
    // Without a screen there is nowhere to show the sentence, so it is dropped.
    if (screen_) host_.showError(screen_, QString::fromStdString(sentence));
}

}  // namespace vantero
