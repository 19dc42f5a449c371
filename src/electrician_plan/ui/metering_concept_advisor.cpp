/*
 * Guides the user to a metering concept: questions as choices, suggestions as cards with a button
 * to adopt them, and a collapsible list of reasons and next steps. The widget stores nothing in
 * the project itself; answers and adopted concepts leave through onAnswer_ and onApply_, and what
 * they change becomes visible with the next refresh. That call derives the recommendation from the
 * project, updates summary and questions, and rebuilds cards and lines when their content differs
 * from what was last built.
 */
#include "electrician_plan/ui/metering_concept_advisor.hpp"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "electrician_plan/connection_checklist.hpp"
#include "electrician_plan/metering_advisor.hpp"
#include "engine/energy/ground_park.hpp"
#include "shell/feedback.hpp"
#include "shell/form_cards.hpp"
#include "shell/icons.hpp"
#include "shell/labelled_combo.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }
// A missing answer or other value that is not a string becomes an empty text instead of an
// exception.
QString qt(const Json& value) { return value.is_string() ? qt(value.get<std::string>()) : QString(); }

// The host's store may refuse; its sentence goes to the snack bar, never
// out of the Qt slot.
void guarded(QWidget* context, const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        showErrorSnackBar(context, error);
    }
}

// Empties a layout for a rebuild. takeAt hands over the item and returns null once nothing is
// left, which ends the loop.
void clearLayout(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Later: the button being clicked may be among them.
        if (QWidget* widget = item->widget()) {
            // deleteLater takes effect only back in the event loop; without hiding, the old widget
            // could still be seen beside its replacement.
            widget->hide();
            widget->deleteLater();
        }
        // The layout item does not own its widget, so it is deleted separately and at once.
        delete item;
    }
}

}  // namespace

