/*
 * Edits the diode record of the project, runs a string study on it in the background and shows the
 * result as long as it fits the record. Edits from the two field lists and the irradiance box take
 * a fresh record from shownRecord, change their part and pass it to writeRecord, which validates
 * before storing. A run remembers the canonical JSON of its input as a fingerprint. When the run
 * ends, and again on each refresh, that fingerprint is compared with the current record, so
 * figures for other parameters are not displayed. A life token keeps late callbacks away from a
 * destroyed panel.
 */
#include "results/ui/diode_study_panel.hpp"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "consumption/german_number_input.hpp"
#include "document/error_sentence.hpp"
#include "document/format_error.hpp"
#include "document/german_number.hpp"
#include "forms/number_field_state.hpp"
#include "results/analysis_workspace.hpp"
#include "results/planning_job.hpp"
#include "results/ui/analysis_field_specs.hpp"
#include "results/ui/model_workspace_host.hpp"
#include "shell/feedback.hpp"
#include "shell/field_edit_span.hpp"
#include "shell/field_list.hpp"
#include "shell/field_message.hpp"
#include "shell/form_cards.hpp"
#include "shell/workspace_action.hpp"
#include "shell/workspace_model.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace {

constexpr const char* kChangedDuringStudy = "Diodenparameter geändert. Erneut berechnen.";
// Compared with the number of non-empty parts, so 1200 entries are accepted and 1201 are not.
constexpr std::size_t kMaxIrradiances = 1200;

QString qt(const std::string& text) { return QString::fromStdString(text); }

// A key added here must also join the list in the constructor's record callback, which copies only
// the keys it names; otherwise the edit would not be stored.
std::vector<FieldSpec> diodeRecordFields() {
    return {textFieldSpec("object", "Fläche / String / Modulreferenz"),
            textFieldSpec("source", "Herstellerquelle, Parameterfit und Zell-/Bypassaufbau"),
            numberFieldSpec("temperature", "Gemeinsame Zelltemperatur °C"),
            numberFieldSpec("sections", "Serielle Teilstrings pro Modul")};
}

std::vector<FieldSpec> diodeModuleFields() {
    return {numberFieldSpec("il", "Referenz-Lichtstrom IL A"),         numberFieldSpec("io", "Referenz-Sättigungsstrom I0 A"),
            numberFieldSpec("rs", "Modul-Serienwiderstand Ω"),         numberFieldSpec("rsh", "Modul-Parallelwiderstand Ω"),
            numberFieldSpec("a", "Modul n·Ns·Vth V"),                  numberFieldSpec("alpha", "Isc-Temperaturkoeffizient A/K"),
            numberFieldSpec("bypass", "Bypass-Durchlassspannung V")};
}

// The count includes parts that could not be read, while numbers holds only the readable ones. The
// text "800; abc;;200" gives the numbers 800 and 200, a count of 3 and allRead false; the empty
// part is skipped. Empty text gives an empty array that counts as fully read.
struct IrradianceParts {
    Json numbers = Json::array();
    bool allRead = true;
    std::size_t count = 0;
};

IrradianceParts splitIrradiances(const QString& text) {
    IrradianceParts parts;
    for (const QString& part : text.split(QLatin1Char(';'))) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty()) continue;
        ++parts.count;
        const std::optional<double> value = parseGermanNumber(trimmed.toStdString());
        if (value) {
            parts.numbers.push_back(*value);
        } else {
            parts.allRead = false;
        }
    }
    return parts;
}

// Counterpart of splitIrradiances: joins with a bare semicolon, and gives empty text for anything
// but an array.
QString irradianceText(const Json& irradiances) {
    QStringList parts;
    if (irradiances.is_array()) {
        for (const Json& value : irradiances) parts << qt(numberFieldDisplayText(value, true));
    }
    return parts.join(QLatin1Char(';'));
}

}  // namespace

