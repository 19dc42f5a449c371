/*
 * Lets the user edit a list of storage sizes, runs a study over them in a background job and shows
 * one card per result row. The sizes live in two parallel arrays, exact values for the study and
 * rounded ones for the fields, and row 0 is the fixed reference without storage. An edit to the
 * list drops the result, because the cards would no longer match the inputs. Starting, progress
 * and every end of a run go through running_ and refreshControls, which derives what is enabled
 * and visible. Results are used only while the controller still has the revision and project id
 * seen at opening.
 */
#include "consumption/ui/storage_comparison_panel.hpp"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <set>

#include "document/error_sentence.hpp"
#include "document/figure_text.hpp"
#include "document/format_error.hpp"
#include "document/german_number.hpp"
#include "engine/energy/battery_size_comparison.hpp"
#include "forms/cost_texts.hpp"
#include "handover/ui/configuration_export_dialog.hpp"
#include "results/storage_study_rules.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/outcome_view.hpp"
#include "shell/feedback.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/icons.hpp"
#include "shell/workspace_action.hpp"
#include "workspace/electrical_revalidation.hpp"
#include "workspace/text_search.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

struct SizeColumn {
    const char* key;
    const char* label;
};
// The keys are the member names of a size entry: fields read and write through them, and addSize
// creates entries with the same four. A key changed here alone would leave its field without a
// matching value.
constexpr SizeColumn kColumns[] = {{"capacity", "Nutzbar (kWh)"},
                                   {"power", "Leistung (kW)"},
                                   {"cost", "Speicherpreis (€)"},
                                   {"replacementCost", "Austauschpreis (€)"}};

QLabel* boldText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    return label;
}

std::string amount(const Json& value, int decimals) { return formatGermanNumber(value, decimals); }

// A suggested value as its field shows it: a power derived from the planned
// storage's ratio (4 kWh × 5 kW / 10,2 kWh) has no meaningful 16th digit.
// The entry itself keeps the exact value.
Json shownSuggestion(const Json& value) {
    // Only floating point values are rounded; integers and null pass through unchanged. The power
    // in the example above, 1.96078..., is shown as 1.9608.
    return value.is_number_float() ? Json(roundHalfAwayFromZero(value.get<double>(), 4)) : value;
}

Json shownEntry(const Json& entry) {
    Json shown = Json::object();
    for (const auto& [key, value] : entry.items()) shown[key] = shownSuggestion(value);
    return shown;
}

}  // namespace

