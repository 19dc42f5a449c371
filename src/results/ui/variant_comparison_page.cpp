/*
 * Shows the variants of the open project's group and a comparison table for the selected ones, and
 * starts renaming, copying, switching, comparing and exporting. The constructor builds the fixed
 * cards once; after that refresh() brings the page in line with the workspace controller. Button
 * handlers change the selection or the controller, and the next refresh carries the change into
 * the widgets. Entry rows are rebuilt when a text signature of the group changes, the comparison
 * card when the controller holds another rows pointer. That pointer also tells a running export
 * whether its figures are still the current ones.
 */
#include "results/ui/variant_comparison_page.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "consumption/ui/storage_comparison_action.hpp"
#include "document/planning_workflow.hpp"
#include "document/trim_text.hpp"
#include "exports/export_runner.hpp"
#include "exports/report_export.hpp"
#include "handover/ui/configuration_export_dialog.hpp"
#include "results/ui/variant_name_dialog.hpp"
#include "results/variant_comparison.hpp"
#include "results/variant_comparison_texts.hpp"
#include "shell/feedback.hpp"
#include "shell/form_host.hpp"
#include "shell/icons.hpp"
#include "shell/workspace_action.hpp"
#include "shell/workspace_model.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_variants.hpp"

namespace vantero {

namespace {

// The bytes are read as UTF-8, so the stored names and texts must be in that encoding.
QString qt(const std::string& text) { return QString::fromStdString(text); }

QLabel* wrappedLabel(const QString& text, QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// The trailing stretch takes up the spare width, which keeps the buttons together at the leading
// edge.
QWidget* buttonRow(const std::vector<QPushButton*>& buttons) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* button : buttons) layout->addWidget(button);
    layout->addStretch();
    return row;
}

bool contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// build() must come before refresh(), because refreshNow() uses the fixed buttons, labels and
// layouts without null checks.
VariantComparisonPage::VariantComparisonPage(WorkspaceModel& model, OpenSection openSection, QWidget* parent)
    : WorkspacePage(parent), model_(model), openSection_(std::move(openSection)) {
    setObjectName(QStringLiteral("variantComparisonPage"));
    build();
    refresh();
}

// Defined here and not in the header, where ModelFormHost is merely declared: the unique_ptr in
// host_ needs the complete type to delete it.
VariantComparisonPage::~VariantComparisonPage() = default;

// May be null, so callers test the result. It is asked for again on each call and not kept in a
// member.
WorkspaceController* VariantComparisonPage::controller() const { return model_.workspaceController(); }

// The order of insertion matters: the storage card gets layout index 0, the variants card index 1
// and the stretch index 2. rebuildComparisonCard() relies on these positions.
void VariantComparisonPage::build() {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(16);

    storage_ = new QPushButton(QStringLiteral("Speichergrößen automatisch vergleichen"));
    storage_->setIcon(appIcon(AppIcon::Calculate));
    connect(storage_, &QPushButton::clicked, this, [this] { findStorageSize(); });
    layout_->addWidget(buildSectionCard(
        QStringLiteral("Speichergröße finden"),
        {wrappedLabel(QStringLiteral("Mehrere Kapazitäten mit eigenen Preisen und Leistungen automatisch vergleichen. "
                                     "Die Ausgangsplanung bleibt erhalten; ein Ergebnis lässt sich als eigene "
                                     "Variante speichern.")),
         buttonRow({storage_})}));

    copy_ = new QPushButton(QStringLiteral("Aktuelle Planung als Variante kopieren"));
    copy_->setIcon(appIcon(AppIcon::Add));
    rename_ = new QPushButton(QStringLiteral("Aktuelle Variante benennen"));
    rename_->setIcon(appIcon(AppIcon::Edit));
    connect(copy_, &QPushButton::clicked, this, [this] { createVariantWithDialog(false); });
    connect(rename_, &QPushButton::clicked, this, [this] { createVariantWithDialog(true); });
    entryList_ = new QWidget;
    entryLayout_ = new QVBoxLayout(entryList_);
    entryLayout_->setContentsMargins(0, 0, 0, 0);
    entryLayout_->setSpacing(6);
    compare_ = new QPushButton;
    compare_->setIcon(appIcon(AppIcon::SectionVariants));
    connect(compare_, &QPushButton::clicked, this, [this] { confirmOpenDraftsThenCompare(); });
    progress_ = new QProgressBar;
    // An equal minimum and maximum of 0 turns the bar into a busy indicator without a percentage,
    // as no progress figure is available here.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setVisible(false);
    QFrame* variantHint = buildHintBox(QString());
    // The label is found by its object name inside the hint box. refreshNow() writes to it without
    // a null check, so the name here and the one set by buildHintBox() must stay the same.
    variantHint_ = variantHint->findChild<QLabel*>(QStringLiteral("hintText"));
    layout_->addWidget(buildSectionCard(
        QStringLiteral("Anlagenvarianten"),
        {variantHint,
         buttonRow({copy_, rename_}), entryList_, buttonRow({compare_}),
         wrappedLabel(QStringLiteral("Zwei bis vier Varianten auswählen. Unvollständige Planungen werden vor dem "
                                     "Vergleich angezeigt.")),
         progress_}));
    // Stays the last item, so the cards keep to the top and the comparison card is inserted before
    // it.
    layout_->addStretch();
}

void VariantComparisonPage::refresh() {
    try {
        refreshNow();
    } catch (const std::exception& error) {
        // A store that cannot be read must not take the workspace down.
        showErrorSnackBar(this, error);
    }
}

// Works from the data outwards: first the selection is corrected against the group, then the rows
// are rebuilt if needed, then ticks, captions and enabled states are set from the result. Setting
// the states earlier would miss newly built rows.
void VariantComparisonPage::refreshNow() {
    variantHint_->setText(qt("Jede Variante ist ein eigenes gespeichertes Projekt mit eigener " +
                             layoutStepName(model_.project()) +
                             ", Technik und Kalkulation. Erstellen Sie eine Kopie und bearbeiten Sie anschließend "
                             "nur diese Variante."));
    // Without a controller or a store there is no group to list, so the four fixed buttons are
    // disabled and the steps below, which need the controller, are skipped.
    WorkspaceController* c = controller();
    if (!c || !c->hasStore()) {
        for (QPushButton* b : {storage_, copy_, rename_, compare_}) b->setEnabled(false);
        compare_->setText(QStringLiteral("0 Varianten vergleichen"));
        return;
    }
    const std::vector<GroupVariant>& group = groups_.entries(*c);
    const std::string key = variantGroupId(c->project(), c->projectId());
    // Another group, or the first refresh, when groupKey_ is still empty, starts with fresh page
    // state. The first entries in group order are preselected up to the limit: with a limit of
    // four and six variants, the first four are ticked. Within the same group the user's own
    // selection is kept.
    if (!groupKey_ || *groupKey_ != key) {
        groupKey_ = key;
        exporting_ = false;
        selection_.clear();
        for (const GroupVariant& entry : group) {
            if (selection_.size() >= static_cast<std::size_t>(kMaxComparedVariants)) break;
            selection_.push_back(entry.id);
        }
    }
    // Removes ids whose variant has left the group, so that the count on the compare button and
    // the list passed to the comparison refer to existing entries.
    std::erase_if(selection_, [&group](const std::string& id) {
        return std::none_of(group.begin(), group.end(), [&id](const GroupVariant& e) { return e.id == id; });
    });

    // Holds what a row displays, plus the id and the marker of the open project. The separators
    // keep neighbouring fields apart: name "AB" with description "C" differs from "A" with "BC".
    // Anything new that a row displays must be added here too, or a change to it will not rebuild
    // the rows.
    std::string signature;
    for (const GroupVariant& entry : group) {
        signature += entry.id + '\x1f' + entry.name + '\x1f' + describeVariantEntry(entry.project) + '\x1f' +
                     (entry.id == c->projectId() ? "1" : "0") + '\x1e';
    }
    // An unchanged signature keeps the existing widgets. An empty group gives an empty signature,
    // which equals the initial value, so nothing is built for it.
    if (signature != entrySignature_) rebuildEntries(group, signature);

    const bool running = c->comparingVariants;
    for (QPushButton* b : {storage_, copy_, rename_}) b->setEnabled(!running);
    for (auto& [id, widgets] : entries_) {
        // selection_ is the master and the box follows it. This also takes back a tick that
        // toggleVariant() refused because the limit was reached.
        widgets.box->setChecked(contains(selection_, id));
        widgets.box->setEnabled(!running);
        widgets.edit->setEnabled(!running);
    }
    // The singular is used for exactly one: 1 gives "1 Variante vergleichen", while 0 and 3 take
    // the plural "Varianten".
    compare_->setText(running ? QStringLiteral("Varianten werden berechnet …")
                              : QString::number(selection_.size()) +
                                    (selection_.size() == 1 ? QStringLiteral(" Variante vergleichen")
                                                            : QStringLiteral(" Varianten vergleichen")));
    compare_->setEnabled(!running && selection_.size() >= 2);
    progress_->setVisible(running);

    // Compares the pointers, not the contents. A new result object rebuilds the card even with
    // equal figures, and a reset pointer removes it.
    if (c->variantResults != shownRows_) rebuildComparisonCard();
    // Must follow the rebuild, which may have replaced these buttons or set them to null.
    if (pdf_) pdf_->setEnabled(!exporting_);
    if (quotara_) quotara_->setEnabled(!exporting_);
}

// Replaces all rows. The map is emptied first because its pointers refer to widgets that are about
// to go. Those are released with deleteLater(), since a refresh can run inside the click handler
// of one of these rows; the layout items are not QObjects in use by a handler and are deleted at
// once.
void VariantComparisonPage::rebuildEntries(const std::vector<GroupVariant>& group, const std::string& signature) {
    entrySignature_ = signature;
    entries_.clear();
    while (QLayoutItem* item = entryLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    WorkspaceController* c = controller();
    for (const GroupVariant& entry : group) {
        auto* row = new QFrame(entryList_);
        row->setObjectName(QStringLiteral("variantEntry"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 4, 0, 4);
        EntryWidgets widgets;
        widgets.box = new QCheckBox(row);
        const bool open = c && entry.id == c->projectId();
        widgets.title = new QLabel(qt(entry.name + (open ? " · aktuell" : "")), row);
        QFont bold = widgets.title->font();
        bold.setBold(true);
        widgets.title->setFont(bold);
        widgets.subtitle = new QLabel(qt(describeVariantEntry(entry.project)), row);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(widgets.title);
        texts->addWidget(widgets.subtitle);
        widgets.edit = new QPushButton(QStringLiteral("Bearbeiten"), row);
        rowLayout->addWidget(widgets.box);
        rowLayout->addLayout(texts, 1);
        rowLayout->addWidget(widgets.edit);
        // The handlers get their own copy of the id, because entry refers to the group list, which
        // may be replaced while the row still exists.
        const std::string id = entry.id;
        // clicked is emitted for user clicks but not for setChecked(), so the ticks set in
        // refreshNow() do not come back here and discard the comparison. With toggled they would.
        connect(widgets.box, &QCheckBox::clicked, this, [this, id](bool ticked) { toggleVariant(id, ticked); });
        connect(widgets.edit, &QPushButton::clicked, this, [this, id] { openVariantForEditing(id); });
        entryLayout_->addWidget(row);
        entries_[entry.id] = widgets;
    }
}

void VariantComparisonPage::rebuildComparisonCard() {
    WorkspaceController* c = controller();
    // Recorded before anything else, so that refreshNow() sees the rows as handled even when no
    // card results. The shared ownership also keeps them alive while the card is shown.
    shownRows_ = c ? c->variantResults : nullptr;
    // The table, the hint and both export buttons belong to the card and disappear with it, so
    // their pointers are cleared together. Otherwise the accessors and refreshNow() would reach
    // deleted widgets.
    if (comparisonCard_) {
        layout_->removeWidget(comparisonCard_);
        comparisonCard_->deleteLater();
        comparisonCard_ = nullptr;
        table_ = nullptr;
        assumptions_ = nullptr;
        pdf_ = nullptr;
        quotara_ = nullptr;
    }
    if (!shownRows_ || !shownRows_->is_array()) return;
    const Json& rows = *shownRows_;

    quotara_ = new QPushButton(QStringLiteral("Jede Variante für Quotara exportieren"));
    quotara_->setIcon(appIcon(AppIcon::Import));
    pdf_ = new QPushButton(QStringLiteral("Variantenvergleich als PDF"));
    pdf_->setIcon(appIcon(AppIcon::Save));
    connect(quotara_, &QPushButton::clicked, this, [this] { exportForQuotara(); });
    connect(pdf_, &QPushButton::clicked, this, [this] { exportVariantComparisonPdf(); });
    std::vector<QWidget*> children{
        buttonRow({quotara_, pdf_}),
        wrappedLabel(QStringLiteral("Jeweils mittleres Szenario. ") + qt(selfConsumptionNote(rows)))};
    const std::string differing = describeDifferingAssumptions(rows);
    // Without differing assumptions no hint is built and assumptions_ stays null.
    if (!differing.empty()) {
        assumptions_ = buildHintBox(qt(differing));
        children.push_back(assumptions_);
    }

    const std::vector<ComparisonLine> lines = variantComparisonLines(rows);
    // The table is turned on its side: each result row becomes a column and each key figure a
    // line. Three variants with twelve figures give 12 rows and 4 columns, where column 0 holds
    // the figure's label and variant i stands in column i + 1.
    table_ = new QTableWidget(static_cast<int>(lines.size()), static_cast<int>(rows.size()) + 1);
    table_->setObjectName(QStringLiteral("variantComparisonTable"));
    QStringList headers{QStringLiteral("Kennzahl")};
    for (const Json& row : rows) headers << qt(valueText(jsonAt(row, "name")));
    table_->setHorizontalHeaderLabels(headers);
    QFont bold = table_->horizontalHeader()->font();
    bold.setBold(true);
    table_->horizontalHeader()->setFont(bold);
    table_->verticalHeader()->setVisible(false);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    // The vertical bar can be off because the height fixed below has room for every row.
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
        table_->setItem(r, 0, new QTableWidgetItem(qt(lines[r].label)));
        for (int col = 0; col < static_cast<int>(lines[r].cells.size()); ++col) {
            table_->setItem(r, col + 1, new QTableWidgetItem(qt(lines[r].cells[col])));
        }
    }
    // Must run after the cells are filled and before the sums below, which read the resulting
    // column widths and row heights.
    table_->resizeColumnsToContents();
    table_->resizeRowsToContents();
    // Adds up header, frame, a margin of 18 pixels and the rows. A header of 30, a frame of 1 and
    // three rows of 25 give 30 + 2 + 18 + 75 = 125.
    int height = table_->horizontalHeader()->height() + 2 * table_->frameWidth() + 18;
    for (int r = 0; r < table_->rowCount(); ++r) height += table_->rowHeight(r);
    table_->setFixedHeight(height);
    int width = 2 * table_->frameWidth();
    for (int col = 0; col < table_->columnCount(); ++col) width += table_->columnWidth(col);
    // A maximum and not a fixed width: the table does not grow past its columns, but on a narrow
    // page it can shrink and then scrolls sideways.
    table_->setMaximumWidth(width);
    children.push_back(table_);
    for (const std::string& line : variantSourceLines(rows)) children.push_back(wrappedLabel(qt(line)));

    comparisonCard_ = buildSectionCard(QStringLiteral("Varianten im direkten Vergleich"), children);
    // Index 2 lies behind the two fixed cards and before the stretch. A further card added in
    // build() ahead of the stretch would shift this position.
    layout_->insertWidget(2, comparisonCard_);
}

// Null for an id without a row; the three lookups below behave the same way. The pointers hold
// until the next rebuildEntries(), so callers should not keep them across a refresh.
QCheckBox* VariantComparisonPage::entryCheckBox(const std::string& id) const {
    const auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : found->second.box;
}

QLabel* VariantComparisonPage::entryTitle(const std::string& id) const {
    const auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : found->second.title;
}

QLabel* VariantComparisonPage::entrySubtitle(const std::string& id) const {
    const auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : found->second.subtitle;
}

QPushButton* VariantComparisonPage::entryEditButton(const std::string& id) const {
    const auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : found->second.edit;
}

// Resetting the pointer gives up the controller's share, while an export in progress keeps its
// own. That export then finds a different pointer and stops with kComparisonChangedMeanwhile.
void VariantComparisonPage::dropComparisonRows() {
    WorkspaceController* c = controller();
    if (!c) return;
    c->variantResults.reset();
    c->notifyListeners();
}

void VariantComparisonPage::toggleVariant(const std::string& id, bool ticked) {
    // During a calculation the selection stays as it is, so that it matches the variants being
    // compared.
    if (!controller() || controller()->comparingVariants) return;
    if (ticked && !contains(selection_, id)) {
        // A tick beyond the limit is not added. The box is already ticked by then, and the refresh
        // below unticks it again.
        if (selection_.size() < static_cast<std::size_t>(kMaxComparedVariants)) selection_.push_back(id);
    } else if (!ticked) {
        std::erase(selection_, id);
    }
    // Also a refused tick: the shown comparison no longer matches the boxes.
    dropComparisonRows();
    refresh();
}

void VariantComparisonPage::findStorageSize() {
    runWorkspaceAction(this, [this] {
        // Created on first use and kept, so later searches work with the same host.
        if (!host_) host_ = std::make_unique<ModelFormHost>(model_);
        adoptCatalogCostsAndCompareStorage(this, *host_);
    });
}

// With rename set the open project gets a name, otherwise a copy is created. The lambda takes
// local variables by reference, so it must finish before this method returns. The guarded pointer
// covers the page being destroyed while the dialog is open.
void VariantComparisonPage::createVariantWithDialog(bool rename) {
    QPointer<VariantComparisonPage> self(this);
    runWorkspaceAction(this, [&] {
        WorkspaceController* c = controller();
        if (!c) return;
        // A copy is numbered by the size of the group: with two variants present the proposal is
        // "Variante 3". A rename starts from the present name.
        const QString proposed =
            rename ? qt(projectVariantName(c->project()))
                   : QStringLiteral("Variante %1").arg(groups_.entries(*c).size() + 1);
        const std::optional<VariantNameChoice> choice =
            askVariantName(this, proposed, rename, runner_,
                           [c, rename](const VariantNameChoice& typed) { checkVariantName(*c, typed.name, rename); });
        if (!choice || !self) return;
        if (rename) {
            createNamedVariant(*c, choice->name);
        } else {
            c->createVariant(choice->name, choice->withoutBattery);
        }
        // Reads the project id after the action, so the project open at that point joins the
        // comparison if there is room. The refresh at the end may still replace this selection if
        // the group id has changed.
        if (self && selection_.size() < static_cast<std::size_t>(kMaxComparedVariants) &&
            !contains(selection_, c->projectId())) {
            selection_.push_back(c->projectId());
        }
    });
    if (self) refresh();
}

// Makes the variant the open project, if it is not already, and then changes the section. For the
// variant that is already open, saving and replacing are skipped.
void VariantComparisonPage::openVariantForEditing(const std::string& id) {
    QPointer<VariantComparisonPage> self(this);
    runWorkspaceAction(this, [&] {
        WorkspaceController* c = controller();
        if (!c) return;
        if (id != c->projectId()) {
            const std::vector<GroupVariant>& group = groups_.entries(*c);
            const auto entry = std::find_if(group.begin(), group.end(), [&id](const GroupVariant& e) { return e.id == id; });
            // The id comes from a row built earlier, so the variant may have left the group since.
            // The iterator must not be read below in that case.
            requireCondition(entry != group.end(), kVariantNotInGroup);
            // Copied before the save, because entry points into the cached group list and the
            // following calls change the workspace.
            const Json project = entry->project;
            // Saving comes before the swap: afterwards the controller's current project is the
            // other variant, and edits to the previous one could no longer be saved this way.
            c->saveProjectNow();
            c->replaceCurrentProject(project, id);
        }
        if (self && openSection_) openSection_(3);
    });
}

// Settles open product drafts before the calculation, in two steps: first the draft of the open
// project, then one question for the other selected variants. Declining either step ends the
// action without a comparison.
void VariantComparisonPage::confirmOpenDraftsThenCompare() {
    QPointer<VariantComparisonPage> self(this);
    runWorkspaceAction(this, [&] {
        WorkspaceController* c = controller();
        if (!c) return;
        if (!adoptCatalogDraftCosts(this, model_, runner_) || !self) return;
        QStringList drafts;
        // The open project is left out because the step above has dealt with it. Unselected
        // variants do not matter, as they are not compared.
        for (const GroupVariant& entry : groups_.entries(*c)) {
            if (contains(selection_, entry.id) && entry.id != c->projectId() &&
                isPresent(entry.project, "catalogDraft")) {
                drafts << qt(entry.name);
            }
        }
        if (!drafts.isEmpty()) {
            const QString question = QStringLiteral("Offene Produktentwürfe in %1. Diese Varianten mit den bisher "
                                                    "übernommenen Kosten vergleichen?")
                                         .arg(drafts.join(QStringLiteral(", ")));
            // The page is tested again after the dialog, since it may have been destroyed while
            // the question was open and selection_ is read next.
            if (!confirmAction(this, question) || !self) return;
        }
        compareVariants(*c, selection_, workspaceActionDone(this));
    });
}

// Runs as a job with callbacks, so the method returns before the file exists. exporting_ blocks a
// second start until finish() clears it.
void VariantComparisonPage::exportVariantComparisonPdf() {
    WorkspaceController* c = controller();
    if (!c || !c->variantResults || exporting_) return;
    // This share keeps the rows alive for the job and later serves to recognise whether they are
    // still the current ones.
    const std::shared_ptr<const Json> rows = c->variantResults;
    QPointer<VariantComparisonPage> self(this);
    // The common end of success, a failed job and an exception while starting. A null error means
    // success, and in each case the flag is cleared so that the buttons become usable again.
    auto finish = [self](std::exception_ptr error) {
        if (!self) return;
        if (error) showErrorSnackBar(self, error);
        self->exporting_ = false;
        self->refreshInPlace();
    };
    // Set before the refresh, which reads it to disable both export buttons.
    exporting_ = true;
    refresh();
    try {
        Json input = Json::object();
        input["rows"] = *rows;  // a copy that travels with the job
        input["installer"] = c->currentCompanyProfile();
        const auto [regular, bold] = loadReportFontFiles();
        runDocumentExport(
            c->dispatcher(), "variants", std::move(input), regular, bold,
            [self, c, rows, finish](std::string bytes) {
                if (!self) return;
                std::exception_ptr error;
                try {
                    // Checked when the bytes arrive, because ticks may have changed or a new
                    // comparison may have finished meanwhile. A PDF of outdated rows is then not
                    // offered for saving.
                    requireCondition(c->variantResults == rows, kComparisonChangedMeanwhile);
                    saveBytesWithDialog(self, QStringLiteral("Vantero-Variantenvergleich.pdf"), bytes,
                                        QStringLiteral("application/pdf"));
                } catch (...) {
                    // The error is kept and passed on, so that finish() runs here too. Without it
                    // exporting_ would stay set and block further PDF exports.
                    error = std::current_exception();
                }
                finish(error);
            },
            finish);
    } catch (...) {
        finish(std::current_exception());
    }
}

// The dialog receives a test along with the rows, with which it can ask whether they are still
// valid. It yields false once the page is gone or the controller holds other rows; the page is
// tested first.
void VariantComparisonPage::exportForQuotara() {
    WorkspaceController* c = controller();
    if (!c || !c->variantResults) return;
    const std::shared_ptr<const Json> rows = c->variantResults;
    QPointer<VariantComparisonPage> self(this);
    runWorkspaceAction(this, [&] {
        showConfigurationsExportDialog(this, *c, *rows, [self, c, rows] { return self && c->variantResults == rows; });
    });
}

}  // namespace vantero
