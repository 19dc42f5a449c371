/*
 * Edits a module profile or an inverter efficiency curve in a modal dialog, on working data that
 * stays apart from the caller's profile. The constructors fill the inputs from that profile, and
 * the callbacks of the lists write each change into working_ or rows_. The accept button leads to
 * takeOver, which turns this state into edited_ and closes the dialog; an exception on the way
 * keeps the dialog open and puts its message in the hint box. The static editProfile functions run
 * the whole path and return the outcome as an optional.
 */
#include "design/ui/device_profile_dialogs.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <utility>

#include "design/device_profile_edits.hpp"
#include "design/device_profile_texts.hpp"
#include "design/ui/design_field_spec.hpp"
#include "document/error_sentence.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/dialog_look.hpp"
#include "shell/field_list.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"

namespace vantero {

namespace {

constexpr int kContentWidth = 720;
// Upper limit for the voltage rows of the inverter curve list, handed over as maxEntries.
constexpr int kMaxCurveRows = 12;

// Gives a field list an object to work on even when the value is null or of another type; such a
// value is replaced by an empty object, not converted.
Json objectOr(const Json& value) { return value.is_object() ? value : Json::object(); }

// Returns the accept button unconnected, because each dialog must run its own takeOver before it
// may close; cancel comes back through the reference and is already tied to reject. The callers
// pass the dialog's outer layout, so the buttons stay outside the scrolled content.
QPushButton* addDialogButtons(QDialog* dialog, QVBoxLayout* layout, const QString& acceptLabel, QPushButton*& cancel) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel = new QPushButton(QStringLiteral("Abbrechen"), dialog);
    auto* accept = new QPushButton(acceptLabel, dialog);
    setAcceptingButton(accept);
    buttons->addWidget(cancel);
    buttons->addWidget(accept);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return accept;
}

// Both dialogs create the box hidden and empty, so the text is set before the box becomes visible.
// A later failure replaces the text of the earlier one.
void showFailure(HintBox* box, const std::exception& error) {
    box->setText(QString::fromStdString(errorSentence(error)));
    box->setVisible(true);
}

}  // namespace

