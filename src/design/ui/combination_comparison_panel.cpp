/*
 * Compares the project's saved layout variants, together with extra inverters and storage sizes,
 * in a background job and shows the suggestions that come back. Edits are made on a copy of
 * record_, validated by updateSearchSpace() and handed to onChanged_; record_ itself is replaced
 * only by setRecord(). A run stores its result together with a fingerprint of the inputs it used.
 * refresh() shows that result only while the current inputs still give the same fingerprint, so an
 * outdated comparison disappears without being tracked down by each kind of change. A shown
 * suggestion can become a project variant, and the result can be saved as an HTML page for
 * customers.
 */
#include "design/ui/combination_comparison_panel.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/confirmation_rule.hpp"
#include "design/combination_fingerprint.hpp"
#include "design/customer_comparison_html.hpp"
#include "document/clock.hpp"
#include "document/count_text.hpp"
#include "document/error_sentence.hpp"
#include "document/format_error.hpp"
#include "document/german_number.hpp"
#include "forms/cost_texts.hpp"
#include "results/analysis_workspace.hpp"
#include "results/ui/analysis_field_specs.hpp"
#include "shell/feedback.hpp"
#include "shell/field_list.hpp"
#include "shell/form_cards.hpp"
#include "shell/icons.hpp"
#include "shell/outcome_view.hpp"
#include "shell/workspace_action.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// Applies to the inverter list and the storage list separately.
constexpr int kMaxAlternatives = 6;
// Limits only the line of catalog ids shown as a help; an inverter beyond the first thirty can
// still be entered by its id.
constexpr std::size_t kListedInverters = 30;

// The handler in the constructor copies these same five keys into the job. A field added here but
// not there would accept input and never store it.
std::vector<FieldSpec> jobFields() {
    return {numberFieldSpec("budget", "Maximale Gesamtinvestition € (0 offen)"),
            numberFieldSpec("maxAcKw", "Maximale AC-Leistung kW (0 offen)"),
            numberFieldSpec("maxClippingPercent", "Maximaler AC-Begrenzungsverlust %"),
            numberFieldSpec("minAutarkyPercent", "Minimale Eigenversorgung %"),
            textFieldSpec("source", "Preis-, Montage- und Betriebsannahmen des Suchraums")};
}

std::vector<FieldSpec> inverterColumns() {
    return {textFieldSpec("id", "Katalog-ID des Wechselrichters"),
            numberFieldSpec("costDelta", "Installierter Mehr-/Minderpreis € je Gesamtkombination"),
            numberFieldSpec("replacementCost", "Künftige WR-Ersatzkosten €"),
            textFieldSpec("source", "Preis-/Installationsnachweis")};
}

std::vector<FieldSpec> storageColumns() {
    return {numberFieldSpec("capacity", "Nutzkapazität kWh (0 ohne Speicher)"),
            numberFieldSpec("power", "Lade-/Entladeleistung kW"),
            numberFieldSpec("cost", "Vollständige Speicherinvestition €"),
            numberFieldSpec("replacementCost", "Ersatzkosten €")};
}

// An entry is checked in its dialog by the job's own rules, so that the
// stored job never holds what the validation refuses.
FieldsCheck entryCheck(const char* list) {
    // The entry is placed alone in a default job, so the check judges it without the other lists
    // and limits of the current record. The list name is captured as a bare pointer, which suits
    // the string literals passed by the callers.
    return [list](const Json& values) {
        Json job = defaultOptimizationJob();
        job[list] = Json::array({values});
        validateOptimizationJob(job);
    };
}

QString catalogIdLine(const Json& catalog) {
    QStringList parts;
    for (const Json& product : jsonAt(catalog, "products")) {
        if (jsonAt(product, "category") != Json("inverter")) continue;
        parts << qt(textOf(jsonAt(product, "id")) + " · " + textOf(jsonAt(product, "name")));
        // Counts the inverters collected, not the products visited, so other categories do not use
        // up the limit.
        if (static_cast<std::size_t>(parts.size()) == kListedInverters) break;
    }
    return QStringLiteral("Katalogkennungen: ") + parts.join(QStringLiteral(" | "));
}

}  // namespace