// Takes the snapshot of the project first, since the texts, the columns and the suggested sizes
// depend on it, then builds the fixed widgets and finally the parts that are rebuilt later.
StorageComparisonPanel::StorageComparisonPanel(WorkspaceController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller), study_([](const Json& input, const PlanningProgress& progress,
                                                          const CancelCheck& cancel) {
          return compareBatterySizes(input, progress, cancel);
      }) {
    setObjectName(QStringLiteral("storageComparisonPanel"));
    StorageComparisonSnapshot snapshot =
        openStorageComparison(controller_.project(), controller_.editRevision(), controller_.projectId());
    project_ = std::move(snapshot.project);
    revision_ = snapshot.editRevision;
    projectId_ = std::move(snapshot.projectId);
    sizes_ = std::move(snapshot.options);
    // shown_ gets one entry per size in the same order. addSize, removeSize and setSizeValue
    // change both arrays together, because the fields look up their value by the same index.
    for (const Json& entry : sizes_) shown_.push_back(shownEntry(entry));

    // Both are references into project_, so they can be taken only after the snapshot has been
    // moved there.
    const Json& economics = jsonAt(project_, "economics");
    const Json& battery = jsonAt(project_, "battery");
    const double replaceYear = readNumber(jsonAt(economics, "batteryReplaceYear"));
    // Decides whether the replacement price is part of the comparison at all: with a year of 0 the
    // column is left out and new sizes carry a price of 0 instead of an open one.
    replacementPlanned_ = replaceYear > 0;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const bool net = jsonAt(economics, "priceBasis") == Json("net");
    layout->addWidget(makeWrappedText(
        QStringLiteral("Gleiche PV-Anlage, gleicher Verbrauch und gleiche Tarife · Preise %1.")
            .arg(net ? QStringLiteral("netto") : QStringLiteral("brutto")),
        this));
    layout->addSpacing(8);
    layout->addWidget(makeSmallText(
        QStringLiteral("Vorschlagswerte: Kosten proportional zum bisher geplanten Speicher, Leistung aus dem "
                       "bisherigen Verhältnis oder 0,5 C. Alle Werte vor dem Vergleich anhand des Angebots anpassen. "
                       "Ohne vorhandenen Speicherpreis sind die Kosten leer."),
        this));
    // Any value other than "dc" is shown as AC coupling, also an absent one.
    const std::string coupling = jsonAt(battery, "coupling") == Json("dc") ? "DC-Anbindung" : "AC-Anbindung";
    const std::string replacement =
        replacementPlanned_ ? " · Austausch im Jahr " + figureText(jsonAt(economics, "batteryReplaceYear"), Figure::Count)
                            : std::string(" · Kein Austausch geplant");
    layout->addWidget(makeSmallText(qt("Wirkungsgrad " + formatPercentFromFraction(jsonAt(battery, "roundTripEff")) +
                                       " · Alterung " +
                                       formatPercentFromFraction(jsonAt(battery, "annualDegradation")) + "/Jahr · " +
                                       coupling + replacement),
                                    this));
    layout->addSpacing(16);

    sizesBox_ = new QVBoxLayout();
    sizesBox_->setContentsMargins(0, 0, 0, 0);
    sizesBox_->setSpacing(16);
    layout->addLayout(sizesBox_);
    layout->addSpacing(16);

    auto* buttons = new QHBoxLayout();
    add_ = new QPushButton(appIcon(AppIcon::Add), QStringLiteral("Weitere Größe"), this);
    connect(add_, &QPushButton::clicked, this, [this] { runWorkspaceAction(this, [this] { addSize(); }); });
    compare_ = new QPushButton(appIcon(AppIcon::Calculate, Qt::white), QStringLiteral("Größen vergleichen"), this);
    setAcceptingButton(compare_);
    compare_->setProperty("primary", true);
    connect(compare_, &QPushButton::clicked, this,
            [this] { runWorkspaceAction(this, [this] { runBatterySizeComparison(); }); });
    cancel_ = new QPushButton(QStringLiteral("Berechnung abbrechen"), this);
    connect(cancel_, &QPushButton::clicked, this, [this] { runWorkspaceAction(this, [this] { cancelComparison(); }); });
    buttons->addWidget(add_);
    buttons->addWidget(compare_);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    layout->addLayout(buttons);

    progress_ = new QProgressBar(this);
    progress_->setTextVisible(false);
    layout->addWidget(progress_);
    progressText_ = makeSmallText(QString(), this);
    layout->addWidget(progressText_);
    message_ = new HintBox(QString(), this);
    message_->setObjectName(QStringLiteral("storageComparisonMessage"));
    layout->addWidget(message_);

    results_ = new QWidget(this);
    resultsBox_ = new QVBoxLayout(results_);
    resultsBox_->setContentsMargins(0, 0, 0, 0);
    resultsBox_->setSpacing(12);
    layout->addWidget(results_);
    layout->addStretch();

    // These come last because refreshControls touches the buttons, the progress widgets and the
    // message box. The direct call to it is needed: rebuildResults returns early while there is no
    // result and does not reach its own call.
    buildSizeRows();
    rebuildResults();
    refreshControls();
}

// Cancelling can run the job's failure callback at once. Resetting life_ first makes that callback
// return before it touches a half destroyed panel; the QPointer alone would not do, as it is
// cleared only later, by the base class destructor. The local copy of the handle is the one that
// gets cancelled.
StorageComparisonPanel::~StorageComparisonPanel() {
    life_.reset();
    if (job_) {
        BackgroundJob job = *job_;
        cancelBackgroundJob(job);
    }
}