MeteringConceptAdvisor::MeteringConceptAdvisor(OnAnswer onAnswer, OnApply onApply, QWidget* parent)
    : QWidget(parent), onAnswer_(std::move(onAnswer)), onApply_(std::move(onApply)) {
    setObjectName(QStringLiteral("meteringConceptAdvisor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("Messkonzept finden"), this);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    column->addWidget(title);
    summary_ = makeWrappedText(QString(), this);
    column->addWidget(summary_);

    // The choices are created once and stay; refresh changes just their visibility and value. That
    // way a choice is not destroyed while its own callback runs.
    for (const MeteringQuestion& q : meteringAdvisorQuestions()) {
        auto* combo = new LabelledCombo(QString::fromUtf8(q.label), this);
        LabelledCombo::Entries entries;
        for (const MeteringOption& o : q.options) entries.emplace_back(QString::fromUtf8(o.value), QString::fromUtf8(o.label));
        combo->setEntries(entries);
        const std::string key = q.key;
        combo->onChosen = [this, key](const QString& value) {
            // Capturing by reference is fine here, because guarded runs the action before it
            // returns.
            if (onAnswer_) guarded(this, [&] { onAnswer_(key, value.toStdString()); });
        };
        column->addWidget(combo);
        questions_[key] = combo;
    }

    // Cards get a container of their own, so that clearing them leaves the questions and the
    // reasons alone. rebuildCards finds the container again as the layout's parent widget.
    auto* cards = new QWidget(this);
    cards_ = new QVBoxLayout(cards);
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(8);
    column->addWidget(cards);

    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    // The bullet lines likewise have a separate container; the hint and the small text below it
    // survive a rebuild.
    auto* lines = new QWidget(content);
    lines_ = new QVBoxLayout(lines);
    lines_->setContentsMargins(0, 0, 0, 0);
    contentColumn->addWidget(lines);
    contentColumn->addWidget(buildHintBox(
        QStringLiteral("Die Übernahme wählt die Konzeptart. Zähleranordnung und Netzbetreiberfreigabe werden "
                       "anschließend dokumentiert."),
        content));
    contentColumn->addWidget(makeSmallText(
        QStringLiteral("Fachliche Grundlagen: VDE FNN / Messkonzepte Netze BW. Recherche 17.10.2026; örtliche Vorgaben "
                       "im Projekt festhalten."),
        content));
    reasons_ = new CollapsibleGroup(QStringLiteral("meteringAdvisor:reasons"), QStringLiteral("Begründung und nächste Schritte"),
                                    content, false, this);
    column->addWidget(reasons_);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);
    // Height to spare stays below the divider, not between the rows.
    column->addStretch(1);
}

LabelledCombo* MeteringConceptAdvisor::question(const std::string& key) const {
    const auto found = questions_.find(key);
    return found == questions_.end() ? nullptr : found->second;
}

// Returns the texts as displayed, bullet included, notes before next steps.
QStringList MeteringConceptAdvisor::reasonLines() const {
    QStringList lines;
    for (const QLabel* label : lineLabels_) lines << label->text();
    return lines;
}

void MeteringConceptAdvisor::refresh(const Json& project) {
    const Json recommendation = recommendMeteringConcept(project);
    summary_->setText(QStringLiteral("Aus Ihrem Projekt: ") + qt(recommendation["summary"]));
    const Json answers = readMeteringAdvisorAnswers(project);
    const Json& battery = jsonAt(project, "battery");
    // Storage counts as present only if the battery's enabled value is the boolean true.
    const bool storage = jsonAt(battery, "enabled").is_boolean() && jsonAt(battery, "enabled").get<bool>();
    // A park supplies no heat pump or wallbox that could have a meter of its own; a consumer answered for one
    // stays shown, so that the answer the recommendation objects to can be taken back.
    const Json& separate = jsonAt(answers, "separateConsumer");
    const bool consumerAsked = !isGroundParkProject(project) || textIs(separate, "with_pv") ||
                               textIs(separate, "without_pv");
    for (const MeteringQuestion& q : meteringAdvisorQuestions()) {
        // Relies on the constructor having made a choice for each question of the same list.
        LabelledCombo* combo = questions_.at(q.key);
        // Two conditions must both hold. A question marked storageOnly is hidden without a
        // battery, whatever the project's kind, and separateConsumer also depends on
        // consumerAsked. A hidden question keeps its stored answer, because only the widget is
        // switched.
        combo->setVisible((!q.storageOnly || storage) &&
                          (consumerAsked || std::string_view(q.key) != "separateConsumer"));
        combo->setCurrentValue(qt(jsonAt(answers, q.key)));
    }
    // What the cards are built from, for comparison with the last build. canApply belongs to it
    // because the buttons get their enabled state only in rebuildCards; without it, a change of
    // that flag alone would leave them as they were.
    Json cards = Json::object({{"suggestions", recommendation["suggestions"]}, {"canApply", recommendation["canApply"]}});
    if (cards != builtCards_) rebuildCards(recommendation);
    builtCards_ = std::move(cards);
    // Joined in display order, as rebuildLines shows them. Notes a, b with step c and note a with
    // steps b, c both give a, b, c; the screen would look the same, so no rebuild follows.
    Json lines = Json::array();
    for (const Json& note : recommendation["notes"]) lines.push_back(note);
    for (const Json& step : recommendation["nextSteps"]) lines.push_back(step);
    if (lines != builtLines_) {
        builtLines_ = std::move(lines);
        rebuildLines(recommendation);
    }
}

// Replaces the cards with one for each suggestion, in the order of the recommendation.
void MeteringConceptAdvisor::rebuildCards(const Json& recommendation) {
    clearLayout(cards_);
    // The old buttons are about to be deleted, so their pointers must not stay in the list.
    applyButtons_.clear();
    QWidget* host = cards_->parentWidget();
    const bool canApply = recommendation["canApply"].get<bool>();
    for (const Json& s : recommendation["suggestions"]) {
        auto* button = new QPushButton(appIcon(AppIcon::SectionCheck), QStringLiteral("Als Konzeptart übernehmen"));
        // If the concept can't be applied, the suggestions are still shown with their reasons, but
        // their buttons are disabled.
        button->setEnabled(canApply);
        // Copied for the click handler, since the recommendation is a local value of refresh and
        // is gone by the time of a click.
        const std::string kind = s["kind"].get<std::string>();
        connect(button, &QPushButton::clicked, this, [this, kind] {
            if (onApply_) guarded(this, [&] { onApply_(kind); });
        });
        QFrame* card = buildSectionCard(qt(s["title"]), {makeWrappedText(qt(s["why"])),
                                                         makeSmallText(QStringLiteral("Messstellen: ") + qt(s["meters"])),
                                                         button},
                                        host);
        cards_->addWidget(card);
        applyButtons_.push_back(button);
    }
}

void MeteringConceptAdvisor::rebuildLines(const Json& recommendation) {
    clearLayout(lines_);
    // Dropped together with the labels themselves; reasonLines would otherwise read widgets
    // waiting for deletion.
    lineLabels_.clear();
    QWidget* host = lines_->parentWidget();
    // The order must match the one refresh uses for its comparison.
    for (const char* list : {"notes", "nextSteps"}) {
        for (const Json& line : recommendation[list]) {
            QLabel* label = makeWrappedText(QStringLiteral("• ") + qt(line), host);
            lines_->addWidget(label);
            lineLabels_.push_back(label);
        }
    }
}

}  // namespace vantero