// Names a variant after the goal and the local time of day. With 33900 local seconds the minute of
// the day is 565, which gives 9:25.
std::string defaultCombinationVariantName(const std::string& goal, std::int64_t micros) {
    const std::int64_t local = micros / 1000000 + activeClock().localOffsetSeconds(micros);
    // The remainder is taken twice because it is negative in C++ for a negative time: minute -1
    // becomes -1 + 1440 = 1439, which is 23:59.
    const std::int64_t minuteOfDay = ((local / 60) % 1440 + 1440) % 1440;
    return goal + " " + std::to_string(minuteOfDay / 60) + ":" + std::to_string(minuteOfDay % 60);
}

CombinationComparisonPanel::CombinationComparisonPanel(WorkspaceController& controller, Json record,
                                                       std::function<void(const Json&)> onChanged, QWidget* parent)
    : QWidget(parent), controller_(controller), record_(std::move(record)), onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("combinationComparisonPanel"));
    // runJointComparison() starts its job only through this function object, which adds the
    // controller's dispatcher to the call.
    runner_ = [this](BackgroundJob& job, const std::string& kind, Json input, PlanningResultCallback onResult,
                     JobFailureCallback onFailure) {
        runPlanningJob(job, controller_.dispatcher(), kind, std::move(input), std::move(onResult), std::move(onFailure));
    };
    // No value means the dialog was cancelled; a confirmed but empty name comes back as an empty
    // string, so callers can tell the two apart.
    nameDialog_ = [this](const std::string& preset) -> std::optional<std::string> {
        const std::optional<Json> values =
            showFieldsDialog(this, {textFieldSpec("name", "Variantenname")}, Json::object({{"name", preset}}),
                             QStringLiteral("Vorschlag als eigene Variante"));
        if (!values) return std::nullopt;
        return textOf(jsonAt(*values, "name"));
    };

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new FormCard(QStringLiteral("Gesamtvergleich · Belegung, Geräte und Speicher"), this);
    outer->addWidget(card);
    QVBoxLayout* body = card->body();

    intro_ = makeWrappedText(QString(), card);
    body->addWidget(intro_);
    auto* planner = new QPushButton(QStringLiteral("Tisch-/Dachvarianten aus tatsächlichen Flächen erstellen"), card);
    planner->setFlat(true);
    connect(planner, &QPushButton::clicked, this, [this] {
        // Without a section callback the button does nothing.
        if (openSection_) openSection_(1);
    });
    body->addWidget(planner, 0, Qt::AlignLeft);

    fields_ = new FieldList(record_, jobFields(), [this](const Json& values) {
        runWorkspaceAction(this, [&] {
            // Starting from the whole record keeps the two lists and the confirmation in the job;
            // only the values of this form are replaced.
            Json job = record_;
            for (const char* key : {"budget", "maxAcKw", "maxClippingPercent", "minAutarkyPercent", "source"})
                job[key] = jsonAt(values, key);
            try {
                updateSearchSpace(job);
            } catch (const FormatError& error) {
                // The search space's rules name these values by their keys.
                throw FormatError(fields_->labelledSentence(QString::fromUtf8(error.what())).toStdString());
            }
        });
    }, card);
    body->addWidget(fields_);

    auto* extra = new QWidget(card);
    auto* extraBox = new QVBoxLayout(extra);
    extraBox->setContentsMargins(0, 0, 0, 0);
    catalogIds_ = makeSmallText(QString(), extra);
    // Selectable so that an id can be copied from here into the id field of a new inverter
    // alternative.
    catalogIds_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    extraBox->addWidget(catalogIds_);
    RepeatableEntryList::Config inverterConfig;
    inverterConfig.title = QStringLiteral("Wechselrichteralternative");
    inverterConfig.entries = jsonAt(record_, "inverters");
    inverterConfig.columns = inverterColumns();
    // The prices start as null and not 0, so an amount that was never entered stays distinct from
    // a real price difference of zero.
    inverterConfig.newEntry = [] {
        return Json::object({{"id", ""}, {"costDelta", nullptr}, {"replacementCost", nullptr}, {"source", ""}});
    };
    // The list hands over all its entries, so adding, changing and removing one all arrive here as
    // a replaced array.
    inverterConfig.onChanged = [this](const Json& entries) {
        runWorkspaceAction(this, [&] {
            Json job = record_;
            job["inverters"] = entries;
            updateSearchSpace(job);
        });
    };
    // Runs in the entry's dialog, so a bad value is refused there, before the list changes and the
    // complete job is validated.
    inverterConfig.check = entryCheck("inverters");
    inverterConfig.maxEntries = kMaxAlternatives;
    inverters_ = new RepeatableEntryList(inverterConfig, extra);
    extraBox->addWidget(inverters_);
    RepeatableEntryList::Config storageConfig;
    storageConfig.title = QStringLiteral("Speichergröße als Auslegungssensitivität");
    storageConfig.entries = jsonAt(record_, "storage");
    storageConfig.columns = storageColumns();
    // A capacity of 0 has its own meaning here, no storage, so blank entries must start as null.
    storageConfig.newEntry = [] {
        return Json::object({{"capacity", nullptr}, {"power", nullptr}, {"cost", nullptr}, {"replacementCost", nullptr}});
    };
    storageConfig.onChanged = [this](const Json& entries) {
        runWorkspaceAction(this, [&] {
            Json job = record_;
            job["storage"] = entries;
            updateSearchSpace(job);
        });
    };
    storageConfig.check = entryCheck("storage");
    storageConfig.maxEntries = kMaxAlternatives;
    storage_ = new RepeatableEntryList(storageConfig, extra);
    extraBox->addWidget(storage_);
    extraBox->addWidget(makeSmallText(
        QStringLiteral("Wirkungsgrad und Alterung bleiben die ausdrücklichen Speicherannahmen der Ausgangsvariante. "
                       "Paketgeräte und Parkspeicher werden als vollständige, separat geplante Ausgangsvarianten "
                       "verglichen."),
        extra));
    alternatives_ = new CollapsibleGroup(QStringLiteral("combinationAlternatives"),
                                         QStringLiteral("Zusätzliche Wechselrichter und Speichergrößen"), extra, false,
                                         card);
    body->addWidget(alternatives_);

    confirmed_ = new QCheckBox(QStringLiteral("Suchraum und vollständige Kostenannahmen geprüft"), card);
    // clicked is emitted only for user action, so the setChecked() in refresh() does not come back
    // here.
    connect(confirmed_, &QCheckBox::clicked, this, [this](bool on) {
        runWorkspaceAction(this, [&] {
            Json job = record_;
            job["confirmed"] = on;
            // The second argument keeps the confirmation; without it the tick just set would be
            // open to the clearing meant for changed assumptions.
            updateSearchSpace(job, true);
        });
        // If the update is refused, the box already shows the new tick while record_ does not have
        // it; this puts the box back.
        refresh();
    });
    body->addWidget(confirmed_);

    auto* runRow = new QHBoxLayout();
    spinner_ = new QProgressBar(card);
    // An empty range turns the progress bar into a busy indicator, as the job reports no
    // percentage here.
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedSize(18, 18);
    run_ = new QPushButton(card);
    run_->setIcon(appIcon(AppIcon::SectionAnalysis));
    connect(run_, &QPushButton::clicked, this, [this] { runWorkspaceAction(this, [this] { runJointComparison(); }); });
    runRow->addWidget(spinner_);
    runRow->addWidget(run_);
    runRow->addStretch();
    body->addLayout(runRow);

    error_box_ = new HintBox(QString(), card);
    error_box_->setObjectName(QStringLiteral("combinationError"));
    body->addWidget(error_box_);

    resultArea_ = new QWidget(card);
    resultBox_ = new QVBoxLayout(resultArea_);
    resultBox_->setContentsMargins(0, 0, 0, 0);
    body->addWidget(resultArea_);
    refresh();
}