// Both parts are compared, so another project that happens to have the same revision number still
// counts as changed.
bool StorageComparisonPanel::isComparisonCurrent() const {
    return controller_.editRevision() == revision_ && controller_.projectId() == projectId_;
}

// isVisibleTo(this) asks whether the box would show if the panel did, so the text is also returned
// while the panel itself is not on screen.
QString StorageComparisonPanel::message() const { return message_->isVisibleTo(this) ? message_->text() : QString(); }

void StorageComparisonPanel::setMessage(const QString& text) {
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
}

// Compares the key by its characters, not by its pointer, so a caller may pass its own string.
// Returns null for an index outside the rows and for a column that was left out, such as
// replacementCost without a planned replacement.
GermanNumberField* StorageComparisonPanel::sizeField(int index, const char* key) const {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return nullptr;
    for (const auto& [name, field] : rows_[static_cast<std::size_t>(index)].fields) {
        if (std::string_view(name) == key) return field;
    }
    return nullptr;
}

QToolButton* StorageComparisonPanel::removeButton(int index) const {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return nullptr;
    return rows_[static_cast<std::size_t>(index)].remove;
}

// Builds all rows anew from shown_, because the handlers carry their row index by value and a
// removal shifts the indexes behind it. With rows 0 to 3, removing row 1 turns row 2 into row 1,
// and its old handlers would write to the wrong size. The old rows go through deleteLater, since
// the click that led here may come from a button inside one of them.
void StorageComparisonPanel::buildSizeRows() {
    // Only after a row was added or removed: no field has focus then.
    for (SizeRow& row : rows_) row.widget->deleteLater();
    rows_.clear();
    for (std::size_t i = 0; i < sizes_.size(); ++i) {
        SizeRow row;
        row.widget = new QWidget(this);
        auto* line = new QHBoxLayout(row.widget);
        line->setContentsMargins(0, 0, 0, 0);
        for (const SizeColumn& column : kColumns) {
            if (std::string_view(column.key) == "replacementCost" && !replacementPlanned_) continue;
            GermanNumberField::Config config;
            config.label = QString::fromUtf8(column.label);
            config.value = jsonAt(shown_[i], column.key);
            config.emptyMeans = nullptr;
            // Row 0 is the reference without storage and stays locked; the others are locked while
            // a job runs, so that the result fits the sizes on screen.
            config.enabled = i > 0 && !running_;
            // Joins row and column, for example "2:power" for the power in row 2. refreshControls
            // hands the same identity back when it configures the field again.
            config.identity = QStringLiteral("%1:%2").arg(i).arg(QString::fromUtf8(column.key));
            auto* field = new GermanNumberField(config, row.widget);
            field->setFixedWidth(165);
            const int index = static_cast<int>(i);
            // Points to a string literal in kColumns, so the handlers can keep the bare pointer
            // for as long as the field exists.
            const char* key = column.key;
            // Anything that is not a number is stored as null, the mark for an open value.
            field->onChanged = [this, index, key](const Json& value) {
                runWorkspaceAction(this, [&] { setSizeValue(index, key, value.is_number() ? value : Json(nullptr)); });
            };
            // Input that cannot be read clears the stored value. Otherwise the comparison would
            // silently use the last valid number while the field shows something else.
            field->onInvalid = [this, index, key] {
                runWorkspaceAction(this, [&] { setSizeValue(index, key, nullptr); });
            };
            line->addWidget(field);
            row.fields.emplace_back(column.key, field);
        }
        // The reference row gets a label in place of the button, so its remove pointer stays null
        // and refreshControls has to test it.
        if (i == 0) {
            line->addWidget(makeSmallText(QStringLiteral("Referenz ohne Speicher"), row.widget));
        } else {
            row.remove = new QToolButton(row.widget);
            row.remove->setIcon(appIcon(AppIcon::Remove));
            row.remove->setToolTip(QStringLiteral("Größe entfernen"));
            const int index = static_cast<int>(i);
            connect(row.remove, &QToolButton::clicked, this,
                    [this, index] { runWorkspaceAction(this, [&] { removeSize(index); }); });
            line->addWidget(row.remove);
        }
        line->addStretch();
        sizesBox_->addWidget(row.widget);
        rows_.push_back(row);
    }
}

