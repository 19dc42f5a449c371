/*
 * Turns the workspace model's last result into a column of cards, or, without one, into the reason
 * for its absence and a button that calculates. refresh() is the way in: it compares the result
 * and a text key of the project with what is on screen and goes on to rebuild() only if something
 * differs. rebuild() lets buildContent() fill a fresh widget and swaps it in once that has
 * succeeded; if building throws, refresh() puts the error text in its place. Buttons act through
 * the openSection_ callback, the shell's jump helpers and runWorkspaceAction().
 */
#include "results/ui/results_page.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "consumption/ui/ggv_summary_card.hpp"
#include "consumption/ui/storage_comparison_action.hpp"
#include "document/planning_check.hpp"
#include "document/planning_workflow.hpp"
#include "document/trim_text.hpp"
#include "engine/energy/ground_park.hpp"
#include "document/ui/planning_checks_panel.hpp"
#include "results/next_steps.hpp"
#include "results/ui/results_page_cards.hpp"
#include "results/ui/yield_audit_view.hpp"
#include "shell/feedback.hpp"
#include "shell/flow_layout.hpp"
#include "shell/form_host.hpp"
#include "shell/icons.hpp"
#include "shell/jump_place.hpp"
#include "shell/page_place.hpp"
#include "shell/workspace_action.hpp"
#include "shell/workspace_model.hpp"
#include "shell/workspace_screen.hpp"