// life_ goes first so that a callback arriving from now on finds it expired and returns. The
// QPointer in those callbacks is not enough: it turns null only in the base class destructors,
// which run after this body.
CombinationComparisonPanel::~CombinationComparisonPanel() {
    life_.reset();
    BackgroundJob job = job_;
    cancelBackgroundJob(job);
}

// A kept result is not dropped here. refresh() compares fingerprints, hides the result if the new
// record differs from the one it was computed for, and leaves it visible if it does not.
void CombinationComparisonPanel::setRecord(Json record) {
    record_ = std::move(record);
    refresh();
}

// Returns the fingerprint of everything a comparison depends on: the job, the project's variants
// and the catalog. It is asked for on each refresh with a result, so it is cached under a key of
// revision numbers and the job's canonical JSON. The reference leads to the cached member, which a
// later call may overwrite; a caller that needs the value for longer must copy it, as
// runJointComparison() does.
const std::string& CombinationComparisonPanel::fingerprintComparisonInputs() {
    FingerprintKey key{controller_.projectId(),        controller_.editRevision(),     controller_.catalogGeneration(),
                       controller_.variantRevision(),  controller_.companyRevision(), canonicalJson(record_)};
    // The key is compared before the variants are listed, so an unchanged state costs no reading
    // of whole projects.
    if (cachedKey_ && *cachedKey_ == key) return cachedFingerprint_;
    const std::vector<GroupVariant> variants = controller_.listGroupVariants();
    std::vector<ComparisonEntry> entries;
    entries.reserve(variants.size());
    // The entries hold pointers into variants, which therefore has to live until the fingerprint
    // is computed.
    for (const GroupVariant& variant : variants) entries.push_back({variant.id, &variant.project});
    // The namespace is spelled out because the plain name would find this member function first
    // and hide the free function.
    cachedFingerprint_ = vantero::fingerprintComparisonInputs(record_, entries, controller_.catalog());
    // Set only after the fingerprint succeeded, so an exception on the way never pairs the new key
    // with an old value.
    cachedKey_ = std::move(key);
    return cachedFingerprint_;
}

