/*
 * Builds the electrical planning page of a project and keeps its cards in step with the stored
 * data. The constructor makes the fixed widgets once; refresh() then fills them from view_, a copy
 * of the project that carries the default electrical design when none is stored. An edit runs from
 * its field through storeAt() into writes_ and the host, and raises a counter that other views can
 * follow. A refused value leaves a text in refusals_, which the next refresh puts at its field.
 * List rows are rebuilt only when their content differs from what the page last drew, so refresh()
 * can run often.
 */
#include "electrician_plan/ui/electrician_plan_workspace.hpp"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "consumption/ui/supply_structure_editor.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "design/ui/electrician_plan_scope_toggle.hpp"
#include "document/figure_text.hpp"
#include "document/format_error.hpp"
#include "electrician_plan/connection_checklist.hpp"
#include "electrician_plan/electrical_design_writes.hpp"
#include "electrician_plan/electrician_plan.hpp"
#include "electrician_plan/inverter_requirements.hpp"
#include "electrician_plan/plan_workspace_rules.hpp"
#include "electrician_plan/ui/cabinet_assessment_editor.hpp"
#include "electrician_plan/ui/metering_concept_advisor.hpp"
#include "electrician_plan/ui/plan_export_host.hpp"
#include "electrician_plan/ui/single_line_card.hpp"
#include "engine/energy/ground_park.hpp"
#include "exports/plan_exports.hpp"
#include "parks/ui/electrical_studies_panel.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/field_message.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_host.hpp"
#include "shell/german_number_field.hpp"
#include "shell/icons.hpp"
#include "shell/jump_place.hpp"
#include "shell/labelled_combo.hpp"
#include "shell/workspace_model.hpp"
#include "shell/wrapping_button.hpp"
#include "shell/keyed_rows.hpp"
#include "single_line/diagram_sheet.hpp"
#include "single_line/metering_stamp.hpp"
#include "single_line/plan_open_points.hpp"
#include "single_line/rooftop_sheets.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Anything that is not a string, such as null or a number, reads as empty text, so a member of the
// wrong type shows as blank instead of throwing out of a refresh.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

using Options = std::vector<std::pair<const char*, const char*>>;

// The first half of a pair is the value stored in the project, the second the German label on the
// page. Changing a stored value orphans the choice in existing projects. Here "mv" also decides in
// refreshFields() whether the transformer field is visible.
const Options kVoltageLevels = {
    {"unknown", "Anschluss noch offen"}, {"lv", "Niederspannung"}, {"mv", "Mittelspannung"}};
const Options kMeteringKinds = {{"unknown", "Messkonzept noch offen"},
                                {"surplus", "Überschusseinspeisung"},
                                {"full", "Volleinspeisung"},
                                {"cascade", "Kaskadenmessung"},
                                {"ggv", "Gemeinschaftliche Gebäudeversorgung"},
                                {"custom", "Individuelles Messkonzept"}};
const Options kBackupTopologies = {{"unknown", "Umschaltung / Ersatzstrompfad noch offen"},
                                   {"dedicated", "Separater Ersatzstrom-Abgang gemäß Herstellerkonzept"},
                                   {"transfer", "Verriegelte Netz–0–Ersatzstrom-Umschaltung"}};
// The choices for scope and paper live in diagramScope_ and diagramPaper_ on the page. They do not
// go through writes_, so picking one neither edits the project nor raises the change counter.
const Options kDiagramScopes = {{"overview", "Übersicht mit offenen Punkten"},
                                {"plans", "Plansatz mit offenen Punkten"},
                                {"full", "Vollständige Nachweise"}};
const Options kDiagramPapers = {{"auto", "A4 · große Übersichten A3"}, {"a3", "Alle Zeichnungen A3"}};

// One input of the grid card. The key is at once the member of the stored design, the key in
// fields_ and the key of a refusal; numeric selects between a number and free text when
// refreshFields() configures the field.
struct GridField {
    const char* key;
    const char* label;
    bool numeric;
};
// The order here is the order on the card. The "transformer" entry has to stay, because
// refreshFields() looks it up with at(), which throws for a missing key.
const GridField kGridFields[] = {
    {"gridOperator", "Zuständiger Netzbetreiber", false},
    {"tabSource", "TAB / Anschlussvereinbarung · Quelle oder Dokumentreferenz", false},
    {"tabDate", "Ausgabe / gültiger Stand der TAB", false},
    {"connectionKw", "Vereinbarte Bezugsleistung (kW, 0 = offen)", true},
    {"exportKw", "Vereinbarte Einspeiseleistung (kW, 0 = offen)", true},
    {"networkSystem", "Netzsystem, z. B. TN-S / TT · laut Anschlussdaten", false},
    {"cabinet", "Zählerschrank / Hauptverteilung · Bauart, Bemessung, Felder, Reserven", false},
    {"transformer", "Übergabestation / Trafo / MS-Schaltanlage · Leistung, Spannung, Ausführung", false},
    {"protection", "Schutzkonzept / NA-Schutz / Erdung · Dokumentreferenz", false},
};

// Title and address are printed together as selectable text on the reviews card. They are not
// stored in the project.
struct Source {
    const char* title;
    const char* address;
};
const Source kSources[] = {
    {"TAR Niederspannung / Kundenanlage", "https://www.vde.com/de/fnn/arbeitsgebiete/tar/tar-niederspannung"},
    {"Erzeugungsanlagen / VDE-AR-N 4105", "https://www.vde.com/de/fnn/arbeitsgebiete/tar/tar-niederspannung/erzeugungsanlagen-am-niederspannungsnetz-4105"},
    {"TAR Mittelspannung / VDE-AR-N 4110", "https://www.vde.com/de/fnn/arbeitsgebiete/tar/tar-mittelspannung"},
    {"Beispiel Messkonzepte / Netze BW", "https://www.netze-bw.de/einspeiser/messkonzepte"},
    {"Berechnungsgrundlage Spannungsfall", "https://www.vde-verlag.de/normen/0100209/din-vde-0100-520-vde-0100-520-2022-06.html"},
};

