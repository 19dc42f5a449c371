/*
 * Builds the hand-over page once and then brings it up to date in place from the workspace model.
 * The constructor creates the widgets and wires the buttons, and refresh derives one overview from
 * the current project and spreads it over the summary, the attachment rows and the position rows.
 * Row callbacks find their record by key in two maps that are refilled before the rows are shown.
 * The busy flag and the model's calculating state decide which export controls are enabled.
 */
#include "exports/ui/handover_screen.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalog/ui/product_datasheets_panel.hpp"
#include "document/clock.hpp"
#include "document/count_text.hpp"
#include "document/material_extras.hpp"
#include "exports/handover_overview.hpp"
#include "exports/ui/handover_dialogs.hpp"
#include "exports/ui/handover_list_entry.hpp"
#include "handover/ui/quotara_exchange_panel.hpp"
#include "shell/feedback.hpp"
#include "shell/flow_layout.hpp"
#include "shell/form_cards.hpp"
#include "shell/jump_place.hpp"
#include "shell/keyed_rows.hpp"
#include "shell/workspace_action.hpp"
#include "shell/workspace_screen.hpp"
#include "site_survey/ui/survey_home_entry.hpp"

namespace vantero {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }
// A missing or non-string value gives an empty text, so a damaged record still shows instead of
// throwing from get.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600; margin-top: 10px;"));
    return label;
}

QPushButton* actionButton(AppIcon icon, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(appIcon(icon), buttonText(text), parent);
    button->setMinimumHeight(34);
    return button;
}

// The menu is a child of the button and is destroyed with it. Callers fill it afterwards through
// menu().
QToolButton* menuButton(const QString& text, const QString& tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(buttonText(text));
    button->setToolTip(tooltip);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumHeight(34);
    button->setMenu(new QMenu(button));
    return button;
}

// The button shows no text, so the tooltip also serves as the name a screen reader announces.
QToolButton* iconButton(AppIcon icon, const QString& tooltip, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(appIcon(icon));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setObjectName(name);
    return button;
}

QWidget* flowRow(const std::vector<QWidget*>& items, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* flow = new FlowLayout(row, 8);
    for (QWidget* item : items) flow->addWidget(item);
    return row;
}

// The id serves as row key and as map key, so ids have to be strings that are unique within a
// list. A record without a string id gets the empty key.
QString keyOf(const Json& record) { return qs(textOf(jsonAt(record, "id"))); }

// The extra rows as positions, shown while the bill of materials fails so
// that a bad row can still be removed.
Json extrasAsPositions(const Json& project) {
    // Stored kind on the left, the label shown for it on the right.
    static const std::pair<const char*, const char*> kKinds[] = {
        {"mounting", "Montage"}, {"cable", "Kabel"}, {"accessory", "Zubehör"}, {"other", "Sonstiges"}};
    Json positions = Json::array();
    const Json& rows = jsonAt(project, "materialExtras");
    // A project without a list of extras simply yields no positions.
    if (!rows.is_array()) return positions;
    for (const Json& row : rows) {
        if (!row.is_object()) continue;
        // The whole row is copied, so its id, name and notes stay available to the row key, the
        // texts and the remove button.
        Json p = row;
        const std::string kind = textOf(jsonAt(row, "kind"));
        // Written before the lookup so that an unlisted kind passes through: "cable" becomes
        // "Kabel", "foo" stays "foo", and a kind that is not a string becomes empty.
        p["kind"] = kind;
        for (const auto& [key, label] : kKinds)
            if (kind == key) p["kind"] = label;
        positions.push_back(std::move(p));
    }
    return positions;
}

}  // namespace