// Brings every control in line with running_, the number of sizes and the result. It creates and
// removes no widgets, so it can run while the user types and at each progress step; rows_ and
// shown_ must have the same length when it is called.
void StorageComparisonPanel::refreshControls() {
    const int count = static_cast<int>(sizes_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        for (const auto& [key, field] : rows_[i].fields) {
            GermanNumberField::Config config;
            config.label = field->labelText();
            config.value = jsonAt(shown_[i], key);
            config.emptyMeans = nullptr;
            config.enabled = i > 0 && !running_;
            config.identity = field->identity();
            field->configure(config);
        }
        // The count includes the reference. At the minimum of 2 there is one real size left, and
        // it cannot be removed.
        if (rows_[i].remove) rows_[i].remove->setEnabled(!running_ && count > kMinStorageSizes);
    }
    add_->setEnabled(!running_ && count < kMaxStorageSizes);
    compare_->setEnabled(!running_);
    cancel_->setVisible(running_);
    progress_->setVisible(running_);
    progressText_->setVisible(running_);
    if (running_) {
        progress_->setRange(0, count);
        // Keeps the bar within its range even if a progress step reports more than the number of
        // sizes.
        progress_->setValue(std::min(tested_, count));
        progressText_->setText(QStringLiteral("%1 von %2 Größen berechnet").arg(tested_).arg(count));
    }
    message_->setVisible(!message_->text().isEmpty());
    // There is an export button only while results are shown; rebuildResults sets the pointer to
    // null when it clears them.
    if (export_) {
        export_->setEnabled(isComparisonCurrent() && !running_ && result_ &&
                            jsonAt(*result_, "hasCosts") == Json(true));
    }
}

// Called for each change to the sizes and at the start of a run. Without a result it does nothing,
// which spares a rebuild for every typed character.
void StorageComparisonPanel::clearResult() {
    if (result_) {
        result_.reset();
        rebuildResults();
    }
}

// Repeats the limits of the button, because the method is public and can be called without it. The
// limit of 8 includes the reference, so there is room for 7 storage sizes.
void StorageComparisonPanel::addSize() {
    if (running_ || static_cast<int>(sizes_.size()) >= kMaxStorageSizes) return;
    // Prices and sizes start open as null. Without a planned replacement the replacement price
    // must be 0 from the start, since the row then has no field in which it could be filled in.
    sizes_.push_back(Json::object({{"capacity", nullptr},
                                   {"power", nullptr},
                                   {"cost", nullptr},
                                   {"replacementCost", replacementPlanned_ ? Json(nullptr) : Json(0)}}));
    shown_.push_back(sizes_.back());
    clearResult();
    buildSizeRows();
    refreshControls();
}

void StorageComparisonPanel::removeSize(int index) {
    if (running_ || static_cast<int>(sizes_.size()) <= kMinStorageSizes) return;
    // Index 0 is refused as well, so the reference remains the first entry.
    if (index <= 0 || index >= static_cast<int>(sizes_.size())) return;
    sizes_.erase(sizes_.begin() + index);
    shown_.erase(shown_.begin() + index);
    clearResult();
    buildSizeRows();
    refreshControls();
}

// Writes the same value to both arrays, so the exact suggestion is replaced only for a field that
// was edited; fields left alone keep their unrounded value for the study. It refreshes the fields
// instead of rebuilding them, because a rebuild would destroy the one being typed in.
void StorageComparisonPanel::setSizeValue(int index, const char* key, const Json& value) {
    if (running_ || index <= 0 || index >= static_cast<int>(sizes_.size())) return;
    sizes_[static_cast<std::size_t>(index)][key] = value;
    // What the user typed is shown as typed.
    shown_[static_cast<std::size_t>(index)][key] = value;
    clearResult();
    refreshControls();
}