// Both halves are decoded as UTF-8, since the labels hold umlauts and dashes that a Latin-1
// conversion would garble.
LabelledCombo::Entries entriesOf(const Options& options) {
    LabelledCombo::Entries entries;
    for (const auto& [value, label] : options) entries.emplace_back(QString::fromUtf8(value), QString::fromUtf8(label));
    return entries;
}

// A plain frame is drawn in the foreground colour, and that is the colour the style sheet sets. A
// raised or sunken line would take its shades from elsewhere in the palette.
QFrame* makeDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: #dde1e6;"));
    return line;
}

// A line with an icon in front, for the lists of open points and checks.
QWidget* makeIconLine(AppIcon icon, const QColor& colour, const QString& title, const QString& subtitle,
                      QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* mark = new QLabel(row);
    mark->setPixmap(appIconPixmap(icon, 18, colour));
    layout->addWidget(mark, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    auto* titleLabel = makeWrappedText(title, row);
    titleLabel->setObjectName(QStringLiteral("lineTitle"));
    texts->addWidget(titleLabel);
    // With an empty subtitle no second label is made, so the open points, which pass none, take no
    // extra space below their text.
    if (!subtitle.isEmpty()) {
        auto* sub = makeSmallText(subtitle, row);
        sub->setObjectName(QStringLiteral("lineSubtitle"));
        texts->addWidget(sub);
    }
    layout->addLayout(texts, 1);
    return row;
}

}  // namespace

// The lambdas given to writes_ ask the host at each call, so a write works on the project as it is
// then, not as it was at construction. The final refresh() touches the widgets of all cards and
// therefore has to follow both build steps.
ElectricianPlanWorkspace::ElectricianPlanWorkspace(WorkspaceModel& model, OpenSection openSection, QWidget* parent)
    : WorkspacePage(parent), model_(model), openSection_(std::move(openSection)),
      host_(std::make_unique<ModelFormHost>(model)),
      sheets_(std::make_shared<std::vector<DiagramSheet>>()) {
    writes_ = std::make_unique<ElectricalDesignWrites>(
        [this]() -> const Json& { return host_->project(); },
        [this](const std::string& path, const Json& value) { host_->setProjectField(path, value); });
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(16);
    buildNotSelected(root);
    buildColumn(root);
    refresh();
}

// Defaulted here, where the classes owned through unique_ptr are complete, as deleting them
// requires.
ElectricianPlanWorkspace::~ElectricianPlanWorkspace() = default;

// Hands out a copy that callers change and pass back to storeElectricalDesign(). A missing or
// non-object design reads as the defaults, and reading alone does not write those defaults into
// the project.
Json ElectricianPlanWorkspace::readWorkspaceElectricalDesign() const {
    const Json& stored = jsonAt(host_->project(), "electricalDesign");
    return stored.is_object() ? deepCopyJson(stored) : defaultElectricalDesign();
}

// The counter moves after the write. If the write throws, the counter stays put and nobody is told
// of a change that did not happen. The two field setters below keep the same order.
void ElectricianPlanWorkspace::storeElectricalDesign(Json plan) {
    writes_->storeElectricalDesign(std::move(plan));
    raiseCounter();
}

void ElectricianPlanWorkspace::setElectricalDesignField(const std::string& key, const Json& value) {
    writes_->setElectricalDesignField(key, value);
    raiseCounter();
}

void ElectricianPlanWorkspace::setSingleLineField(const std::string& key, const Json& value) {
    writes_->setSingleLineField(key, value);
    raiseCounter();
}

// The record is formed from view_, the state of the last refresh, together with a fresh read of
// the design. Exceptions pass through to the caller; the handler of the approval checkbox turns
// them into a text below it.
void ElectricianPlanWorkspace::setMeteringApproval(bool on) {
    storeElectricalDesign(meteringApprovalRecord(view_, readWorkspaceElectricalDesign(), on));
}

// The counter is raised before the signal, so a slot that reads it already sees the new value. A
// view that remembers 4 as its last drawn state finds 5 and knows that it has to build its content
// again.
void ElectricianPlanWorkspace::raiseCounter() {
    ++changeCounter_;
    emit changeCounterRaised();
}

// Without a callback from the constructor the request is dropped silently.
void ElectricianPlanWorkspace::openSection(int index) const {
    if (openSection_) openSection_(index);
}

// Only the overview card depends on the busy state: its choices and export buttons are locked and
// the progress bar appears. A full refresh is not needed for that.
void ElectricianPlanWorkspace::setBusy(bool busy) {
    busy_ = busy;
    refreshOverview();
}

const std::vector<DiagramSheet>& ElectricianPlanWorkspace::sheets() const { return *sheets_; }

// Builds from the project as it stands now and leaves the cached sheets_ alone, so the result does
// not depend on a refresh having run. Unlike refresh(), it lets a failure of the builder reach the
// caller.
std::vector<DiagramSheet> ElectricianPlanWorkspace::buildCurrentSheets() const {
    Json view = host_->project();
    view["electricalDesign"] = readWorkspaceElectricalDesign();
    return buildSingleLineSheets(view);
}

// When run_ is set it takes the place of the modal exec(), and its return value counts as the
// result of the dialog.
int ElectricianPlanWorkspace::runDialog(QDialog& dialog) const { return run_ ? run_(dialog) : dialog.exec(); }