// Widgets are created here once, and later updates change only their texts, visibility, enabled
// state and rows. The order of the addWidget calls on the column is the order on the page.
HandoverScreen::HandoverScreen(WorkspaceModel& model, OpenSection openSection, QWidget* parent)
    : WorkspacePage(parent), model_(model), openSection_(std::move(openSection)) {
    setObjectName(QStringLiteral("handoverScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);

    survey_ = new HandoverListEntry(AppIcon::SectionCheck, true, body);
    survey_->setObjectName(QStringLiteral("handoverSurveyEntry"));
    connect(survey_, &HandoverListEntry::clicked, this,
            [this] {
                // Window and controller are looked up at the click, not at construction, when the
                // page need not sit in its final window yet. If either is missing the click does
                // nothing.
                auto* screen = qobject_cast<WorkspaceScreen*>(window());
                WorkspaceController* controller = model_.workspaceController();
                if (screen == nullptr || controller == nullptr) return;
                // The survey screen may call back after this page is gone, hence the guarded
                // pointer instead of a plain this.
                const QPointer<HandoverScreen> self(this);
                openSurveyHomeScreen(*screen, *controller, [self] {
                    if (self) self->refreshInPlace();
                });
            });
    column->addWidget(survey_);
    column->addWidget(buildHintBox(
        QStringLiteral("Gerätemengen folgen dieser Anlagenvariante. Montage- und Kabelmengen ergänzen Sie selbst; es "
                       "wird keine Kabel- oder Befestigungsauslegung angenommen. Technische Stücklisten enthalten keine "
                       "Preise. Der Quotara-Export ergänzt den Kundenbericht mit Simulationsannahmen; Angebotspreise "
                       "werden in Quotara festgelegt."),
        body));
    summary_ = new HandoverListEntry(AppIcon::SectionMounting, false, body);
    summary_->setObjectName(QStringLiteral("handoverSummary"));
    column->addWidget(summary_);

    mounting_ = new CollapsibleGroup(QStringLiteral("handover.mounting"),
                                     QStringLiteral("Montagesystem: Übergabe und Rücknahme"),
                                     buildMountingExchangeContent(*this, body), false, body);
    setJumpPath(mounting_, QStringLiteral("mountingExchange"));
    column->addWidget(mounting_);
    column->addSpacing(8);

    const QPointer<HandoverScreen> self(this);
    // The panel receives the busy flag here, and refreshControls passes on later changes through
    // setExporting.
    datasheets_ = new ProductDatasheetsPanel(model_, state_.busy, [self] {
        if (self) self->refreshInPlace();
    }, body);
    column->addWidget(datasheets_);
    // Screen tests without a controller go without the panel.
    if (WorkspaceController* controller = model_.workspaceController()) {
        // Without a controller the pointer stays null, which is why refresh tests it before use.
        quotaraPanel_ = new QuotaraExchangePanel(*controller, {}, body);
        column->addWidget(quotaraPanel_);
    }

    quotara_ = actionButton(AppIcon::CloudUpload, QStringLiteral("Für Quotara exportieren"), body);
    // Dialogs and the plan export are wrapped in runWorkspaceAction here, at the connection.
    // runExport, assignProjectAttachment and configureCsvProfile do that wrapping themselves and
    // are therefore connected directly.
    connect(quotara_, &QPushButton::clicked, this,
            [this] { runWorkspaceAction(this, [this] { exportQuotaraPlanPackage(*this); }); });
    package_ = actionButton(AppIcon::Save, QStringLiteral("Übergabepaket als ZIP"), body);
    package_->setProperty("primary", true);
    connect(package_, &QPushButton::clicked, this, [this] { runExport("package"); });
    documents_ = menuButton(QStringLiteral("Weitere Unterlagen"), QStringLiteral("Unterlagen & Einstellungen"), body);
    documents_->setObjectName(QStringLiteral("handoverDocumentsMenu"));
    QMenu* documentsMenu = documents_->menu();
    // The first text of each pair is both the action's object name and the id handed to runExport,
    // so changing it affects the export as well as any lookup by name.
    const std::pair<const char*, const char*> exportsEntries[] = {
        {"difference-pdf", "Änderungsbericht"}, {"open-points", "Offene Punkte"}, {"site-pdf", "Baustellenblatt als PDF"}};
    for (const auto& [id, label] : exportsEntries) {
        QAction* action = documentsMenu->addAction(buttonText(QString::fromUtf8(label)));
        action->setObjectName(QString::fromUtf8(id));
        // C++17 does not let a lambda capture a structured binding. The copy also gives each
        // action its own id: the "open-points" entry keeps that value after the loop has ended.
        const std::string exportId = id;
        connect(action, &QAction::triggered, this, [this, exportId] { runExport(exportId); });
    }
    documentsMenu->addSeparator();
    QAction* csv = documentsMenu->addAction(QStringLiteral("CSV-Profil konfigurieren"));
    csv->setObjectName(QStringLiteral("csv-profile"));
    connect(csv, &QAction::triggered, this, [this] { configureCsvProfile(); });
    QAction* site = documentsMenu->addAction(QStringLiteral("Baustellenblatt bearbeiten"));
    site->setObjectName(QStringLiteral("site-edit"));
    connect(site, &QAction::triggered, this,
            [this] { runWorkspaceAction(this, [this] { openSiteSheetDialog(*this); }); });
    QAction* attach = documentsMenu->addAction(QStringLiteral("Projektunterlage zuordnen"));
    attach->setObjectName(QStringLiteral("attachment"));
    connect(attach, &QAction::triggered, this, [this] { assignProjectAttachment(); });
    column->addWidget(flowRow({quotara_, package_, documents_}, body));

    column->addWidget(heading(QStringLiteral("Material und Einzelausgaben"), body));
    addPosition_ = actionButton(AppIcon::Add, QStringLiteral("Materialposition ergänzen"), body);
    connect(addPosition_, &QPushButton::clicked, this,
            [this] { runWorkspaceAction(this, [this] { openMaterialExtraDialog(*this, nullptr); }); });
    planningCheck_ = actionButton(AppIcon::SectionCheck, QStringLiteral("Planungsprüfung öffnen"), body);
    // The callback may be unset, in which case the button has no effect.
    connect(planningCheck_, &QPushButton::clicked, this, [this] {
        if (openSection_) openSection_(kPlanningCheckSection);
    });
    singles_ = menuButton(QStringLiteral("Einzelausgaben ▾"), QStringLiteral("Einzelausgaben"), body);
    singles_->setObjectName(QStringLiteral("handoverSingleExportsMenu"));
    // Its label carries the arrow itself.
    singles_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    // Same scheme as the documents menu: export id first, label second.
    const std::pair<const char*, const char*> singleEntries[] = {{"materials-pdf", "Stückliste als PDF"},
                                                                 {"materials-csv", "Stückliste als CSV"},
                                                                 {"materials-json", "Stückliste als JSON"},
                                                                 {"montage-pdf", "Montageplan als PDF"}};
    for (const auto& [id, label] : singleEntries) {
        QAction* action = singles_->menu()->addAction(QString::fromUtf8(label));
        action->setObjectName(QString::fromUtf8(id));
        const std::string exportId = id;
        connect(action, &QAction::triggered, this, [this, exportId] { runExport(exportId); });
    }
    column->addWidget(flowRow({addPosition_, planningCheck_, singles_}, body));

    // Heading and box are kept as members because refreshAttachments hides both when nothing is
    // assigned.
    attachmentsHeading_ = heading(QStringLiteral("Zugeordnete Projektunterlagen"), body);
    column->addWidget(attachmentsHeading_);
    attachmentsBox_ = new QWidget(body);
    auto* attachmentsLayout = new QVBoxLayout(attachmentsBox_);
    attachmentsLayout->setContentsMargins(0, 0, 0, 0);
    // The rows object manages the widgets in this layout, and attachmentEntries walks the same
    // layout to list them.
    attachmentRows_ = new KeyedRows(attachmentsLayout);
    column->addWidget(attachmentsBox_);

    column->addWidget(heading(QStringLiteral("Stücklistenpositionen"), body));
    // Starts without text; refresh fills and shows it only when the bill of materials could not be
    // derived.
    positionsFailure_ = new HintBox(QString(), body);
    positionsFailure_->setObjectName(QStringLiteral("handoverPositionsFailure"));
    column->addWidget(positionsFailure_);
    positionsBox_ = new QWidget(body);
    auto* positionsLayout = new QVBoxLayout(positionsBox_);
    positionsLayout->setContentsMargins(0, 0, 0, 0);
    positionRows_ = new KeyedRows(positionsLayout);
    column->addWidget(positionsBox_);

    layout->addWidget(buildSectionCard(QStringLiteral("Stückliste & Montageunterlagen"), {body}, this));
    // Has to come last: refresh and the functions it calls dereference the buttons, boxes and rows
    // created above without checking them.
    refresh();
}

// The rows objects were given only a layout and no Qt parent, so nothing else here deletes them.
// This body runs before the base class destroys the child widgets, so the layouts still exist at
// this point.
HandoverScreen::~HandoverScreen() {
    delete attachmentRows_;
    delete positionRows_;
}

// Updates only the controls, so starting or ending an export does not derive the whole overview
// again.
void HandoverScreen::setBusy(bool busy) {
    state_.busy = busy;
    refreshControls();
}

// The Quotara export additionally waits for the calculation. With busy false and calculating true,
// only quotara_ is disabled, while the package and both menus stay usable. Adding a position and
// opening the planning check are not tied to the busy flag. The calculating state is read just at
// this moment, so a change of it shows after the next call.
void HandoverScreen::refreshControls() {
    quotara_->setEnabled(!state_.busy && !model_.calculating());
    package_->setEnabled(!state_.busy);
    documents_->setEnabled(!state_.busy);
    singles_->setEnabled(!state_.busy);
    datasheets_->setExporting(state_.busy);
}

void HandoverScreen::refresh() {
    const Json& project = model_.project();
    const Json& surveys = jsonAt(project, "siteSurveys");
    // Anything but an array, such as a project that has no surveys yet, counts as 0.
    const std::size_t surveyCount = surveys.is_array() ? surveys.size() : 0;
    survey_->setTexts(QStringLiteral("Vantero Vor-Ort"),
                      QString::fromStdString(countText(surveyCount, "Besichtigung", "Besichtigungen") +
                                             " zugeordnet · Geführte Aufnahme und geprüfte Übergabe"));

    // Derived once per refresh so that summary, attachments and positions all describe the same
    // project state. It is a local value that ends with this function, so the shown maps keep
    // copies of the records rather than references into it.
    const HandoverOverview overview =
        deriveHandoverOverview(project, model_.catalog(), model_.projectId(), activeClock().nowMicros());
    summary_->setTexts(QStringLiteral("Übergabe & CRM-Vorbereitung"),
                       qs(overview.changesLine) + QStringLiteral("\n") + qs(overview.profileLine));

    refreshAttachments(jsonAt(overview.section, "attachments"));
    // The failure text doubles as the flag: empty means the positions are valid.
    const bool failed = !overview.positionsFailure.empty();
    positionsFailure_->setText(qs(overview.positionsFailure));
    positionsFailure_->setVisible(failed);
    // On failure the list falls back to the project's own extra rows. With two extras and a failed
    // bill, those two are listed below the hint. The argument may be a temporary, which is fine
    // because refreshPositions copies each record.
    refreshPositions(failed ? extrasAsPositions(project) : overview.positions);
    datasheets_->refresh();
    if (quotaraPanel_) quotaraPanel_->refresh();
    // Repeated here because the calculating state may differ from the last time the controls were
    // set.
    refreshControls();
}

// Keys and map are filled from the same loop before show is called, so the at() lookups in the
// callbacks find each key. The first callback builds a row and its buttons, the second writes the
// texts; the builder therefore leaves the labels empty.
void HandoverScreen::refreshAttachments(const Json& attachments) {
    QStringList keys;
    shownAttachments_.clear();
    if (attachments.is_array()) {
        for (const Json& attachment : attachments) {
            keys << keyOf(attachment);
            shownAttachments_[keyOf(attachment)] = attachment;
        }
    }
    // An empty list hides heading and box together, so no title is left standing over nothing.
    attachmentsHeading_->setVisible(!keys.isEmpty());
    attachmentsBox_->setVisible(!keys.isEmpty());
    attachmentRows_->show(
        keys,
        [this](const QString& key) -> QWidget* {
            const Json& attachment = shownAttachments_.at(key);
            auto* entry = new HandoverListEntry(AppIcon::Import, false, attachmentsBox_);
            // Records managed by the data sheet feature get an information icon and return early,
            // without edit and remove buttons, because they follow the product selection
            // automatically.
            if (textIs(jsonAt(attachment, "managedBy"), "product-datasheets-v1")) {
                auto* managed = new QLabel(entry);
                managed->setPixmap(appIconPixmap(AppIcon::Information, 18));
                managed->setToolTip(QStringLiteral("Automatisch passend zur Produktauswahl verwaltet"));
                managed->setObjectName(QStringLiteral("managedAttachment"));
                entry->trailing()->addWidget(managed);
                return entry;
            }
            QToolButton* edit = iconButton(AppIcon::Edit, QStringLiteral("Zuordnung bearbeiten"),
                                           QStringLiteral("editAttachment"), entry);
            QToolButton* remove = iconButton(AppIcon::Remove, QStringLiteral("Zuordnung entfernen"),
                                             QStringLiteral("removeAttachment"), entry);
            // The handler captures the key, not the record, so a click works on the record as last
            // refreshed and not on the one the row was built from.
            connect(edit, &QToolButton::clicked, this, [this, key] {
                runWorkspaceAction(this, [this, key] { editAttachmentAssignment(*this, shownAttachments_.at(key)); });
            });
            connect(remove, &QToolButton::clicked, this, [this, key] {
                runWorkspaceAction(this, [this, key] { removeAttachmentAssignment(*this, shownAttachments_.at(key)); });
            });
            entry->trailing()->addWidget(edit);
            entry->trailing()->addWidget(remove);
            return entry;
        },
        [this](QWidget* row, const QString& key) {
            const Json& attachment = shownAttachments_.at(key);
            // The cast holds because the builder above creates nothing but HandoverListEntry rows
            // for this list. The line break is added even when the notes are empty, so the
            // subtitle is never empty here and its label stays visible.
            static_cast<HandoverListEntry*>(row)->setTexts(
                qs(textOf(jsonAt(attachment, "name"))),
                qs(attachmentSubtitle(attachment)) + QStringLiteral("\n") + qs(textOf(jsonAt(attachment, "notes"))));
        });
}

// Works like refreshAttachments, with keys in the order of the given positions. It receives either
// the derived bill of materials or the fallback from extrasAsPositions, so the callbacks must cope
// with both.
void HandoverScreen::refreshPositions(const Json& positions) {
    QStringList keys;
    shownPositions_.clear();
    for (const Json& position : positions) {
        keys << keyOf(position);
        shownPositions_[keyOf(position)] = position;
    }
    positionRows_->show(
        keys,
        [this](const QString& key) -> QWidget* {
            const Json& position = shownPositions_.at(key);
            auto* entry = new HandoverListEntry(AppIcon::SectionProducts, false, positionsBox_);
            auto* quantity = new QLabel(entry);
            // The text callback finds the label again by this name. Both places have to use the
            // same one, since the result of findChild is dereferenced there without a check.
            quantity->setObjectName(QStringLiteral("positionQuantity"));
            quantity->setTextFormat(Qt::PlainText);
            entry->trailing()->addWidget(quantity);
            // Rows that are not extra material end here with just their quantity; only extra
            // positions can be edited or removed by hand.
            if (!isExtraMaterialPosition(position)) return entry;
            QToolButton* edit = iconButton(AppIcon::Edit, QStringLiteral("Position bearbeiten"),
                                           QStringLiteral("editPosition"), entry);
            QToolButton* remove = iconButton(AppIcon::Remove, QStringLiteral("Position entfernen"),
                                             QStringLiteral("removePosition"), entry);
            connect(edit, &QToolButton::clicked, this, [this, key] {
                runWorkspaceAction(this, [this, key] { editMaterialExtra(*this, shownPositions_.at(key)); });
            });
            connect(remove, &QToolButton::clicked, this, [this, key] {
                // Copied before the call: a refresh during the removal clears shownPositions_,
                // which would leave a reference into the map dangling.
                const Json position = shownPositions_.at(key);
                removeMaterialExtra(*this, position);
            });
            entry->trailing()->addWidget(edit);
            entry->trailing()->addWidget(remove);
            return entry;
        },
        [this](QWidget* row, const QString& key) {
            const Json& position = shownPositions_.at(key);
            auto* entry = static_cast<HandoverListEntry*>(row);
            entry->setTexts(qs(textOf(jsonAt(position, "name"))),
                            qs(positionSubtitle(position)) + QStringLiteral("\n") +
                                qs(textOf(jsonAt(position, "notes"))));
            // The quantity is rewritten together with the texts, so a changed amount appears
            // without building the row anew.
            entry->findChild<QLabel*>(QStringLiteral("positionQuantity"))->setText(qs(positionQuantity(position)));
        });
}

QList<HandoverListEntry*> HandoverScreen::positionEntries() const {
    QList<HandoverListEntry*> entries;
    // Layout items without a widget, such as spacers, give null, and qobject_cast passes that on,
    // so they are skipped along with other widget types.
    for (int i = 0; i < positionsBox_->layout()->count(); ++i)
        if (auto* e = qobject_cast<HandoverListEntry*>(positionsBox_->layout()->itemAt(i)->widget())) entries << e;
    return entries;
}

// Reads the layout and not the visibility, so the result does not depend on whether the box is
// currently hidden or the page is shown at all.
QList<HandoverListEntry*> HandoverScreen::attachmentEntries() const {
    QList<HandoverListEntry*> entries;
    for (int i = 0; i < attachmentsBox_->layout()->count(); ++i)
        if (auto* e = qobject_cast<HandoverListEntry*>(attachmentsBox_->layout()->itemAt(i)->widget())) entries << e;
    return entries;
}

}  // namespace vantero