// Starts one run and returns while it is still working; the three callbacks further down carry it
// on. running_ is set first and is cleared by finishComparison, so each way out, also the early
// one, has to end there.
void StorageComparisonPanel::runBatterySizeComparison() {
    if (running_) return;
    running_ = true;
    setMessage(QString());
    clearResult();
    tested_ = 0;
    if (!isComparisonCurrent()) {
        setMessage(QString::fromUtf8(kComparisonProjectChanged));
        finishComparison();
        return;
    }
    // The study gets the project as it was at opening, together with the exact sizes and not the
    // rounded ones from the fields.
    Json input = Json::object();
    input["data"] = controller_.referenceData();
    input["project"] = project_;
    input["options"] = Json(sizes_);
    refreshControls();

    job_ = BackgroundJob();
    // A weak pointer, so the callbacks can see that destruction has begun without keeping the
    // marker alive themselves.
    std::weak_ptr<int> life = life_;
    QPointer<StorageComparisonPanel> self(this);
    // The task holds its own copy of the function, so it does not reach into the panel from the
    // worker and a later setStudy leaves this run alone.
    Study study = study_;
    // Adapts the study to the job interface: progress steps are passed on, and the cancel check
    // throws out of the study once the token is cancelled. The returned Json is wrapped in
    // std::any, and the success callback must unwrap exactly that type.
    JobTask task = [study](const Json& in, const JobProgress& progress, const CancellationToken& token) -> std::any {
        return study(in, [&](const Json& step) { progress(step); }, [&] { token.throwIfCancelled(); });
    };
    runBackgroundJob(
        *job_, controller_.dispatcher(), std::move(task), std::move(input),
        [self, life](const Json& step) {
            if (life.expired() || !self) return;
            self->tested_ = static_cast<int>(readNumber(jsonAt(step, "tested")));
            self->refreshControls();
        },
        [self, life](std::any value) {
            if (life.expired() || !self) return;
            // The project can change while the job works. The finished result is then dropped,
            // because its rows belong to the older state.
            if (!self->isComparisonCurrent()) {
                self->setMessage(QString::fromUtf8(kComparisonProjectChanged));
            } else {
                self->result_ = std::any_cast<Json>(std::move(value));
                // Raised for each accepted result, so an export opened on number 3 sees that it is
                // outdated when number 4 arrives.
                ++self->resultGeneration_;
                self->rebuildResults();
                self->scrollToResults();
            }
            // Must follow the rebuild: until now running_ is still true, so the refresh inside
            // rebuildResults left the new export button disabled. The refresh in here enables it
            // if the result has costs.
            self->finishComparison();
        },
        [self, life](std::exception_ptr error) {
            if (life.expired() || !self) return;
            // Rethrows to tell a cancelled run, which gets a fixed text, from a failure, whose
            // sentence is made from the exception.
            try {
                std::rethrow_exception(error);
            } catch (const BackgroundJobCancelled&) {
                self->setMessage(QString::fromUtf8(kComparisonCancelled));
            } catch (...) {
                self->setMessage(qt(errorSentence(std::current_exception())));
            }
            self->finishComparison();
        });
}

// The common end of a run, whether it succeeded, failed, was cancelled or never started. The state
// is cleared before the refresh, which reads it.
void StorageComparisonPanel::finishComparison() {
    job_.reset();
    running_ = false;
    refreshControls();
}

void StorageComparisonPanel::cancelComparison() {
    // The job's failure callback shows "Vergleich abgebrochen." at once and
    // forgets the job; a copy of the handle keeps its state alive meanwhile.
    if (!job_) return;
    BackgroundJob job = *job_;
    cancelBackgroundJob(job);
}