DiodeStudyPanel::DiodeStudyPanel(WorkspaceModel& model, WorkspaceController& controller,
                                 std::function<void(const QString&)> message, QWidget* parent)
    : QWidget(parent), model_(model), controller_(controller), message_(std::move(message)) {
    setObjectName(QStringLiteral("diodeStudyPanel"));
    const Json record = shownRecord();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeWrappedText(
        QStringLiteral("Für bekannte serielle Modul-Teilstrings mit dokumentierten Diodenparametern. Die Einstrahlung "
                       "jedes Teilstrings wird separat vorgegeben. Parallel verschaltete Halbzellenstränge dürfen "
                       "nicht als einfache Serienschaltung eingetragen werden."),
        this));
    record_ = new FieldList(record, diodeRecordFields(), [this](const Json& values) {
        // Each callback reads the record anew instead of capturing the one from construction,
        // which would bring back old values of the other parts.
        Json changed = shownRecord();
        // Reading a key values lacks from a const object would crash.
        for (const char* key : {"object", "source", "temperature", "sections"}) {
            if (values.contains(key)) changed[key] = values.at(key);
        }
        writeRecord(std::move(changed));
    }, this);
    layout->addWidget(record_);
    module_ = new FieldList(jsonAt(record, "module"), diodeModuleFields(), [this](const Json& values) {
        Json changed = shownRecord();
        // The module list replaces its object as a whole, so it needs no list of keys.
        changed["module"] = values;
        writeRecord(std::move(changed));
    }, this);
    layout->addWidget(module_);
    refusal_ = makeRefusalLineAfter(layout);
    layout->addWidget(makeSmallText(
        QStringLiteral("Referenz: 1.000 W/m² und 25 °C. Keine Parameterschätzung allein aus Pmax/Voc/Isc. "
                       "Eingestrahlte Leistung je Teilstring in W/m², in Stringreihenfolge, mit Semikolon getrennt."),
        this));
    layout->addWidget(new QLabel(QStringLiteral("Einstrahlung je Teilstring W/m²"), this));
    irradiance_ = new QPlainTextEdit(this);
    irradiance_->setObjectName(QStringLiteral("irradianceInput"));
    irradiance_->setFixedHeight(irradiance_->fontMetrics().lineSpacing() * 3 + 14);
    // Filled before textChanged is connected, so building the panel does not write to the project.
    irradiance_->setPlainText(irradianceText(jsonAt(record, "irradiances")));
    // Tab moves on, as from every other field; the figures need no tab.
    irradiance_->setTabChangesFocus(true);
    irradiance_->installEventFilter(this);
    connect(irradiance_, &QPlainTextEdit::textChanged, this, [this] {
        // The keystrokes until the box is left are one edit, judged as the
        // fields' are: the same figures typed again keep every confirmation.
        if (irradiance_->hasFocus()) beginFieldEditSpan(irradiance_);
        const FieldEditSpanReport reporting(irradiance_);
        runWorkspaceAction(this, [this] { readIrradianceText(irradiance_->toPlainText()); });
    });
    layout->addWidget(irradiance_);
    run_ = new QPushButton(this);
    run_->setObjectName(QStringLiteral("diodeRunButton"));
    connect(run_, &QPushButton::clicked, this, [this] { runWorkspaceAction(this, [this] { startDiodeStudy(); }); });
    layout->addWidget(run_, 0, Qt::AlignLeft);

    resultArea_ = new QWidget(this);
    auto* resultLayout = new QVBoxLayout(resultArea_);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    resultBox_ = new HintBox(QString(), resultArea_);
    resultLayout->addWidget(resultBox_);
    scope_ = makeSmallText(QString(), resultArea_);
    resultLayout->addWidget(scope_);
    export_ = new QPushButton(QStringLiteral("Kennlinie und Parameter exportieren"), resultArea_);
    export_->setFlat(true);
    connect(export_, &QPushButton::clicked, this,
            [this] { runWorkspaceAction(this, [this] { exportDiodeStudy(); }); });
    resultLayout->addWidget(export_, 0, Qt::AlignLeft);
    layout->addWidget(resultArea_);
    refresh();
}

// The order matters. The edit span is dropped while the irradiance box still exists, as child
// widgets are deleted only after this body. The life token goes before the job is cancelled, so a
// callback arriving from then on finds it expired; the QPointer alone is still non-null at this
// point.
DiodeStudyPanel::~DiodeStudyPanel() {
    dropFieldEditSpan(irradiance_);
    life_.reset();
    cancelBackgroundJob(job_);
}