// Runs one store and turns its failure into something the page can show. A FormatError becomes a
// text under refusalKey; other exceptions go to the host's error display. On success there is no
// refresh here, since the notification of the store brings it.
void ElectricianPlanWorkspace::storeAt(const std::string& refusalKey, const std::function<void()>& store) {
    // The refusal goes before the store, whose notification redraws the page.
    refusals_.erase(refusalKey);
    try {
        store();
    } catch (const FormatError& error) {
        // The autosave would refuse the whole project: the entry stays at
        // its field and the stored plan as it was.
        QString sentence = qt(error.what());
        // Only keys with an input field get their sentence reworded with the visible label. The
        // member is what follows the first dot: "backup.inverter" gives "inverter". For a key
        // without a dot find() returns npos, and npos + 1 wraps to 0, so "tabDate" stays whole.
        if (GermanNumberField* field = planField(refusalKey)) {
            const std::string member = refusalKey.substr(refusalKey.find('.') + 1);
            sentence = qt(labelRefusal(error.what(), member, field->property("planLabel").toString().toStdString()));
        }
        // The text has to be in place before refresh(), because refreshFields() reads it there.
        // The project has not changed, so the cached view is reused and only the widgets are
        // configured again.
        refusals_[refusalKey] = sentence;
        refresh();
    } catch (...) {
        // This failure has no text at a field. After the message the refresh sets the widgets from
        // the view again, so a combo does not go on showing a choice that was not stored.
        host_->showError(this, currentErrorSentence());
        refresh();
    }
}

// This card and column_ both exist for the whole life of the page, and refresh() shows exactly one
// of them. That is why there are two scope toggles, one in each, and why refresh() updates both.
void ElectricianPlanWorkspace::buildNotSelected(QVBoxLayout* root) {
    offToggle_ = new ElectricianPlanScopeToggle(*host_, this);
    auto* hint = buildHintBox(
        QStringLiteral("Der Elektrikerplan ist nicht ausgewählt. Die PV-Planung kann ohne diesen zusätzlichen "
                       "Planungsposten fortgesetzt werden. Aktivieren Sie ihn hier oder unter Projekt → Optionale "
                       "Planungsposten."),
        this);
    offCard_ = buildSectionCard(QStringLiteral("Elektrische Planung · optional"), {offToggle_, hint}, this);
    offCard_->setObjectName(QStringLiteral("planNotSelectedCard"));
    root->addWidget(offCard_);
}