// Field edits land in working_ as they happen, but the bypass groups stay plain text in stages_
// until takeOver reads them. Cancelling therefore needs no undo: the profile passed in is const
// and is not written.
ModuleProfileDialog::ModuleProfileDialog(const Json& profile, QWidget* parent) : QDialog(parent), working_(profile) {
    setWindowTitle(QStringLiteral("Modulkennlinie und Zellverschaltung"));
    setModal(true);
    // Indexing a missing key creates it as null, so this also covers a profile without a
    // reference. The later writes by key and the model lookup then have an object to work on.
    if (!working_["reference"].is_object()) working_["reference"] = Json::object();
    auto* layout = new QVBoxLayout(this);
    QWidget* content = addScrollingContent(layout, kContentWidth);
    auto* column = new QVBoxLayout(content);
    column->addWidget(makeWrappedText(
        QStringLiteral("Die Zellnummerierung läuft zeilenweise von 1 bis Zeilen × Spalten im Hochformat. Bei quer "
                       "liegenden Modulen wird das Raster mitgedreht. Jede Zeile unten beschreibt eine gemeinsame "
                       "Bypassdiode; | trennt parallele Pfade. Zellnummern durch Komma trennen, Bereiche etwa 1-20 "
                       "sind möglich."),
        content));

    // Every change goes into the working profile at once, so edits add up.
    profileFields_ = new FieldList(working_,
                                   {designFieldSpec("source", "Quelle und Parameterfit", false),
                                    designFieldSpec("rows", "Zellreihen entlang der langen Modulkante"),
                                    designFieldSpec("columns", "Zellspalten entlang der kurzen Kante")},
                                   [this](const Json& values) {
                                       // A key the profile never had is not in values: reading it would crash.
                                       for (const char* key : {"source", "rows", "columns"}) {
                                           // Copying just these three keys leaves the edits made
                                           // under "reference" alone, whatever else the values
                                           // carry.
                                           if (values.contains(key)) working_[key] = values.at(key);
                                       }
                                   },
                                   content);
    column->addWidget(profileFields_);
    // Merges key by key instead of replacing the object, so entries that no field shows, such as
    // "model", survive an edit. Both reference lists below use it.
    const auto writeReference = [this](const Json& values) {
        for (const auto& entry : values.items()) working_["reference"][entry.key()] = entry.value();
    };
    referenceFields_ = new FieldList(objectOr(working_["reference"]),
                                     {designFieldSpec("il", "Lichtstrom IL bei STC (A)"), designFieldSpec("io", "Sättigungsstrom I0 bei STC (A)"),
                                      designFieldSpec("rs", "Modul-Serienwiderstand (Ω)"),
                                      designFieldSpec("rsh", "Modul-Parallelwiderstand (Ω)"),
                                      designFieldSpec("a", "Modul n·Ns·Vth bei Referenz (V)"),
                                      designFieldSpec("alpha", "Isc-Temperaturkoeffizient (A/K)"),
                                      designFieldSpec("bypass", "Bypass-Durchlassspannung (V)")},
                                     writeReference, content);
    column->addWidget(referenceFields_);
    // Decided once, while the dialog is built: for any other model the additional list is not
    // created, and the pointer is not set here.
    if (textIs(jsonAt(working_["reference"], "model"), "pvsyst")) {
        column->addWidget(makeWrappedText(
            QStringLiteral("Importiertes PVsyst-Silizium-Modell: eigene Temperatur- und Schwachlichtskalierung."),
            content));
        pvsystFields_ = new FieldList(
            objectOr(working_["reference"]),
            {designFieldSpec("gamma", "Diodenfaktor Gamma"), designFieldSpec("muGamma", "Gamma-Temperaturkoeffizient (1/K)"),
             designFieldSpec("rsh0", "Rsh bei Dunkelheit (Ω)"), designFieldSpec("rshExp", "Rsh-Exponent"), designFieldSpec("cellsSeries", "Serielle Zellen"),
             designFieldSpec("gref", "Referenzeinstrahlung (W/m²)"), designFieldSpec("tref", "Referenztemperatur (°C)"),
             designFieldSpec("eg", "Bandlücke (eV)")},
            writeReference, content);
        column->addWidget(pvsystFields_);
    }
    column->addWidget(new QLabel(QStringLiteral("Bypassgruppen und parallele Zellpfade"), content));
    stages_ = new QPlainTextEdit(content);
    stages_->setPlainText(QString::fromStdString(formatBypassStages(jsonAt(working_, "stages"))));
    // The height follows the font: with a line spacing of 16 pixels the editor is at least 4 * 16
    // + 12 = 76 and at most 12 * 16 + 12 = 204 pixels high.
    const int line = stages_->fontMetrics().lineSpacing();
    stages_->setMinimumHeight(4 * line + 12);
    stages_->setMaximumHeight(12 * line + 12);
    column->addWidget(stages_);
    error_ = new HintBox(QString(), content);
    error_->setVisible(false);
    column->addWidget(error_);
    column->addStretch(1);

    accept_ = addDialogButtons(this, layout, QStringLiteral("Modulprofil übernehmen"), cancel_);
    connect(accept_, &QPushButton::clicked, this, &ModuleProfileDialog::takeOver);
}

void ModuleProfileDialog::takeOver() {
    // Must come before working_ is read, so that a number still being typed can reach it through
    // the list's callback.
    GermanNumberField::finishFocusedEdit();
    try {
        // The assignment takes place only if the call returns. When it throws, edited_ keeps its
        // previous state and accept is skipped, so the user can correct the input and try again.
        edited_ = takeOverModuleProfile(working_, stages_->toPlainText().toStdString());
        accept();
    } catch (const std::exception& error) {
        showFailure(error_, error);
    }
}

// The return code of exec is not needed: takeOver is what assigns edited_, so a cancelled dialog
// has no new profile to hand back, even after a failed attempt. The result is fetched while the
// dialog still exists on the stack.
std::optional<Json> ModuleProfileDialog::editProfile(const Json& profile, QWidget* parent) {
    ModuleProfileDialog dialog(profile, parent);
    dialog.exec();
    return dialog.editedProfile();
}