namespace vantero {

namespace {

// fromStdString decodes UTF-8, so umlauts in the engine's texts arrive intact.
QString qt(const std::string& text) { return QString::fromStdString(text); }

// Everything of the open project the page reads, as one comparable text.
std::string projectKey(WorkspaceModel& model, const Json* result) {
    const Json& project = model.project();
    Json key = Json::object();
    key["hypothetical"] = isHypotheticalPlanning(project);
    key["draft"] = isPresent(project, "catalogDraft");
    // The steps are computed from project and result together, so a project edit that changes the
    // advice changes the key even while the result stays the same.
    key["steps"] = result ? recommendNextSteps(project, *result) : Json();
    // Only the page without a result reads these three. With a result on screen, a calculation
    // that starts or an input that goes missing does not by itself change the key.
    if (!result) {
        key["missing"] = missingPlanningInputs(project);
        key["outdated"] = model.resultOutdated();
        key["calculating"] = model.calculating();
    }
    return canonicalJson(key);
}

// Why the page has no result to show, in one sentence; with missing inputs
// the sentence's head, the inputs following one per row.
QString absenceReason(WorkspaceModel& model) {
    // The order matters: missing inputs win over an outdated result, because the caller lists the
    // inputs right below this sentence. If both apply, the reader sees what to fill in first.
    if (!missingPlanningInputs(model.project()).empty()) {
        return QStringLiteral("Noch kein Ergebnis, weil Angaben fehlen:");
    }
    if (model.resultOutdated()) {
        return QStringLiteral("Das letzte Ergebnis gilt nicht mehr, weil Eingaben seit der Berechnung geändert "
                              "wurden.");
    }
    return QStringLiteral("Für diesen Projektstand liegt noch keine Berechnung vor.");
}

// Returns null when the project holds no catalog draft, so callers must test the pointer before
// adding it to a layout.
QFrame* productNotice(const Json& project) {
    if (!isPresent(project, "catalogDraft")) return nullptr;
    return buildHintBox(QStringLiteral("Berechnung mit bisherigen Kosten. Der gespeicherte Produktentwurf ist noch "
                                       "nicht übernommen."));
}

}  // namespace

// layout_ has to exist before refresh() runs, since both the cards and the error box are added to
// it. built_ is still false here, so this first refresh does not return early.
ResultsPage::ResultsPage(WorkspaceModel& model, OpenSection openSection, QWidget* parent)
    : WorkspacePage(parent), model_(model), openSection_(std::move(openSection)) {
    setObjectName(QStringLiteral("resultsPage"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    refresh();
}

// Defaulted here and not in the header, where ModelFormHost is only declared: the unique_ptr needs
// the complete type to delete it.
ResultsPage::~ResultsPage() = default;

void ResultsPage::refresh() {
    try {
        const Json* result = model_.lastResult();
        std::string key = projectKey(model_, result);
        // Compares the values, not the pointers, so an equal result at another address leaves the
        // cards alone. Two absent results count as the same; a result that appears or disappears
        // does not.
        const bool sameResult = result ? (shownResult_ && *shownResult_ == *result) : !shownResult_;
        // built_ guards the first call and the call after a failure: without a result, the empty
        // members would otherwise look like a state already on screen.
        if (built_ && sameResult && key == shownProjectKey_) return;
        shownProjectKey_ = std::move(key);
        if (result) {
            // A copy of its own, because the next refresh has to compare against what was shown,
            // whatever the model holds by then.
            shownResult_ = *result;
        } else {
            shownResult_.reset();
        }
        rebuild(result);
    } catch (const std::exception& error) {
        // A result of an unexpected shape must not take the workspace down.
        shownResult_.reset();
        // Forgetting the key and clearing built_ makes the next refresh() try again, even if
        // neither project nor result has changed.
        shownProjectKey_.clear();
        built_ = false;
        // Still the previous content, or null on the first build, since rebuild() replaces
        // content_ only after success. Deleting null does nothing.
        delete content_;
        content_ = new QWidget(this);
        auto* layout = new QVBoxLayout(content_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(buildHintBox(errorSnackBarText(error)));
        layout_->addWidget(content_);
    }
}

// Builds the new content completely before it touches the old one. If buildContent() throws, the
// half-filled widget is deleted and the exception goes on to refresh(), with content_ still
// pointing to a living widget.
void ResultsPage::rebuild(const Json* result) {
    // Stays alive until the function returns, so it spans the removal of the old content and the
    // insertion of the new.
    const KeepPagePlace place(this);
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    try {
        buildContent(content, layout, result);
    } catch (...) {
        delete content;
        throw;
    }
    // Takes up spare height, so that a few cards stay at the top and are not spread over a tall
    // page.
    layout->addStretch(1);
    delete content_;
    content_ = content;
    layout_->addWidget(content_);
    // Reached only after a successful build, so the error box shown by refresh() neither counts as
    // built nor raises the counter.
    built_ = true;
    ++builds_;
}

// Picks one of three layouts: the absence row without a result, the narrow column for a result
// with "ggv", else the full list of cards. The first two return early. The note on a hypothetical
// planning comes before the choice and so heads all three.
void ResultsPage::buildContent(QWidget* content, QVBoxLayout* layout, const Json* result) {
    const Json& project = model_.project();
    if (isHypotheticalPlanning(project)) layout->addWidget(buildHintBox(qt(describePlanningPurpose(project)), content));
    if (!result) {
        layout->addWidget(buildHintBox(QStringLiteral("Projekt vervollständigen und „Berechnen“ wählen. Nach "
                                                      "Änderungen wird das Ergebnis neu berechnet."),
                                       content));
        layout->addWidget(buildAbsenceRow(content));
        return;
    }
    layout->addWidget(buildNextStepsCard(recommendNextSteps(project, *result)));
    if (isPresent(*result, "ggv")) {
        auto* column = new QWidget(content);
        column->setObjectName(QStringLiteral("ggvColumn"));
        column->setMaximumWidth(980);
        auto* columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        columnLayout->setSpacing(16);
        if (QFrame* notice = productNotice(project)) columnLayout->addWidget(notice);
        columnLayout->addWidget(new GgvSummaryCard(*result, column));
        columnLayout->addWidget(new YieldAuditView(*result, column));
        // Centred between stretches, not by an alignment: an aligned widget
        // gets the height of its size hint, which cuts wrapped paragraphs.
        auto* centred = new QHBoxLayout();
        centred->setContentsMargins(0, 0, 0, 0);
        centred->addStretch(1);
        // Stretch 100 against 1 on either side gives the column nearly the whole width until its
        // maximum of 980 px holds it. On a page 1200 px wide the remaining 220 px are split into
        // 110 on each side.
        centred->addWidget(column, 100);
        centred->addStretch(1);
        layout->addLayout(centred);
        return;
    }
    // The cards below share this one view, so they agree on whether money is shown and where the
    // connection card stands.
    const ResultView view = makeResultView(*result);
    // Skips null, which productNotice() returns when there is no draft.
    const auto add = [layout](QWidget* widget) {
        if (widget) layout->addWidget(widget);
    };
    add(productNotice(project));
    add(buildResultKeyFigures(view));
    // Widens the gap below the tiles to 20 px: the layout's own spacing is 16, so 4 are added.
    layout->addSpacing(20 - layout->spacing());
    if (jsonAt(*result, "uncertainty").is_object()) add(buildUncertaintyCard(view));
    if (isPresent(*result, "calculationModel")) add(buildCalculationBasisCard(view));
    // The view has to be built before it can tell whether it has anything to show. An empty one is
    // deleted, as it would otherwise remain a child of the content.
    auto* audit = new YieldAuditView(*result, content);
    if (audit->isEmpty()) {
        delete audit;
    } else {
        add(audit);
    }
    // Stands in for the economics and payment cards, which the same flag leaves out further down.
    // The storage comparison can still appear, without its money rows.
    if (!view.economicsShown) {
        add(buildHintBox(QStringLiteral(
            "Anlagenpreise unvollständig oder noch nicht bestätigt. Unter Anlage & Verbrauch die vollständigen Preise "
            "einschließlich Speicher, Montage, Elektroarbeiten und Nebenkosten erfassen und bestätigen. Bis dahin "
            "werden nur Energieergebnisse angezeigt.")));
    }
    // The connection card appears once in either case: here, ahead of the energy card, or directly
    // after it.
    if (view.connectionEarly) add(buildConnectionCard(view));
    if (isPresent(*result, "groundPark")) add(buildParkBalanceCard(view));
    // The bifacial card has to stay ahead of the shading card, whose text refers to the rear side
    // contribution as shown above.
    if (isPresent(*result, "bifacial")) add(buildBifacialCard(view));
    if (isPresent(*result, "shading")) add(buildShadingCard(view));
    add(buildEnergyCard(view));
    if (!view.connectionEarly) add(buildConnectionCard(view));
    if (view.economicsShown) add(buildEconomicsCard(view));
    if (isPresent(*result, "noBattery")) add(buildStorageComparisonCard(view));
    if (view.economicsShown) add(buildPaymentCard(view));
}

// Makes one row per recommended step and a last row of general actions, which is there even when
// the list of steps is empty.
QWidget* ResultsPage::buildNextStepsCard(const Json& steps) {
    std::vector<QWidget*> children;
    for (const Json& step : steps) {
        auto* entry = new QWidget();
        entry->setObjectName(QStringLiteral("nextStep"));
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(12);
        auto* icon = new QLabel();
        icon->setPixmap(appIconPixmap(AppIcon::Information, 20));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto* title = new QLabel(qt(valueText(jsonAt(step, "title"))));
        title->setObjectName(QStringLiteral("nextStepTitle"));
        QFont bold = title->font();
        bold.setWeight(QFont::DemiBold);
        title->setFont(bold);
        title->setWordWrap(true);
        auto* detail = new QLabel(qt(valueText(jsonAt(step, "evidence")) + "\n" + valueText(jsonAt(step, "action"))));
        detail->setWordWrap(true);
        detail->setStyleSheet(QStringLiteral("color:#5f666d;"));
        texts->addWidget(title);
        texts->addWidget(detail);
        row->addLayout(texts, 1);
        auto* open = new QPushButton(QStringLiteral("Öffnen"));
        open->setObjectName(QStringLiteral("nextStepOpen"));
        open->setFlat(true);
        // Read out now and captured as a number: the steps are a temporary of the caller and are
        // gone by the time of a click.
        const int section = static_cast<int>(readNumber(jsonAt(step, "step")));
        connect(open, &QPushButton::clicked, this, [this, section] {
            if (openSection_) openSection_(section);
        });
        row->addWidget(open, 0, Qt::AlignTop);
        children.push_back(entry);
    }

    auto* buttons = new QWidget();
    auto* flow = new FlowLayout(buttons, 12);
    auto* storage = new QPushButton(QStringLiteral("Speichergrößen vergleichen"));
    connect(storage, &QPushButton::clicked, this, [this] { compareStorageSizes(); });
    auto* optimize = new QPushButton(appIcon(AppIcon::SectionAnalysis), QStringLiteral("Gesamte Anlage optimieren"));
    connect(optimize, &QPushButton::clicked, this, [this] {
        runWorkspaceAction(this, [this] {
            jumpToIssueTarget(this, openSection_, 11,
                              QStringLiteral("Belegung, Wechselrichter und Speicher unter gleichen Annahmen "
                                             "vergleichen."),
                              QStringLiteral("optimization"));
        });
    });
    auto* variants = new QPushButton(QStringLiteral("Varianten vergleichen"));
    setJumpPath(variants, QStringLiteral("result.variants"));
    connect(variants, &QPushButton::clicked, this, [this] {
        if (openSection_) openSection_(6);
    });
    auto* issues = new QPushButton(QStringLiteral("Offene Punkte bearbeiten"));
    issues->setFlat(true);
    connect(issues, &QPushButton::clicked, this, [this] {
        if (openSection_) openSection_(7);
    });
    // The storage size comparison weighs a self-consumption storage; a plant that sells all it generates has
    // none to size (a park's storage belongs to its marketing).
    for (QPushButton* button : {storage, optimize, variants, issues}) flow->addWidget(button);
    if (feedsAllGeneration(model_.project())) storage->hide();
    children.push_back(buttons);
    return buildSectionCard(QStringLiteral("Empfohlene nächste Schritte"), children);
}

// The sentence and the button share the first row; the missing inputs follow below it. If nothing
// is missing, the loop adds no rows and the sentence is one of the two without a colon.
QWidget* ResultsPage::buildAbsenceRow(QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* row = new QWidget(block);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* reason = new QLabel(absenceReason(model_), row);
    reason->setObjectName(QStringLiteral("resultAbsenceReason"));
    reason->setWordWrap(true);
    layout->addWidget(reason, 1);
    // The calculating state is part of projectKey(), so a refresh() after it changes rebuilds this
    // row and switches the button's text and its enabled state.
    const bool running = model_.calculating();
    auto* calculate = new QPushButton(running ? QStringLiteral("Berechnung …") : QStringLiteral("Berechnen"), row);
    calculate->setObjectName(QStringLiteral("resultsCalculate"));
    setJumpPath(calculate, QStringLiteral("result.calculate"));
    // Beside the sentence; the bottom bar keeps the one primary button.
    calculate->setIcon(appIcon(AppIcon::Calculate));
    calculate->setEnabled(!running);
    // The same action as the bottom bar's button, of the screen that shows
    // this page.
    connect(calculate, &QPushButton::clicked, this, [this] {
        // The window is looked up at the click, not while building, when the page may not yet sit
        // in its final window. In any other kind of window the click does nothing.
        if (auto* screen = qobject_cast<WorkspaceScreen*>(window())) {
            runWorkspaceAction(screen, [screen] { screen->calculateFromWorkspace(); });
        }
    });
    layout->addWidget(calculate, 0, Qt::AlignTop);
    column->addWidget(row);
    // Each missing input with "Öffnen" to the card or field that mends it,
    // through the same landing as the planning check's findings.
    for (const std::string& missing : missingPlanningInputs(model_.project())) {
        auto* line = new QWidget(block);
        line->setObjectName(QStringLiteral("missingInput"));
        auto* lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(12, 0, 0, 0);
        auto* text = new QLabel(QStringLiteral("• ") + qt(missing), line);
        text->setObjectName(QStringLiteral("missingInputText"));
        text->setWordWrap(true);
        lineLayout->addWidget(text, 1);
        auto* open = new QPushButton(QStringLiteral("Öffnen"), line);
        open->setObjectName(QStringLiteral("openMissingInput"));
        open->setFlat(true);
        lineLayout->addWidget(open, 0, Qt::AlignVCenter);
        // Keeps its own copy of the text, as the list looped over is a temporary. The project is
        // read from the model at the click.
        connect(open, &QPushButton::clicked, this, [this, missing] {
            runWorkspaceAction(this, [&] { jumpToMissingInput(this, openSection_, model_.project(), missing); });
        });
        column->addWidget(line);
    }
    return block;
}

// The form host is created at the first click and then kept with the page, so later comparisons
// use the same one.
void ResultsPage::compareStorageSizes() {
    runWorkspaceAction(this, [this] {
        if (!host_) host_ = std::make_unique<ModelFormHost>(model_);
        adoptCatalogCostsAndCompareStorage(this, *host_);
    });
}

}  // namespace vantero