// Falls back to the default study when no object is stored. The default is not written here; it
// reaches the project only with the first accepted edit.
Json DiodeStudyPanel::shownRecord() const {
    const Json& stored = jsonAt(readAnalysisWorkspace(model_.project()), "diode");
    return stored.is_object() ? deepCopyJson(stored) : defaultDiodeStudy();
}

QString DiodeStudyPanel::refusal() const { return shownRefusal(refusal_); }

void DiodeStudyPanel::refresh() {
    const Json record = shownRecord();
    record_->setValues(record);
    module_->setValues(jsonAt(record, "module"));
    // While the box has the focus its text is left alone, because readIrradianceText calls refresh
    // on each change and would otherwise rewrite what is being typed.
    if (!irradiance_->hasFocus()) {
        const QString stored = irradianceText(jsonAt(record, "irradiances"));
        const IrradianceParts typed = splitIrradiances(irradiance_->toPlainText());
        // Keep the planner's own spelling while it stands for the stored values.
        if (!typed.allRead || canonicalJson(typed.numbers) != canonicalJson(jsonAt(record, "irradiances"))) {
            // Without the blocker, setting the text would trigger readIrradianceText, which writes
            // the record and calls refresh again. Typed text "800; 200" for the stored values 800
            // and 200 never gets here and keeps its space.
            const QSignalBlocker block(irradiance_);
            irradiance_->setPlainText(stored);
        }
    }
    run_->setEnabled(!busy_ && irradiancesValid_);
    run_->setText(busy_ ? QStringLiteral("Stringkennlinie wird berechnet …")
                        : QStringLiteral("String-MPP und Bypasszustand berechnen"));
    // The result is hidden, not discarded. Changing the temperature from 25 to 30 hides it, and
    // going back to 25 shows it again without a new run.
    const bool showResult = result_.has_value() && resultFingerprint_ == canonicalJson(record);
    resultArea_->setVisible(showResult);
    if (showResult) {
        // The result must carry power, voltage, current, bypassed and mismatchW, which are read
        // without a check; only scope may be absent.
        const Json& r = *result_;
        const QString line =
            qt(formatGermanNumber(r["power"], 2) + " W · " + formatGermanNumber(r["voltage"], 2) + " V · " +
               formatGermanNumber(r["current"], 3) + " A · " + formatGermanNumber(r["bypassed"], 0) +
               " leitende Bypasszweige\nElektrischer Mismatch gegenüber unabhängig betriebenen Teilstrings: " +
               formatGermanNumber(r["mismatchW"], 2) + " W");
        if (resultBox_->text() != line) resultBox_->setText(line);
        scope_->setText(qt(jsonAt(r, "scope").is_string() ? r["scope"].get<std::string>() : std::string()));
    }
}

// A record that breaks the rules does not throw to the caller: the refusal line shows the reason
// and the stored record stays as it was. Exceptions from the write itself do pass through, so
// callers need their own handling.
void DiodeStudyPanel::writeRecord(Json record) {
    // The section rules first: the autosave would refuse anything else.
    try {
        // The record is wrapped as a workspace with this one section, so faults in other sections
        // cannot block an edit here.
        validateAnalysisWorkspace(Json::object({{"version", 1}, {"diode", record}}));
    } catch (...) {
        showRefusal(refusal_, qt(errorSentence(std::current_exception())));
        return;
    }
    showRefusal(refusal_, QString());
    writeAnalysisWorkspaceRecord(model_, "diode", std::move(record));
}

// Runs on each text change. A trailing semicolon, as in "800;", is still a valid list of one
// number and is offered for storing. With "800; abc" nothing is written, the stored values stay,
// and the flag disables the run button.
void DiodeStudyPanel::readIrradianceText(const QString& text) {
    const IrradianceParts parts = splitIrradiances(text);
    irradiancesValid_ = parts.allRead && parts.count <= kMaxIrradiances;
    if (irradiancesValid_) {
        Json changed = shownRecord();
        changed["irradiances"] = parts.numbers;
        try {
            writeRecord(std::move(changed));
        } catch (...) {
            // Typing goes on; the study or the submit reports what is wrong.
        }
    }
    // Needed for unreadable text too, since refresh is what switches the run button.
    refresh();
}