// Asks whether the area would be visible if the panel were, so the answer does not depend on the
// panel being on screen.
bool CombinationComparisonPanel::resultShown() const { return resultArea_->isVisibleTo(this); }
QString CombinationComparisonPanel::errorText() const { return error_ ? qt(*error_) : QString(); }
QString CombinationComparisonPanel::countsText() const { return resultShown() && counts_ ? counts_->text() : QString(); }
QString CombinationComparisonPanel::catalogIdsText() const { return catalogIds_->text(); }
QString CombinationComparisonPanel::introText() const { return intro_->text(); }

// Brings all widgets in line with record_, busy_, error_ and result_. It can run at any time,
// including during a calculation, and touches the lists and the result area only when their
// content differs.
void CombinationComparisonPanel::refresh() {
    // Only a kept result needs the fingerprint; the intro needs the count.
    std::string fingerprint;
    try {
        if (result_) fingerprint = fingerprintComparisonInputs();
        const auto countKey = std::make_pair(controller_.projectId(), controller_.variantRevision());
        // The variants are listed again only after a change of project or of its variants. The key
        // is stored after the listing, so a listing that throws is tried again at the next
        // refresh.
        if (countKey != countKey_) {
            variantCount_ = controller_.listGroupVariants().size();
            countKey_ = countKey;
        }
    } catch (...) {
        // Without the store's variants nothing can be compared; say why.
        error_ = errorSentence(std::current_exception());
    }
    intro_->setText(QString::fromStdString(
        countText(variantCount_, "gespeicherte Belegungsvariante", "gespeicherte Belegungsvarianten") +
        " im Suchraum. Bestehende Gerätekombinationen werden immer berücksichtigt. Zusätzliche Wechselrichter brauchen "
        "einen vollständigen installierten Mehr-/Minderpreis gegenüber jeder Ausgangsvariante in derselben "
        "Preisbasis."));
    fields_->setValues(record_);
    catalogIds_->setText(catalogIdLine(controller_.catalog()));
    // Canonical JSON makes the comparison independent of key order. Setting entries only on a real
    // difference leaves the list widget undisturbed when its own edit comes back through
    // setRecord().
    if (canonicalJson(inverters_->entries()) != canonicalJson(jsonAt(record_, "inverters")))
        inverters_->setEntries(jsonAt(record_, "inverters"));
    // The storage list follows the same rule as the inverter list.
    if (canonicalJson(storage_->entries()) != canonicalJson(jsonAt(record_, "storage")))
        storage_->setEntries(jsonAt(record_, "storage"));
    const bool confirmed = jsonAt(record_, "confirmed") == Json(true);
    if (confirmed_->isChecked() != confirmed) confirmed_->setChecked(confirmed);
    // Disabling the focused button would hand focus on and scroll the page there.
    if (busy_ && run_->hasFocus()) run_->clearFocus();
    run_->setEnabled(!busy_);
    run_->setText(busy_ ? QStringLiteral("Kombinationen werden berechnet …")
                        : QStringLiteral("Zulässige Kombinationen vergleichen"));
    run_->setIcon(busy_ ? QIcon() : appIcon(AppIcon::SectionAnalysis));
    spinner_->setVisible(busy_);
    error_box_->setText(error_ ? qt(*error_) : QString());
    error_box_->setVisible(error_.has_value());

    // An empty fingerprint means that the variants could not be read above; the result then stays
    // hidden, because nothing proves that it still fits.
    const bool show = result_ && !fingerprint.empty() && resultFingerprint_ == fingerprint;
    resultArea_->setVisible(show);
    const std::string key = show ? resultFingerprint_ : std::string();
    // An unchanged key keeps the existing cards, so refreshes during typing do not rebuild them.
    // The second condition covers a result that should be visible but has no widgets yet.
    if (key != shownKey_ || (show && cards_.empty() && counts_ == nullptr)) {
        shownKey_ = key;
        rebuildResult();
    }
}