// The curves are held twice during editing: rows_ has them in the form the list shows, while
// working_ keeps the profile's own entry. The two are brought together in takeOver, so edits to
// rows leave working_ unchanged until then.
InverterCurveDialog::InverterCurveDialog(const Json& profile, QWidget* parent)
    : QDialog(parent), working_(profile), rows_(formatCurveRows(jsonAt(profile, "curves"))) {
    setWindowTitle(QStringLiteral("Wechselrichter-Wirkungsgrad"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    QWidget* content = addScrollingContent(layout, kContentWidth);
    auto* column = new QVBoxLayout(content);
    column->addWidget(makeWrappedText(
        QStringLiteral("Für jede dokumentierte DC-Spannung die Leistungs-/Wirkungsgradpunkte eintragen: "
                       "DC-Watt:Wirkungsgrad, getrennt durch Semikolon. Beispiel für die Schreibweise: "
                       "100:0,90;1000:0,97. Dies sind keine Gerätewerte. Grenzwerte werden aus der gewählten "
                       "Verschaltung übernommen."),
        content));
    profileFields_ = new FieldList(working_,
                                   {designFieldSpec("source", "Datenblatt/Messung und Stand", false),
                                    designFieldSpec("standbyW", "Nachtverbrauch AC (W)"),
                                    designFieldSpec("startupW", "Einschaltleistung DC (W)")},
                                   [this](const Json& values) {
                                       // As above: only the keys the values hold.
                                       for (const char* key : {"source", "standbyW", "startupW"}) {
                                           // "curves" is left out on purpose of this copy, since
                                           // the rows travel separately in rows_.
                                           if (values.contains(key)) working_[key] = values.at(key);
                                       }
                                   },
                                   content);
    column->addWidget(profileFields_);
    RepeatableEntryList::Config list;
    list.title = QStringLiteral("Kennlinie bei DC-Spannung");
    list.entries = rows_;
    // The points are a text field because one row holds several pairs. The comma is the decimal
    // sign, so semicolons separate the points: "100:0,90;1000:0,97" means 0.90 at 100 W and 0.97
    // at 1000 W.
    list.columns = {designFieldSpec("voltage", "DC-Spannung (V)"), designFieldSpec("points", "DC-Watt:Wirkungsgrad; weitere Punkte", false)};
    // A new row starts with no voltage rather than 0, so an unfilled row can be told apart from an
    // entered zero.
    list.newEntry = [] { return Json{{"voltage", nullptr}, {"points", ""}}; };
    // Replaces the whole array instead of merging, so removed rows disappear from rows_ too.
    list.onChanged = [this](const Json& rows) { rows_ = rows; };
    list.maxEntries = kMaxCurveRows;
    // The configuration is moved into the list, so it must be complete by here and not be used
    // afterwards.
    curves_ = new RepeatableEntryList(std::move(list), content);
    column->addWidget(curves_);
    error_ = new HintBox(QString(), content);
    error_->setVisible(false);
    column->addWidget(error_);
    column->addStretch(1);

    accept_ = addDialogButtons(this, layout, QStringLiteral("Kennlinien übernehmen"), cancel_);
    connect(accept_, &QPushButton::clicked, this, &InverterCurveDialog::takeOver);
}

void InverterCurveDialog::takeOver() {
    // As in the module dialog, this precedes the read: both the profile fields and the voltage
    // column take numbers that may still be in editing.
    GermanNumberField::finishFocusedEdit();
    try {
        // Combines the edited fields with the rows. An exception leaves edited_ as it was and both
        // inputs in place for another attempt.
        edited_ = takeOverInverterCurve(working_, rows_);
        accept();
    } catch (const std::exception& error) {
        showFailure(error_, error);
    }
}

// Blocks until the dialog closes. Cancelling leaves edited_ unassigned, as in the module dialog.
std::optional<Json> InverterCurveDialog::editProfile(const Json& profile, QWidget* parent) {
    InverterCurveDialog dialog(profile, parent);
    dialog.exec();
    return dialog.editedProfile();
}

}  // namespace vantero
