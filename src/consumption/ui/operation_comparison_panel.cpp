/*
 * Imports measured operating data from a CSV file, compares it with the last calculated plan and
 * shows totals, months and an export. An import parses the file and hands the record to
 * onChanged_; the panel does not keep it itself, but receives the stored record through
 * setRecord(). refresh() derives the whole display from record_ and the controller's lastResult,
 * and the comparison is held in memory and not written into the record. Source text and interval
 * are inputs for the next import and do not alter data already stored.
 */
#include "consumption/ui/operation_comparison_panel.hpp"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "consumption/operating_data_csv.hpp"
#include "consumption/operation_comparison.hpp"
#include "document/error_sentence.hpp"
#include "document/figure_text.hpp"
#include "document/german_number.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/icons.hpp"
#include "shell/workspace_action.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Scales a fraction to percent, so 0.125 becomes 12.5 before formatting. The sign is left to the
// caller, and a value that is not a number gives a dash.
std::string percent(const Json& fraction) {
    return fraction.is_number() ? formatGermanNumber(readNumber(fraction) * 100.0, 1) : std::string("–");
}

constexpr const char* kFormatNote =
    "Zeitstempel;PV_kWh;Bezug_kWh;Einspeisung_kWh;POA_Ist_Whm2;POA_Referenz_Whm2\nNicht vorhandene "
    "Bezug-/Einspeise-/POA-Werte leer lassen. PV-Erzeugung als Intervallenergie vom Wechselrichter/"
    "Erzeugungszähler, kein kumulativer Zählerstand. POA-Ist und Referenz beziehen sich auf dieselbe Modulebene "
    "und denselben Zeitraum.";

}  // namespace

// The controller is held by reference and must outlive the panel. The widgets are all created
// before the closing refresh(), which sets their texts and visibility.
OperationComparisonPanel::OperationComparisonPanel(WorkspaceController& controller, Json record,
                                                   std::function<void(const Json&)> onChanged, QWidget* parent)
    : QWidget(parent), controller_(controller), record_(std::move(record)), onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("operationComparisonPanel"));
    // Offers the stored source text again for the next import. setRecord() does not repeat this,
    // so text the user has typed meanwhile is kept.
    if (const Json& source = jsonAt(record_, "source"); source.is_string()) source_ = source.get<std::string>();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new FormCard(QStringLiteral("Betriebsdaten · Soll/Ist und Wetterbezug"), this);
    outer->addWidget(card);
    QVBoxLayout* body = card->body();

    GermanNumberField::Config sourceConfig;
    sourceConfig.label = QStringLiteral("Messgeräte, AC-Messpunkt, Zeitbasis und POA-Quellen");
    sourceConfig.value = source_;
    sourceConfig.numberMode = false;
    sourceField_ = new GermanNumberField(sourceConfig, card);
    // The long label needs more than a number field's width.
    sourceField_->setFixedWidth(560);
    // Typing changes source_ alone; the text reaches a record with the next import. A value that
    // is not a string empties it.
    sourceField_->onChanged = [this](const Json& value) {
        source_ = value.is_string() ? value.get<std::string>() : std::string();
    };
    body->addWidget(sourceField_);

    body->addWidget(new QLabel(QStringLiteral("Messintervall"), card));
    interval_ = new QComboBox(card);
    interval_->addItem(QStringLiteral("60 Minuten"), 60);
    interval_->addItem(QStringLiteral("15 Minuten"), 15);
    // Connected after the items were added, so the automatic selection of the first one does not
    // call the lambda. minutes_ already starts at 60, which matches that first item. The minutes
    // come from the item data, not from the label or the position.
    connect(interval_, &QComboBox::currentIndexChanged, this,
            [this](int index) { minutes_ = interval_->itemData(index).toInt(); });
    body->addWidget(interval_, 0, Qt::AlignLeft);
    body->addSpacing(12);
    body->addWidget(makeSmallText(QString::fromUtf8(kFormatNote), card));

    import_ = new QPushButton(appIcon(AppIcon::Import), QStringLiteral("Mess-CSV importieren"), card);
    connect(import_, &QPushButton::clicked, this,
            [this] { runWorkspaceAction(this, [this] { importOperatingDataCsv(); }); });
    body->addWidget(import_, 0, Qt::AlignLeft);
    stored_ = makeSmallText(QString(), card);
    body->addWidget(stored_);
    // Shown when measurements are stored but no calculation result exists to compare them with.
    needsResult_ = new HintBox(
        QStringLiteral("Zuerst die aktuelle Planung berechnen. Danach werden ausschließlich die tatsächlich "
                       "vorhandenen Messintervalle verglichen."),
        card);
    body->addWidget(needsResult_);

    // Summary, months, scope note and export button share this parent, so a single visibility
    // switch covers them all.
    comparisonArea_ = new QWidget(card);
    auto* area = new QVBoxLayout(comparisonArea_);
    area->setContentsMargins(0, 0, 0, 0);
    summary_ = new HintBox(QString(), comparisonArea_);
    summary_->setObjectName(QStringLiteral("operationSummary"));
    area->addWidget(summary_);
    // Stays empty here; refresh() fills it with one label for a month that has data.
    months_ = new QVBoxLayout();
    area->addLayout(months_);
    area->addWidget(makeSmallText(QString::fromUtf8(kOperationComparisonScope), comparisonArea_));
    export_ = new QPushButton(appIcon(AppIcon::Save), QStringLiteral("Vergleich mit Quellen exportieren"),
                              comparisonArea_);
    connect(export_, &QPushButton::clicked, this,
            [this] { runWorkspaceAction(this, [this] { exportOperationComparison(); }); });
    area->addWidget(export_, 0, Qt::AlignLeft);
    body->addWidget(comparisonArea_);

    error_box_ = new HintBox(QString(), card);
    error_box_->setObjectName(QStringLiteral("operationError"));
    body->addWidget(error_box_);
    refresh();
}