// Empties the result area and, if a result is to be shown, fills it from result_. shownKey_ must
// be set beforehand, since an empty key means that nothing is to be built.
void CombinationComparisonPanel::rebuildResult() {
    while (QLayoutItem* item = resultBox_->takeAt(0)) {
        // Deleting a layout item does not delete its widget. The widget goes by deleteLater(), so
        // a button inside a removed card can finish its own click handler first.
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    // These containers and the two pointers below refer to widgets that are about to be deleted
    // and must not outlast them.
    cards_.clear();
    adoptButtons_.clear();
    counts_ = nullptr;
    save_ = nullptr;
    if (shownKey_.empty() || !result_) return;
    const Json& result = *result_;
    const Json& rows = jsonAt(result, "rows");
    const Json& rejected = jsonAt(result, "rejected");
    counts_ = new QLabel(
        QString::fromStdString(countText(rows.is_array() ? rows.size() : 0, "zulässige Kombination",
                                         "zulässige Kombinationen") +
                               " · " + std::to_string(rejected.is_array() ? rejected.size() : 0) + " ausgeschlossen"),
        resultArea_);
    resultBox_->addWidget(counts_);
    for (const Json& suggestion : jsonAt(result, "suggestions")) {
        // A suggestion carries only a goal, a reason and the id of its row; the figures come from
        // the row with the same id. The first match counts, and a suggestion without a matching
        // row gets no card.
        const Json* row = nullptr;
        for (const Json& candidate : rows) {
            if (jsonAt(candidate, "id") == jsonAt(suggestion, "id")) {
                row = &candidate;
                break;
            }
        }
        if (!row) continue;
        QWidget* card = buildSuggestionCard(suggestion, *row);
        resultBox_->addWidget(card);
        cards_.push_back(card);
    }
    const Json& differences = jsonAt(result, "assumptionDifferences");
    // The hint appears only if the compared variants rest on differing assumptions.
    if (differences.is_array() && !differences.empty()) {
        QStringList texts;
        for (const Json& text : differences) texts << qt(textOf(text));
        resultBox_->addWidget(
            new HintBox(QStringLiteral("Abweichende Vergleichsannahmen: ") + texts.join(QStringLiteral(", ")), resultArea_));
    }
    // Built even when nothing was excluded; the collapsed group then has no entries.
    auto* rejectedBody = new QWidget(resultArea_);
    auto* rejectedBox = new QVBoxLayout(rejectedBody);
    rejectedBox->setContentsMargins(0, 0, 0, 0);
    for (const Json& entry : rejected) {
        auto* title = new QLabel(qt(textOf(jsonAt(entry, "name"))), rejectedBody);
        title->setStyleSheet(QStringLiteral("font-weight: 600;"));
        rejectedBox->addWidget(title);
        rejectedBox->addWidget(makeSmallText(qt(textOf(jsonAt(entry, "reason"))), rejectedBody));
    }
    resultBox_->addWidget(new CollapsibleGroup(QStringLiteral("combinationRejected"),
                                               QStringLiteral("Ausgeschlossene Kombinationen und Gründe"), rejectedBody,
                                               false, resultArea_));
    resultBox_->addWidget(makeSmallText(qt(textOf(jsonAt(result, "scope"))), resultArea_));
    save_ = new QPushButton(appIcon(AppIcon::Save), QStringLiteral("Übersicht für Kunden als HTML speichern"), resultArea_);
    connect(save_, &QPushButton::clicked, this, [this] { runWorkspaceAction(this, [this] { saveCustomerComparison(); }); });
    resultBox_->addWidget(save_, 0, Qt::AlignLeft);
}

// Builds one card from two sources: the goal and its reasoning come from the suggestion, the name
// and figures from the row. The button is also recorded in adoptButtons_, in the same order as the
// cards.
QWidget* CombinationComparisonPanel::buildSuggestionCard(const Json& suggestion, const Json& row) {
    auto* card = new QFrame(resultArea_);
    card->setObjectName(QStringLiteral("suggestionCard"));
    card->setFrameShape(QFrame::StyledPanel);
    auto* box = new QVBoxLayout(card);
    box->setContentsMargins(18, 18, 18, 18);
    const std::string goal = textOf(jsonAt(suggestion, "goal"));
    auto* title = new QLabel(qt(goal), card);
    QFont font = title->font();
    font.setPointSize(20);
    font.setBold(true);
    title->setFont(font);
    box->addWidget(title);
    box->addWidget(new QLabel(qt(textOf(jsonAt(row, "name"))), card));
    box->addWidget(new QLabel(qt(formatGermanNumber(jsonAt(row, "kwp"), 2) + " kWp · " +
                                 formatGermanNumber(jsonAt(row, "acKw"), 2) + " kW AC · " +
                                 formatGermanNumber(jsonAt(row, "storageKwh"), 1) + " kWh Speicher"),
                              card));
    // The value is stored as a fraction and shown in percent: 0.634 becomes 63,4 %. Anything that
    // is not a number is shown as zero.
    const Json& autarky = jsonAt(row, "autarky");
    box->addWidget(new QLabel(qt("Investition " + formatEuro(jsonAt(row, "invest")) + " · Projektkapitalwert " +
                                 formatEuro(jsonAt(row, "npv")) + " · Eigenversorgung " +
                                 formatGermanNumber(autarky.is_number() ? readNumber(autarky) * 100.0 : 0.0, 1) + " %"),
                              card));
    box->addWidget(makeWrappedText(qt(textOf(jsonAt(suggestion, "reason"))), card));
    box->addWidget(makeSmallText(qt(textOf(jsonAt(row, "reason"))), card));
    // Marks rows whose storage is only an assumed size, so the card reminds the user that
    // compatibility has yet to be shown.
    if (jsonAt(row, "storageAssumption") == Json(true)) {
        box->addWidget(makeSmallText(
            QStringLiteral("Kapazitätssensitivität: konkrete Speicher-/WR-Kompatibilität vor Ausführung nachweisen."), card));
    }
    auto* adopt = new QPushButton(QStringLiteral("Als Projektvariante übernehmen"), card);
    // row refers into result_, which an edit or a new run can discard while the button still
    // exists; the handler therefore owns a copy.
    const Json rowCopy = row;
    connect(adopt, &QPushButton::clicked, this, [this, rowCopy, goal] {
        const QPointer<CombinationComparisonPanel> self(this);
        // An exception must not leave a slot, so each one is caught here and shown. The name
        // dialog runs inside the call and the panel may be gone afterwards, hence the check of
        // self.
        try {
            adoptCombinationAsVariant(rowCopy, goal);
        } catch (...) {
            if (self) showErrorSnackBar(self, std::current_exception());
        }
    });
    box->addWidget(adopt, 0, Qt::AlignLeft);
    adoptButtons_.push_back(adopt);
    return card;
}

// The one way in which edits of the search space leave the panel. It throws if the job breaks the
// document rules, and then neither the kept result nor the stored job has changed. On success the
// result is dropped and the job goes to onChanged_; record_ is not written here.
void CombinationComparisonPanel::updateSearchSpace(const Json& job, bool keepConfirmation) {
    Json copy = job;
    // Compares against record_, so it has to run while that still holds the job before the edit.
    // The tick vouches for particular assumptions and should not carry over to others.
    if (!keepConfirmation) clearConfirmationOnChange(record_, copy, "confirmed", false);
    // The document rules first: the autosave would refuse anything else.
    validateOptimizationJob(copy);
    // Dropped only after validation, so a refused edit does not cost the user a finished
    // comparison.
    result_.reset();
    resultFingerprint_.clear();
    onChanged_(copy);
}

// Starts one comparison and returns at once; the outcome arrives in finishRun(), whether as a
// result, as a failure of the job or as an exception while the input is gathered.
void CombinationComparisonPanel::runJointComparison() {
    // Covers calls that do not come from the button, which is disabled while a run is going on.
    if (busy_) return;
    busy_ = true;
    error_.reset();
    // Shows the busy state and removes the old error before the variants are read.
    refresh();
    std::string fingerprint;
    try {
        // Taken before the input is gathered, so a change made at any time during the run shows up
        // as a difference in finishRun().
        fingerprint = fingerprintComparisonInputs();
        Json entries = Json::array();
        for (GroupVariant& variant : controller_.listGroupVariants()) {
            entries.push_back(
                Json::object({{"id", variant.id}, {"project", std::move(variant.project)}, {"name", variant.name}}));
        }
        // The input carries complete projects, catalog and reference data, so the job does not
        // depend on the controller's later state.
        Json input = Json::object();
        input["settings"] = record_;
        input["data"] = controller_.referenceData();
        input["catalog"] = controller_.catalog();
        input["entries"] = std::move(entries);
        // A weak pointer, as holding life_ itself would keep it from expiring when the panel is
        // destroyed.
        std::weak_ptr<int> life = life_;
        QPointer<CombinationComparisonPanel> self(this);
        job_ = BackgroundJob();
        runner_(
            job_, "joint", std::move(input),
            [self, life, fingerprint](Json result) {
                if (life.expired() || !self) return;
                self->finishRun(std::move(result), fingerprint, nullptr);
            },
            [self, life, fingerprint](std::exception_ptr error) {
                if (life.expired() || !self) return;
                self->finishRun(std::nullopt, fingerprint, error);
            });
    } catch (...) {
        // Without this the panel would stay busy for good if reading the variants or starting the
        // job failed.
        finishRun(std::nullopt, fingerprint, std::current_exception());
    }
}

// Ends a run and settles what is shown. An earlier result survives a failed run and stays visible
// if its fingerprint still matches the inputs.
void CombinationComparisonPanel::finishRun(std::optional<Json> result, const std::string& fingerprint,
                                           std::exception_ptr error) {
    // Reset before the refresh() below, which enables the run button again according to this flag.
    busy_ = false;
    if (!error) {
        try {
            // A result computed from inputs that have changed since is turned into an error, so it
            // takes the same path as a failed job and is never stored.
            requireCondition(fingerprintComparisonInputs() == fingerprint, kCombinationInputsChanged);
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (error) {
        error_ = errorSentence(error);
    } else {
        result_ = std::move(result);
        resultFingerprint_ = fingerprint;
    }
    refresh();
    // Comes after refresh(), because the error box or result area has to be visible before it can
    // be brought into view.
    showInView(error ? static_cast<QWidget*>(error_box_) : resultArea_);
}

// Creates a project variant from the row's complete project. It throws when the result no longer
// fits the inputs; the click handler on the card shows that to the user.
void CombinationComparisonPanel::adoptCombinationAsVariant(const Json& row, const std::string& goal) {
    const QPointer<CombinationComparisonPanel> self(this);
    // Checked before the dialog so that nobody names a suggestion that can no longer be adopted.
    requireCondition(result_ && resultFingerprint_ == fingerprintComparisonInputs(), kCombinationBaseChanged);
    const std::optional<std::string> name =
        nameDialog_(defaultCombinationVariantName(goal, activeClock().nowMicros()));
    // self is tested first, because nothing of the panel may be used if it was destroyed during
    // the dialog. No name means the user cancelled.
    if (!self || !name) return;
    // Checked a second time because the dialog runs its own event loop, in which the project, the
    // catalog or the result may have changed.
    requireCondition(result_ && resultFingerprint_ == fingerprintComparisonInputs(), kCombinationBaseChanged);
    controller_.createVariant(*name, false, jsonAt(row, "project"));
    if (openSection_) openSection_(6);
}

void CombinationComparisonPanel::saveCustomerComparison() {
    // The page is built from result_ and not from the widgets, so there is nothing to save without
    // a result.
    if (!result_) return;
    saveBytesWithDialog(this, QString::fromUtf8(kCustomerComparisonFileName),
                        buildCustomerComparisonHtml(controller_.project(), *result_, localTodayIso()),
                        QStringLiteral("text/html"));
}

}  // namespace vantero