// The explicit counterpart for the Enter key: where readIrradianceText silently skips an
// unreadable number, this one reports it in the page message.
void DiodeStudyPanel::submitIrradianceText(const QString& text) {
    const IrradianceParts parts = splitIrradiances(text);
    try {
        if (!parts.allRead) throw FormatError("Einstrahlungszahl ungültig.");
        Json changed = shownRecord();
        changed["irradiances"] = parts.numbers;
        writeRecord(std::move(changed));
        message_(QString());
    } catch (...) {
        message_(qt(errorSentence(std::current_exception())));
    }
}

void DiodeStudyPanel::startDiodeStudy() {
    if (busy_) return;
    // Set before refresh, so the button is disabled and shows the running text before the job
    // starts.
    busy_ = true;
    message_(QString());
    refresh();
    const Json input = shownRecord();
    // Taken from the same record that goes to the worker, so it identifies exactly the input of
    // this run.
    const std::string fingerprint = canonicalJson(input);
    std::weak_ptr<int> life = life_;
    QPointer<DiodeStudyPanel> self(this);
    // Each run gets its own handle. busy_ is cleared only in finishStudy, so the handle replaced
    // here belongs to a run that has already ended there.
    job_ = BackgroundJob();
    try {
        runPlanningJob(
            job_, controller_.dispatcher(), "diode", input,
            [self, life, fingerprint](Json result) {
                if (life.expired() || !self) return;
                self->finishStudy(std::move(result), fingerprint, nullptr);
            },
            [self, life, fingerprint](std::exception_ptr error) {
                if (life.expired() || !self) return;
                self->finishStudy(std::nullopt, fingerprint, error);
            });
    } catch (...) {
        // A failed start takes the same path as a failed run; otherwise busy_ would stay set and
        // block further runs.
        finishStudy(std::nullopt, fingerprint, std::current_exception());
    }
}

void DiodeStudyPanel::finishStudy(std::optional<Json> result, const std::string& fingerprint,
                                  std::exception_ptr error) {
    busy_ = false;
    // A record edited during the run turns a successful result into an error, and the result is
    // dropped. If sections goes from 3 to 4 and back to 3 meanwhile, the canonical JSON is equal
    // again and the result counts.
    if (!error && canonicalJson(shownRecord()) != fingerprint) {
        error = std::make_exception_ptr(FormatError(kChangedDuringStudy));
    }
    if (error) {
        // An error leaves result_ and its fingerprint alone, so an earlier result can still be
        // shown for a record that matches it.
        message_(qt(errorSentence(error)));
    } else {
        result_ = std::move(result);
        resultFingerprint_ = fingerprint;
    }
    refresh();
}

void DiodeStudyPanel::exportDiodeStudy() {
    if (!result_) return;
    // Pairs the current record with the last result. They belong together while the record matches
    // resultFingerprint_, which is also refresh's condition for showing the area with this button.
    saveJsonWithDialog(this, QStringLiteral("Vantero-Stringkennlinie.json"),
                       Json::object({{"inputs", shownRecord()}, {"result", *result_}}));
}

// Enter submits the figures and is swallowed, so no line break is inserted; Shift+Enter reaches
// the box as usual.
bool DiodeStudyPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == irradiance_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ShiftModifier)) {
            {
                // The inner block ends the reporting object's lifetime before endFieldEditSpan
                // closes the span.
                const FieldEditSpanReport reporting(irradiance_);
                submitIrradianceText(irradiance_->toPlainText());
            }
            endFieldEditSpan(irradiance_);
            return true;
        }
    }
    // Leaving the box ends the edit that began with the first keystroke. The event is passed on,
    // because the text box needs its own focus handling.
    if (watched == irradiance_ && event->type() == QEvent::FocusOut) endFieldEditSpan(irradiance_);
    return QWidget::eventFilter(watched, event);
}

}  // namespace vantero