void StorageComparisonPanel::scrollToResults() { showInView(results_); }

// Clears the result area and fills it again from result_. Without a result it stops after clearing
// and hiding the area.
void StorageComparisonPanel::rebuildResults() {
    // takeAt hands over the layout item, which therefore has to be deleted here. Spacings have no
    // widget, hence the test; the widgets themselves go later, through the event loop.
    while (QLayoutItem* item = resultsBox_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    // The stored pointers must go together with the widgets. refreshControls would otherwise still
    // use an export button that is waiting for its deletion.
    cards_.clear();
    adoptButtons_.clear();
    export_ = nullptr;
    heading_ = nullptr;
    results_->setVisible(result_.has_value());
    if (!result_) return;
    const Json& result = *result_;
    const bool hasCosts = jsonAt(result, "hasCosts") == Json(true);

    resultsBox_->addSpacing(8);
    export_ = new QPushButton(QStringLiteral("Jede Speichergröße für Quotara exportieren"), results_);
    connect(export_, &QPushButton::clicked, this, [this] { runWorkspaceAction(this, [this] { exportAllSizes(); }); });
    resultsBox_->addWidget(export_, 0, Qt::AlignLeft);
    auto* heading = boldText(QStringLiteral("Ergebnisse · mittleres Szenario"), results_);
    heading_ = heading;
    resultsBox_->addWidget(heading);
    if (!hasCosts) {
        resultsBox_->addWidget(new HintBox(
            QStringLiteral("Preise offen: nur Energievergleich. Vor einem wirtschaftlichen Vergleich vollständige "
                           "Anlagenpreise bestätigen und alle Speicher- und Austauschpreise ergänzen."),
            results_));
    }
    resultsBox_->addWidget(makeSmallText(
        QStringLiteral("Empfehlungen gelten innerhalb der geprüften Größen und Preisannahmen. Δ Kapitalwert zeigt "
                       "den Vorteil gegenüber derselben PV-Anlage ohne Speicher."),
        results_));
    for (const Json& row : jsonAt(result, "rows")) {
        auto* card = new FormCard(QString(), results_);
        std::string title = jsonAt(row, "name").is_string() ? row["name"].get<std::string>() : std::string();
        // The null test matters for a result without a best row: a row whose id is null too would
        // otherwise get the title. One row can carry both additions.
        if (jsonAt(row, "id") == jsonAt(result, "bestValue") && !jsonAt(result, "bestValue").is_null())
            title += " · Höchster Kapitalwert";
        if (jsonAt(row, "id") == jsonAt(result, "bestAutarky") && !jsonAt(result, "bestAutarky").is_null())
            title += " · Höchste Autarkie";
        card->setTitle(qt(title));
        QStringList lines;
        const Json& autarky = jsonAt(row, "autarky");
        // The study gives a fraction, so 0.634 becomes 63,4 %. A missing number is passed on as
        // NAN, not as 0, which would look like a real result.
        lines << qt("Autarkie " + formatGermanNumber(autarky.is_number() ? readNumber(autarky) * 100.0 : NAN, 1) + " %");
        lines << qt("Netzbezug " + amount(jsonAt(row, "gridImport"), 0) + " kWh/a");
        lines << qt("Weniger Netzbezug " + amount(jsonAt(row, "deltaImport"), 0) + " kWh/a");
        lines << qt("Zusätzlicher Energiewert " + amount(jsonAt(row, "deltaEnergyValue"), 0) +
                    " €/a vor Betriebskosten");
        const Json& deltaCost = jsonAt(row, "deltaCost");
        // A null difference means that a price is open, which is not the same as extra costs of 0
        // €.
        lines << qt("Speichermehrkosten " + (deltaCost.is_null() ? std::string("offen") : amount(deltaCost, 0) + " €"));
        if (hasCosts) {
            lines << qt("Gesamtinvestition " + amount(jsonAt(row, "invest"), 0) + " €");
            lines << qt("Kapitalwert " + amount(jsonAt(row, "npv"), 0) + " €");
            lines << qt("Δ Kapitalwert " + amount(jsonAt(row, "deltaNpv"), 0) + " €");
            const Json& payback = jsonAt(row, "payback");
            lines << qt("Amortisation " +
                        (payback.is_null() ? std::string("nicht im Zeitraum") : amount(payback, 1)) + " Jahre");
        }
        auto* values = new QLabel(lines.join(QLatin1Char('\n')), card);
        values->setObjectName(QStringLiteral("storageCardValues"));
        card->body()->addWidget(values);
        auto* adopt = new QPushButton(QStringLiteral("Als eigene Variante speichern"), card);
        adopt->setEnabled(hasCosts);
        // The handler needs its own copy: row refers into result_, which an edit of the sizes
        // resets.
        const Json rowCopy = row;
        connect(adopt, &QPushButton::clicked, this,
                [this, rowCopy] { runWorkspaceAction(this, [&] { adoptComparisonRowAsVariant(rowCopy); }); });
        card->body()->addWidget(adopt, 0, Qt::AlignLeft);
        resultsBox_->addWidget(card);
        cards_.push_back(card);
        adoptButtons_.push_back(adopt);
    }
    resultsBox_->addWidget(makeSmallText(
        QStringLiteral("Eine gespeicherte Variante verwendet pauschale Kosten ohne Angebotspositionen. Ein konkretes "
                       "Speicherprodukt und seine Kompatibilität müssen anschließend geprüft werden."),
        results_));
    refreshControls();
}

// The dialog gets a check to ask later whether its rows still hold. It fails once the panel is
// gone, the project has changed, the result was cleared or a newer one has taken its place.
void StorageComparisonPanel::exportAllSizes() {
    if (!result_ || running_ || !isComparisonCurrent() || jsonAt(*result_, "hasCosts") != Json(true)) return;
    const QPointer<StorageComparisonPanel> self(this);
    const std::uint64_t generation = resultGeneration_;
    showConfigurationsExportDialog(this, controller_, jsonAt(*result_, "rows"),
                                   [self, generation] {
                                       return self && self->isComparisonCurrent() && self->result_ &&
                                              self->resultGeneration_ == generation;
                                   },
                                   true);
}

// Saves the project held in the row under a free name. Any exception on the way ends as a message
// in the panel and leaves it open; closeRequested is emitted only after the variant was created.
void StorageComparisonPanel::adoptComparisonRowAsVariant(const Json& row) {
    try {
        requireCondition(isComparisonCurrent(), kComparisonProjectChanged);
        revalidateElectricalSelection(controller_);
        std::set<std::string> taken;
        // Names are compared in lower case, so two variants cannot differ by capitals alone.
        for (const GroupVariant& variant : controller_.listGroupVariants()) taken.insert(lowerCaseUnicode(variant.name));
        const std::string base = jsonAt(row, "name").is_string() ? row["name"].get<std::string>() : std::string();
        std::string name = base;
        // Counts up from 2 until the name is free: with "10 kWh" and "10 kWh (2)" taken, the new
        // variant becomes "10 kWh (3)".
        for (int n = 2; taken.count(lowerCaseUnicode(name)) > 0; ++n) name = base + " (" + std::to_string(n) + ")";
        controller_.createVariant(name, false, jsonAt(row, "project"));
    } catch (...) {
        setMessage(qt(errorSentence(std::current_exception())));
        return;
    }
    emit closeRequested();
}

StorageComparisonDialog::StorageComparisonDialog(WorkspaceController& controller, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Speichergrößen automatisch vergleichen"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedSize(1040, 560);
    panel_ = new StorageComparisonPanel(controller, scroll);
    scroll->setWidget(panel_);
    layout->addWidget(scroll);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // A saved variant ends the dialog with accept, the close button with reject, so the two differ
    // in the dialog's result code.
    connect(panel_, &StorageComparisonPanel::closeRequested, this, &QDialog::accept);
}

}  // namespace vantero