void OperationComparisonPanel::setRecord(Json record) {
    record_ = std::move(record);
    refresh();
}

// Texts for callers that want to know what the panel currently says. isVisibleTo(this) asks
// whether a widget would be visible if the panel were, so the answer holds even while the panel
// itself is not on screen. The summary depends on comparison_, because its box keeps the previous
// text when hidden.
QString OperationComparisonPanel::errorText() const { return error_ ? qt(*error_) : QString(); }
QString OperationComparisonPanel::summaryText() const { return comparison_ ? summary_->text() : QString(); }
QString OperationComparisonPanel::storedText() const { return stored_->isVisibleTo(this) ? stored_->text() : QString(); }
bool OperationComparisonPanel::asksForCalculation() const { return needsResult_->isVisibleTo(this); }

// Gives one text per month line on display, so fewer than twelve when months lack data. Layout
// items that are not labels are passed over.
std::vector<QString> OperationComparisonPanel::monthTexts() const {
    std::vector<QString> texts;
    for (int i = 0; i < months_->count(); ++i) {
        if (auto* label = qobject_cast<QLabel*>(months_->itemAt(i)->widget())) texts.push_back(label->text());
    }
    return texts;
}

// Three cases: no record hides the stored line, the hint and the comparison; a record without a
// result shows the hint; a record with a result shows the comparison. If comparing throws,
// comparison_ stays empty, the area is hidden and the error box explains why.
void OperationComparisonPanel::refresh() {
    const bool stored = record_.is_object();
    const Json* result = controller_.lastResult ? &*controller_.lastResult : nullptr;
    // Emptied first, so figures of an earlier record or result cannot remain when the new
    // comparison fails or is not possible.
    comparison_.reset();
    if (stored && result) {
        // Recomputed on every build, so it follows each new calculation.
        try {
            comparison_ = compareOperationWithPlan(record_, *result);
        } catch (...) {
            error_ = errorSentence(std::current_exception());
        }
    }
    stored_->setVisible(stored);
    if (stored) {
        stored_->setText(qt(figureText(static_cast<double>(jsonAt(record_, "rows").size()), Figure::Count) +
                            " gespeicherte Messintervalle · " +
                            (jsonAt(record_, "source").is_string() ? record_["source"].get<std::string>() : "")));
    }
    needsResult_->setVisible(stored && !result);
    comparisonArea_->setVisible(comparison_.has_value());
    // takeAt() removes the item from the layout and passes its ownership on, but leaves the label
    // alive, so both have to be disposed of. The old lines are out of the layout at once, even
    // though deleteLater() destroys the labels later.
    while (QLayoutItem* item = months_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    if (comparison_) {
        const Json& c = *comparison_;
        const std::string relative = percent(jsonAt(c, "relative"));
        const Json& weather = jsonAt(c, "weatherDeviation");
        summary_->setText(qt(
            percent(jsonAt(c, "coverage")) + " % Jahresabdeckung · Ist " + formatGermanNumber(c["measured"], 1) +
            " kWh · Plan für dieselben Intervalle " + formatGermanNumber(c["planned"], 1) + " kWh · Abweichung " +
            relative + " %\nPOA-bezogener Vergleich: " + formatGermanNumber(c["weatherIntervals"], 0) +
            " Intervalle · Abweichung " + (weather.is_number() ? percent(weather) : std::string("nicht verfügbar")) +
            " % · " + formatGermanNumber(c["warnings"], 0) + " auffällige Intervalle"));
        // Months are numbered by position and the counter also advances for skipped ones. With
        // data in the third entry alone, the single line reads "Monat 3".
        int month = 1;
        for (const Json& m : c["monthly"]) {
            if (readNumber(jsonAt(m, "count")) > 0) {
                auto* line = new QLabel(
                    qt("Monat " + std::to_string(month) + " · " + formatGermanNumber(m["count"], 0) +
                       " Intervalle\nIst " + formatGermanNumber(m["measured"], 1) + " / Plan " +
                       formatGermanNumber(m["planned"], 1) + " kWh"),
                    comparisonArea_);
                months_->addWidget(line);
            }
            ++month;
        }
    }
    error_box_->setText(error_ ? qt(*error_) : QString());
    error_box_->setVisible(error_.has_value());
}

void OperationComparisonPanel::importOperatingDataCsv() {
    // The file dialog waits for the planner; an edit or a switch of the
    // project meanwhile must not receive this file.
    const std::string projectId = controller_.projectId();
    const std::int64_t revision = controller_.editRevision();
    const QPointer<OperationComparisonPanel> self(this);
    try {
        const std::optional<std::string> text =
            pickTextFile(this, {QStringLiteral("csv")}, 8388608, QStringLiteral("Betriebsdaten"));
        // self is tested first: once the panel is gone, not even controller_ may be read. A
        // cancelled dialog leaves record and error as they were.
        if (!self || !text) return;
        requireCondition(controller_.projectId() == projectId && controller_.editRevision() == revision,
                         kProjectChangedDuringImport);
        // Source and interval are read after the dialog has closed, as they stand at that moment.
        // The project comparison precedes this, so a file chosen for another state of the project
        // is not even parsed.
        Json record = parseOperatingDataCsv(*text, source_, minutes_);
        // The callback runs foreign code that may rebuild the screen and delete this panel, hence
        // the second test of self before a member is used.
        onChanged_(record);
        if (!self) return;
        // Cleared before refresh(), which sets it anew if the imported data cannot be compared.
        error_.reset();
    } catch (...) {
        if (!self) return;
        error_ = errorSentence(std::current_exception());
    }
    refresh();
}

// Returns without a dialog when there is no comparison, since a caller can reach this method
// without the button. The file joins the comparison with the source text of the measurements and
// the project's meta entry, so the figures stay traceable outside the program.
void OperationComparisonPanel::exportOperationComparison() {
    if (!comparison_) return;
    Json value = Json::object();
    value["source"] = jsonAt(record_, "source");
    value["project"] = jsonAt(controller_.project(), "meta");
    value["comparison"] = *comparison_;
    saveJsonWithDialog(this, QStringLiteral("Vantero-Betriebsvergleich.json"), value);
}

}  // namespace vantero