void ElectricianPlanWorkspace::buildColumn(QVBoxLayout* root) {
    // column_ has to exist before the card builders run, since they use it as the parent of their
    // cards. The order of the calls below is the order of the cards on the page.
    column_ = new QWidget(this);
    auto* column = new QVBoxLayout(column_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(buildOverviewCard());
    // The editor works on the host directly and not through writes_, so the callback is its way to
    // raise the page's change counter.
    supply_ = new SupplyStructureEditor(*host_, [this] { raiseCounter(); }, column_);
    column->addWidget(supply_);
    column->addWidget(buildBackupCard());
    column->addWidget(buildGridCard());
    cabinet_ = new CabinetAssessmentEditor(*host_, column_);
    column->addWidget(cabinet_);
    column->addWidget(buildMeteringCard());
    singleLine_ = new SingleLineCard(*this, column_);
    column->addWidget(singleLine_);
    column->addWidget(buildCablesCard());
    studies_ = new ElectricalStudiesPanel(
        host_->project(),
        [this](const QString& name, const Json& value) { return saveJsonWithDialog(this, name, value); },
        [this]() {
            ShellTextFileDialog dialog(this);
            return pickProtectionCurveFile(dialog);
        },
        [this](const Json& studies) {
            // Storing sends notifications, and the page may be gone when the action returns. The
            // pointer turns null in that case, and it is tested before studies_, which is a member
            // of the page. Only after a successful store does the panel take over the studies as
            // stored.
            const QPointer<ElectricianPlanWorkspace> self(this);
            const bool stored = runFormAction(*host_, this, [this, &studies] {
                Json plan = readWorkspaceElectricalDesign();
                plan["studies"] = studies;
                storeElectricalDesign(std::move(plan));
            });
            if (stored && self && studies_) studies_->state().takeStoredStudies(studies);
        },
        column_);
    column->addWidget(studies_);
    column->addWidget(buildReviewsCard());
    root->addWidget(column_);
    root->addStretch(1);
}

FormCard* ElectricianPlanWorkspace::buildOverviewCard() {
    auto* card = new FormCard(QStringLiteral("Elektrische Planung · optional"), column_);
    toggle_ = new ElectricianPlanScopeToggle(*host_, card);
    card->body()->addWidget(toggle_);
    card->body()->addWidget(makeWrappedText(
        QStringLiteral("Anschluss, Messung, Schränke, Leitungen und Nachweise gemeinsam bearbeiten. Die "
                       "Anschlussentscheidung und die projektspezifischen TAB kommen vom zuständigen Netzbetreiber."),
        card));
    auto* choices = new QHBoxLayout();
    scopeChoice_ = new LabelledCombo(QStringLiteral("Schaltplanumfang"), card);
    scopeChoice_->setEntries(entriesOf(kDiagramScopes));
    // The choice concerns only this page, so redrawing the overview card is enough; the cached
    // view and sheets remain as they are.
    scopeChoice_->onChosen = [this](const QString& value) {
        diagramScope_ = value.toStdString();
        refreshOverview();
    };
    paperChoice_ = new LabelledCombo(QStringLiteral("Zeichnungsformat"), card);
    paperChoice_->setEntries(entriesOf(kDiagramPapers));
    paperChoice_->onChosen = [this](const QString& value) {
        diagramPaper_ = value.toStdString();
        refreshOverview();
    };
    choices->addWidget(scopeChoice_, 1);
    choices->addWidget(paperChoice_, 1);
    card->body()->addLayout(choices);

    auto* pointsBody = new QWidget(card);
    openPointRows_ = new QVBoxLayout(pointsBody);
    openPointRows_->setContentsMargins(0, 0, 0, 0);
    // The zero is a placeholder; refreshOverview() writes the real count and fills openPointRows_.
    // The key names the group independently of that changing title.
    openPoints_ = new CollapsibleGroup(QStringLiteral("plan-open-points"), QStringLiteral("0 offene Schaltplanangaben"),
                                       pointsBody, false, card);
    card->body()->addWidget(openPoints_);

    auto* buttons = new QHBoxLayout();
    const struct {
        const char* kind;
        const char* label;
        AppIcon icon;
    } kinds[] = {
        {kPlanExportSingleLinePdf, "Einpoligen Schaltplan als PDF", AppIcon::SectionElectrical},
        {kPlanExportElectricalPdf, "Elektroplanung als PDF", AppIcon::SectionReport},
        {kPlanExportLeitplan, "Für Leitplan exportieren", AppIcon::Save},
        {kPlanExportCables, "Leitungsliste als CSV", AppIcon::SectionProducts},
    };
    for (const auto& k : kinds) {
        auto* button = new QPushButton(appIcon(k.icon), QString::fromUtf8(k.label), card);
        // The click handler outlives this function and its local table, so it keeps its own copy
        // of the kind. The same text is the key in exports_ and the argument of runExport().
        const std::string kind = k.kind;
        button->setObjectName(QStringLiteral("planExport_") + QString::fromUtf8(k.kind));
        connect(button, &QPushButton::clicked, this, [this, kind] { runExport(kind); });
        buttons->addWidget(button);
        exports_[kind] = button;
    }
    buttons->addStretch(1);
    card->body()->addLayout(buttons);
    card->body()->addWidget(makeSmallText(
        QStringLiteral("Leitplan: Datei → Vantero importieren … und die JSON-Datei auswählen. Geräte, Anschlüsse, "
                       "Verbindungen und offene Prüfpunkte werden als neues Projekt übernommen. Die weitere "
                       "Bearbeitung erfolgt dort; spätere Exporte ersetzen den bearbeiteten Plan nicht automatisch."),
        card));
    progress_ = new QProgressBar(card);
    // A range from 0 to 0 makes Qt show a moving bar without a percentage, as the page has no
    // measure of how far an export has come.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->hide();
    card->body()->addWidget(progress_);
    return card;
}

FormCard* ElectricianPlanWorkspace::buildBackupCard() {
    backupCard_ = new FormCard(QStringLiteral("Not- und Ersatzstrom · Versorgungskonzept"), column_);
    setJumpPath(backupCard_, QStringLiteral("electricalDesign.backup"));
    QVBoxLayout* body = backupCard_->body();
    body->addWidget(makeWrappedText(
        QStringLiteral("Netz-/Ersatzstrompfad, versorgte Verbraucher und Umschaltung anhand des konkreten "
                       "Herstellerschaltbilds erfassen. Ohne vollständige Zuordnung bleibt Blatt ES1 ausdrücklich "
                       "offen."),
        backupCard_));
    // The design holds the backup concept as one record, so a change of one member reads the
    // record, replaces that member and writes it back whole; the other members survive. The
    // refusal key "backup.topology" matches the key of the widget, while the record itself uses
    // "topology".
    auto storeBackup = [this](const std::string& key, const Json& value) {
        storeAt("backup." + key, [this, key, value] {
            Json record = readBackupConcept(view_);
            record[key] = value;
            setElectricalDesignField("backup", record);
        });
    };
    auto* topology = new LabelledCombo(QStringLiteral("Versorgung und Umschaltung"), backupCard_);
    topology->setEntries(entriesOf(kBackupTopologies));
    topology->onChosen = [storeBackup](const QString& value) { storeBackup("topology", value.toStdString()); };
    body->addWidget(topology);
    choices_["backup.topology"] = topology;
    setJumpPath(topology, QStringLiteral("electricalDesign.backup.topology"));
    // This helper is called only inside the function, so it may capture by reference. The handler
    // it installs runs much later and therefore holds copies of storeBackup and the key. The
    // "backup." prefix keeps these fields apart from those of the design itself in fields_ and
    // tells refreshFields() which record to read.
    auto addBackupField = [&](const std::string& key, const char* label, bool numeric) {
        auto* field = new GermanNumberField(GermanNumberField::Config{}, backupCard_);
        field->setObjectName(qt("planField_backup." + key));
        field->onChanged = [storeBackup, key](const Json& value) { storeBackup(key, value); };
        body->addWidget(field);
        fields_["backup." + key] = field;
        field->setProperty("planLabel", QString::fromUtf8(label));
        field->setProperty("planNumeric", numeric);
    };
    addBackupField("inverter", "Zugeordneter Wechselrichter · Nummer im Schaltplan (0 = offen)", true);
    for (const PlanTextField& text : backupConceptTexts()) addBackupField(text.key, text.label, false);
    return backupCard_;
}

// The field starts with an empty configuration. Label and mode are kept as properties, because
// refreshFields() builds a new configuration on each pass and reads them from there; without them
// the field would have no label and count as text. The layout must already sit on a widget, which
// becomes the parent of the field.
GermanNumberField* ElectricianPlanWorkspace::addPlanField(QVBoxLayout* layout, const std::string& key,
                                                          const char* label, bool numeric) {
    auto* field = new GermanNumberField(GermanNumberField::Config{}, layout->parentWidget());
    field->setObjectName(qt("planField_" + key));
    field->setProperty("planLabel", QString::fromUtf8(label));
    field->setProperty("planNumeric", numeric);
    field->onChanged = [this, key](const Json& value) {
        storeAt(key, [this, key, value] { setElectricalDesignField(key, value); });
    };
    layout->addWidget(field);
    fields_[key] = field;
    return field;
}

// Works like addPlanField(), but the label and the entries are fixed at creation, so a refresh
// only has to set the current value. The key serves as stored member, refusal key and key in
// choices_.
LabelledCombo* ElectricianPlanWorkspace::addPlanChoice(QVBoxLayout* layout, const std::string& key, const char* label,
                                                       const Options& options) {
    auto* combo = new LabelledCombo(QString::fromUtf8(label), layout->parentWidget());
    combo->setObjectName(qt("planChoice_" + key));
    combo->setEntries(entriesOf(options));
    combo->onChosen = [this, key](const QString& value) {
        storeAt(key, [this, key, value] { setElectricalDesignField(key, value.toStdString()); });
    };
    layout->addWidget(combo);
    choices_[key] = combo;
    return combo;
}

FormCard* ElectricianPlanWorkspace::buildGridCard() {
    auto* card = new FormCard(QStringLiteral("Netzanschluss und Schrankplanung"), column_);
    addPlanChoice(card->body(), "voltageLevel", "Spannungsebene am Netzanschlusspunkt", kVoltageLevels);
    for (const GridField& f : kGridFields) addPlanField(card->body(), f.key, f.label, f.numeric);
    return card;
}

FormCard* ElectricianPlanWorkspace::buildMeteringCard() {
    auto* card = new FormCard(QStringLiteral("Messkonzept"), column_);
    advisor_ = new MeteringConceptAdvisor(
        [this](const std::string& question, const std::string& value) {
            storeAt("advisor", [this, question, value] {
                const Json before = readMeteringAdvisorAnswers(view_);
                Json answers = before;
                answers[question] = value;
                Json plan = readWorkspaceElectricalDesign();
                // An approval belongs to the answers it was given for, so a changed answer
                // withdraws it. Choosing "a" where "a" was already stored leaves the record equal
                // and keeps the approval; choosing "b" clears it. Both members go into one store,
                // so new answers are not saved beside the old approval.
                if (!jsonEquals(before, answers)) plan["meteringApproved"] = false;
                plan["meteringAdvisor"] = std::move(answers);
                storeElectricalDesign(std::move(plan));
            });
        },
        [this](const std::string& kind) {
            // The advisor writes the same member as the choice of metering kind further down the
            // card, so a concept taken over from it appears there after the refresh.
            storeAt("metering", [this, kind] { setElectricalDesignField("metering", kind); });
        },
        card);
    card->body()->addWidget(advisor_);
    auto* hints = new QWidget(card);
    meteringHints_ = new QVBoxLayout(hints);
    meteringHints_->setContentsMargins(0, 0, 0, 0);
    card->body()->addWidget(hints);
    addPlanChoice(card->body(), "metering", "Art des Messkonzepts", kMeteringKinds);
    addPlanField(card->body(), "meteringReference", "Netzbetreiber-Messkonzept-ID, Ausgabe und Freigabenachweis",
                 false);
    approval_ = new QCheckBox(QStringLiteral("Freigabe des konkreten Messkonzepts liegt vor"), card);
    approval_->setObjectName(QStringLiteral("meteringApproval"));
    // clicked comes only from a user's action, while toggled would also fire when
    // refreshMetering() calls setChecked() and would store the approval again from within a
    // refresh. The refresh at the end runs on success and failure alike: after a refusal the box
    // returns to the state of the stored approval and the reason appears below it.
    connect(approval_, &QCheckBox::clicked, this, [this](bool on) {
        refusals_.erase("meteringApproved");
        try {
            setMeteringApproval(on);
        } catch (...) {
            refusals_["meteringApproved"] = currentErrorSentence();
        }
        refresh();
    });
    card->body()->addWidget(approval_);
    // refreshMetering() shows this note only while the stored flag is set but the approval no
    // longer fits the project.
    approvalSubtitle_ = makeSmallText(
        QStringLiteral("Projekt oder Anschlussdaten wurden geändert. Freigabe erneut abgleichen."), card);
    card->body()->addWidget(approvalSubtitle_);
    // Under the switch itself: the note between comes and goes.
    approvalRefusal_ = new FieldMessageLine(approval_);
    card->body()->addWidget(makeSmallText(
        QStringLiteral("Zähleranzahl, Wandler, Speicherpfade und Verbrauchszweige folgen dem konkret freigegebenen "
                       "Netzbetreiberkonzept. Die Auswahl allein legt diese Details nicht fest."),
        card));
    return card;
}

FormCard* ElectricianPlanWorkspace::buildCablesCard() {
    auto* card = new FormCard(QStringLiteral("Leitungen und Trassen"), column_);
    addPlanField(card->body(), "referencePoint", "Bezugspunkt für optionale X/Y/Z-Trassenkoordinaten (Meter)", false);
    card->body()->addWidget(makeSmallText(
        QStringLiteral("Einfache Leitungslänge eingeben oder eine vermessene Trasse aus X/Y/Z-Punkten verwenden. Iz "
                       "muss bereits für Verlegeart, Häufung und Umgebung korrigiert sein."),
        card));
    auto* rows = new QWidget(card);
    // Stays empty here; refreshCables() fills and clears this layout. It has a widget of its own,
    // so clearing the rows does not touch the button and the note below, and the lookups by object
    // name have a fixed place to start.
    cableRows_ = new QVBoxLayout(rows);
    cableRows_->setContentsMargins(0, 0, 0, 0);
    card->body()->addWidget(rows);
    addCable_ = new QPushButton(appIcon(AppIcon::Add), QStringLiteral("Leitung planen"), card);
    addCable_->setObjectName(QStringLiteral("addPlanCable"));
    // The rows pass their position from 0 upwards, so -1 cannot be mistaken for an existing cable
    // and marks a new one.
    connect(addCable_, &QPushButton::clicked, this, [this] { editPlanCable(-1); });
    card->body()->addWidget(addCable_, 0, Qt::AlignLeft);
    cableNote_ = makeSmallText(QString(), card);
    card->body()->addWidget(cableNote_);
    return card;
}

FormCard* ElectricianPlanWorkspace::buildReviewsCard() {
    auto* card = new FormCard(QStringLiteral("Anforderungen und Prüfnachweise"), column_);
    setJumpPath(card, QStringLiteral("electricalDesign.reviews"));
    card->body()->addWidget(makeWrappedText(
        QStringLiteral("Prüfvermerke gelten für den aktuellen Planstand. Änderungen an Anlage oder Elektroplanung "
                       "machen sie erneut prüfbedürftig."),
        card));
    auto* rows = new QWidget(card);
    // Only these rows follow the project. The heading and the sources below are made once and
    // stay, which is why the rows have their own container.
    reviewRows_ = new QVBoxLayout(rows);
    reviewRows_->setContentsMargins(0, 0, 0, 0);
    card->body()->addWidget(rows);
    card->body()->addWidget(makeDivider(card));
    auto* heading = new QLabel(QStringLiteral("Fachliche Quellen · Recherche 17.10.2026"), card);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    card->body()->addWidget(heading);
    for (const Source& s : kSources) {
        auto* label = makeSmallText(QString::fromUtf8(s.title) + QLatin1Char('\n') + QString::fromUtf8(s.address), card);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        card->body()->addWidget(label);
    }
    return card;
}

QWidget* ElectricianPlanWorkspace::backupCard() const { return backupCard_; }

// Returns null for a key without an input field. storeAt() relies on that: its key may belong to a
// choice or to the advisor.
GermanNumberField* ElectricianPlanWorkspace::planField(const std::string& key) const {
    const auto found = fields_.find(key);
    return found == fields_.end() ? nullptr : found->second;
}

LabelledCombo* ElectricianPlanWorkspace::planChoice(const std::string& key) const {
    const auto found = choices_.find(key);
    return found == choices_.end() ? nullptr : found->second;
}

QPushButton* ElectricianPlanWorkspace::exportButton(const std::string& kind) const {
    const auto found = exports_.find(kind);
    return found == exports_.end() ? nullptr : found->second;
}

// Returns the lines as last drawn, from shownOpenPoints_, and not the raw list in openPointTexts_,
// which may hold more entries.
QStringList ElectricianPlanWorkspace::openPointLines() const {
    QStringList lines;
    for (const std::string& text : shownOpenPoints_) lines << qt(text);
    return lines;
}

// Called from a button's slot, and an exception must not leave a slot into Qt's event loop.
// Whatever the export throws is therefore shown as a message here.
void ElectricianPlanWorkspace::runExport(const std::string& kind) {
    try {
        runElectricianPlanExport(makePlanExportHost(this, model_), kind);
    } catch (...) {
        host_->showError(this, currentErrorSentence());
    }
}

// Brings the whole page in line with the project. The toggles come first because they matter in
// both states. With the planning switched off the method stops early: the hidden cards keep their
// old content and the view is not formed until the planning is on again.
void ElectricianPlanWorkspace::refresh() {
    const bool enabled = isElectricalDesignEnabled(host_->project());
    offToggle_->refresh();
    toggle_->refresh();
    offCard_->setVisible(!enabled);
    column_->setVisible(enabled);
    if (!enabled) return;

    // The working view, its open points and sheets are formed once per
    // edit of the project; every card reads them.
    const std::string key = host_->projectId() + ":" + std::to_string(host_->editRevision());
    // Project "p1" at revision 7 gives the key "p1:7". A further refresh without an edit finds the
    // same key and reuses the view; revision 8 or another project forms it anew. The null test
    // covers the first call.
    if (key != viewKey_ || view_.is_null()) {
        view_ = host_->project();
        view_["electricalDesign"] = readWorkspaceElectricalDesign();
        // Open points and sheets have separate handlers, so a failure of one does not cost the
        // other. Here the error sentence itself becomes the only open point and is thus visible on
        // the overview card.
        try {
            openPointTexts_ = listElectricianPlanOpenPoints(view_);
        } catch (...) {
            openPointTexts_ = {currentErrorSentence().toStdString()};
        }
        // The vector is refilled in place, so whoever shares the pointer sees the new sheets. If
        // the builder throws, the assignment has not taken place and the old sheets are still
        // there; they are cleared, as they would show an earlier state, and sheetError_ holds the
        // reason.
        try {
            *sheets_ = buildSingleLineSheets(view_);
            sheetError_.clear();
        } catch (...) {
            sheets_->clear();
            sheetError_ = currentErrorSentence();
        }
        // Set after failures too, so a project that cannot be drawn is not tried again on each
        // refresh but only after the next edit.
        viewKey_ = key;
    }
    refreshOverview();
    supply_->refresh();
    backupCard_->setVisible(isBackupPowerSelected(view_));
    refreshFields();
    cabinet_->refresh();
    refreshMetering();
    singleLine_->refresh();
    refreshCables();
    studies_->setProject(view_);
    refreshReviews();
}

// Uses only members and forms nothing anew, so setBusy() and the two choices can call it without a
// full refresh().
void ElectricianPlanWorkspace::refreshOverview() {
    scopeChoice_->setCurrentValue(qt(diagramScope_));
    paperChoice_->setCurrentValue(qt(diagramPaper_));
    scopeChoice_->setEnabled(!busy_);
    paperChoice_->setEnabled(!busy_);
    for (auto& [kind, button] : exports_) button->setEnabled(!busy_);
    progress_->setVisible(busy_);
    // Title and rows both use this list, so the number in the title matches the lines below it.
    const std::vector<std::string> distinct = distinctTexts(openPointTexts_);
    openPoints_->setTitle(QString::number(distinct.size()) + QStringLiteral(" offene Schaltplanangaben"));
    // Rebuilding only on a difference spares the widgets when a refresh was caused by an edit
    // elsewhere.
    if (distinct != shownOpenPoints_) {
        clearLayoutNow(openPointRows_);
        for (const std::string& text : distinct)
            openPointRows_->addWidget(
                makeIconLine(AppIcon::Warning, QColor(0x75, 0x75, 0x75), qt(text), QString(), openPoints_->content()));
        shownOpenPoints_ = distinct;
    }
}

// Configures the inputs and choices from view_ and refusals_. Entries with the prefix "backup."
// read the backup record, the others the design itself.
void ElectricianPlanWorkspace::refreshFields() {
    // The long plan labels stay on one line in a wider field.
    constexpr int kTextFieldWidth = 620;
    const Json& plan = jsonAt(view_, "electricalDesign");
    const Json backup = readBackupConcept(view_);
    const QString identity = qt(host_->projectId()) + QStringLiteral(":electricalDesign.");
    for (auto& [key, field] : fields_) {
        // rfind() with position 0 tests for a prefix. The prefix has seven characters, so
        // substr(7) turns "backup.inverter" into "inverter"; a key such as "tabDate" is used as it
        // is.
        const bool isBackup = key.rfind("backup.", 0) == 0;
        const std::string member = isBackup ? key.substr(7) : key;
        const bool numeric = field->property("planNumeric").toBool();
        GermanNumberField::Config config;
        config.label = field->property("planLabel").toString();
        const Json& value = jsonAt(isBackup ? backup : plan, member);
        // A number field gets a number or null, so stored text in its place appears as no value. A
        // text field always gets a string, empty when the member is missing or of another type.
        config.value = numeric ? (value.is_number() ? value : Json()) : Json(textOf(value));
        config.numberMode = numeric;
        // Project id and key together name the input, for example "p1:electricalDesign.tabDate".
        // The same field in another project gets a different identity.
        config.identity = identity + qt(key);
        const auto refused = refusals_.find(key);
        if (refused != refusals_.end()) config.errorText = refused->second;
        field->configure(config);
        if (!numeric && field->width() != kTextFieldWidth) field->setFixedWidth(kTextFieldWidth);
    }
    // The field is only hidden for other voltage levels. Its stored text is not removed and shows
    // again when the level returns to "mv".
    fields_.at("transformer")->setVisible(textOf(jsonAt(plan, "voltageLevel")) == "mv");
    for (auto& [key, combo] : choices_) {
        const bool isBackup = key.rfind("backup.", 0) == 0;
        combo->setCurrentValue(qt(textOf(jsonAt(isBackup ? backup : plan, isBackup ? key.substr(7) : key))));
    }
}

// Fills the advisor, the hints, the approval box and its messages. The parts that can fail have
// their own handlers, so a failing check of the hints does not keep the approval from being shown.
void ElectricianPlanWorkspace::refreshMetering() {
    advisor_->refresh(view_);
    std::vector<std::string> hints;
    try {
        hints = checkMeteringAgainstFeedIn(view_);
    } catch (...) {
        hints = {currentErrorSentence().toStdString()};
    }
    if (hints != shownHints_) {
        clearLayoutNow(meteringHints_);
        for (const std::string& hint : hints) meteringHints_->addWidget(new HintBox(qt(hint), meteringHints_->parentWidget()));
        shownHints_ = hints;
    }
    // If the check throws, the approval counts as not current. The box then stays unticked rather
    // than showing an approval that could not be confirmed.
    bool current = false;
    try {
        current = isMeteringApprovalCurrent(view_);
    } catch (...) {
    }
    const Json& approved = jsonAt(jsonAt(view_, "electricalDesign"), "meteringApproved");
    // The stored flag and the checked state are kept apart on purpose: the box shows whether the
    // approval is current, not whether it was once given. A stored true that is out of date leaves
    // the box empty and brings up the note asking to compare again; with a stored false the note
    // stays hidden.
    const bool flagged = approved.is_boolean() && approved.get<bool>();
    if (approval_->isChecked() != current) approval_->setChecked(current);
    approvalSubtitle_->setVisible(flagged && !current);
    const auto refused = refusals_.find("meteringApproved");
    showRefusal(approvalRefusal_, refused == refusals_.end() ? QString() : refused->second);
}

void ElectricianPlanWorkspace::refreshCables() {
    const Json& cables = jsonAt(jsonAt(view_, "electricalDesign"), "cables");
    // The canonical text of the list serves as a signature to compare with the one last drawn. A
    // missing or malformed list counts as an empty array, so it clears the rows like an empty one.
    const std::string signature = canonicalJson(cables.is_array() ? cables : Json::array());
    // Set before the early return below, because the note depends on the kind of project and can
    // change while the cables stay the same.
    cableNote_->setText(isGroundParkProject(view_)
                            ? QStringLiteral("Zugeordnete Parkleitungen fließen mit zeitabhängigen Strömen in die "
                                             "Parkenergiebilanz ein. Der Lastfluss ist eine separate stationäre Studie.")
                            : QStringLiteral("Spannungsänderung und Verlustleistung sind Teilprüfungen. Keine "
                                             "automatische Übernahme in den Jahresertrag."));
    if (signature == shownCables_) return;
    shownCables_ = signature;
    clearLayoutNow(cableRows_);
    if (!cables.is_array()) return;
    QWidget* parent = cableRows_->parentWidget();
    for (std::size_t i = 0; i < cables.size(); ++i) {
        const Json& cable = cables[i];
        auto* row = new QWidget(parent);
        row->setObjectName(QStringLiteral("planCableRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        // The result's second line lists every open check: it wraps.
        auto* open = new WrappingButton(row);
        open->setObjectName(QStringLiteral("openPlanCable"));
        // Reads as name, origin and target, for example "W1 · NVT → HV". Title and result are also
        // kept as properties on the button, from which cableTitles() and cableSubtitles() read
        // them.
        const QString title = qt(textOf(jsonAt(cable, "name"))) + QStringLiteral(" · ") +
                              qt(textOf(jsonAt(cable, "from"))) + QStringLiteral(" → ") +
                              qt(textOf(jsonAt(cable, "to")));
        const QString subtitle = qt(describeCableResult(cable));
        open->setTexts(title, subtitle);
        open->setProperty("cableTitle", title);
        open->setProperty("cableSubtitle", subtitle);
        // A cable is addressed by its position in the list. The positions held by the handlers
        // stay right because a changed list gives a new signature and new rows: after removing
        // index 1 of three cables, the rows are built again with 0 and 1.
        const int index = static_cast<int>(i);
        connect(open, &QPushButton::clicked, this, [this, index] { editPlanCable(index); });
        layout->addWidget(open, 1);
        auto* remove = new QPushButton(appIcon(AppIcon::Remove), QString(), row);
        remove->setObjectName(QStringLiteral("removePlanCable"));
        remove->setToolTip(QStringLiteral("Leitung entfernen"));
        remove->setFlat(true);
        connect(remove, &QPushButton::clicked, this, [this, index] {
            runFormAction(*host_, this, [this, index] {
                // Works on a copy of the design from view_, the same state the rows were drawn
                // from, so the index refers to the same list. The check on the next lines returns
                // without storing if the list is missing or too short, and the plan stays as it
                // was.
                Json plan = deepCopyJson(jsonAt(view_, "electricalDesign"));
                Json& list = plan["cables"];
                if (!list.is_array() || index >= static_cast<int>(list.size())) return;
                list.erase(list.begin() + index);
                storeElectricalDesign(std::move(plan));
            });
        });
        layout->addWidget(remove, 0, Qt::AlignTop);
        cableRows_->addWidget(row);
    }
}

// Reads from the drawn rows, not from the project, and so gives what the last refresh put on the
// page. The buttons are found by object name, in the order in which the rows were added.
QStringList ElectricianPlanWorkspace::cableTitles() const {
    QStringList titles;
    for (QPushButton* b : cableRows_->parentWidget()->findChildren<QPushButton*>(QStringLiteral("openPlanCable")))
        titles << b->property("cableTitle").toString();
    return titles;
}

QStringList ElectricianPlanWorkspace::cableSubtitles() const {
    QStringList subtitles;
    for (QPushButton* b : cableRows_->parentWidget()->findChildren<QPushButton*>(QStringLiteral("openPlanCable")))
        subtitles << b->property("cableSubtitle").toString();
    return subtitles;
}

// An index past the last row gives null, so callers have to test the result. The pointer lasts
// only until the rows are rebuilt.
QPushButton* ElectricianPlanWorkspace::removeCableButton(int index) const {
    QList<QPushButton*> buttons;
    for (QPushButton* b : cableRows_->parentWidget()->findChildren<QPushButton*>(QStringLiteral("removePlanCable")))
        buttons << b;
    return index < buttons.size() ? buttons[index] : nullptr;
}

QPushButton* ElectricianPlanWorkspace::openCableButton(int index) const {
    QList<QPushButton*> buttons;
    for (QPushButton* b : cableRows_->parentWidget()->findChildren<QPushButton*>(QStringLiteral("openPlanCable")))
        buttons << b;
    return index < buttons.size() ? buttons[index] : nullptr;
}

// Draws the checklist of the connection. shownReviews_ holds either the signature of the drawn
// items or the sentence of a failure, so a switch between the two is noticed as a change and
// redraws the rows.
void ElectricianPlanWorkspace::refreshReviews() {
    Json items;
    try {
        items = buildConnectionChecklist(view_);
    } catch (...) {
        items = Json::array();
        const std::string sentence = currentErrorSentence().toStdString();
        // A failure that repeats with the same sentence keeps the existing box instead of
        // replacing it on each refresh.
        if (shownReviews_ != sentence) {
            clearLayoutNow(reviewRows_);
            reviewRows_->addWidget(new HintBox(qt(sentence), reviewRows_->parentWidget()));
            shownReviews_ = sentence;
        }
        return;
    }
    const std::string signature = canonicalJson(items);
    if (signature == shownReviews_) return;
    shownReviews_ = signature;
    clearLayoutNow(reviewRows_);
    QWidget* parent = reviewRows_->parentWidget();
    for (const Json& item : items) {
        const bool checked = jsonAt(item, "checked").is_boolean() && jsonAt(item, "checked").get<bool>();
        const Json& review = jsonAt(item, "review");
        // A confirmed item shows the source of its evidence and the date in German form; others
        // read "Offen". Only a stored boolean true counts as confirmed, so a missing flag leaves
        // the item open.
        const QString subtitle = checked ? qt(textOf(jsonAt(review, "source"))) + QStringLiteral(" · ") +
                                               qt(germanDateOrTimeText(textOf(jsonAt(review, "date"))))
                                         : QStringLiteral("Offen");
        auto* row = new QWidget(parent);
        row->setObjectName(QStringLiteral("checklistRow"));
        row->setProperty("subtitle", subtitle);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(makeIconLine(checked ? AppIcon::Confirmed : AppIcon::Warning,
                                       checked ? QColor(0x2e, 0x7d, 0x32) : QColor(0x9e, 0x9e, 0x9e),
                                       qt(textOf(jsonAt(item, "text"))), subtitle, row),
                          1);
        auto* button = new QPushButton(QStringLiteral("Nachweis"), row);
        button->setObjectName(QStringLiteral("reviewNoteButton"));
        button->setFlat(true);
        // The list of items ends with this call, while the handler runs on a later click. It
        // therefore holds its own copy of the item, as it was when the row was drawn.
        const Json copy = item;
        connect(button, &QPushButton::clicked, this, [this, copy] { editReviewNote(copy); });
        layout->addWidget(button, 0, Qt::AlignTop);
        reviewRows_->addWidget(row);
    }
}

// Like the cable lookups, this counts the drawn rows and gives null past the last one. After a
// failed checklist there are no rows, so index 0 gives null as well.
QPushButton* ElectricianPlanWorkspace::reviewButton(int index) const {
    QList<QPushButton*> buttons;
    for (QPushButton* b : reviewRows_->parentWidget()->findChildren<QPushButton*>(QStringLiteral("reviewNoteButton")))
        buttons << b;
    return index < buttons.size() ? buttons[index] : nullptr;
}

// Reads the property set on each row, which spares a search through the nested labels of the icon
// line.
QStringList ElectricianPlanWorkspace::checklistSubtitles() const {
    QStringList subtitles;
    for (QWidget* row : reviewRows_->parentWidget()->findChildren<QWidget*>(QStringLiteral("checklistRow")))
        subtitles << row->property("subtitle").toString();
    return subtitles;
}

}  // namespace vantero
