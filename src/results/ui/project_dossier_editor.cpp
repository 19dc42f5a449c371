/*
 * Builds four collapsible groups for editing a dossier held as JSON and shows how its entries
 * relate to the current plan. An edit copies dossier_, changes the copy and hands it to
 * onChanged_; dossier_ itself changes only when setDossier brings a dossier in, which also refills
 * the lists and rebuilds the lines. Each stored entry carries a planning stamp, and comparing it
 * with the stamp computed from the model's project tells current entries from outdated ones. The
 * site visit sheet takes another path: it writes the project's handoff field through the model and
 * leaves the dossier alone.
 */
#include "results/ui/project_dossier_editor.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

#include "document/clock.hpp"
#include "document/figure_text.hpp"
#include "document/format_error.hpp"
#include "document/german_number.hpp"
#include "exports/handoff_section.hpp"
#include "exports/site_visit.hpp"
#include "exports/ui/site_visit_sheet.hpp"
#include "results/feedback_file.hpp"
#include "results/planning_stamp.hpp"
#include "results/ui/analysis_field_specs.hpp"
#include "results/project_dossier.hpp"
#include "shell/feedback.hpp"
#include "shell/field_list.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/form_cards.hpp"
#include "shell/workspace_action.hpp"
#include "shell/workspace_model.hpp"

namespace vantero {
namespace {

constexpr int kMaxEntries = 300;
constexpr int kMountingDocumentsSection = 8;

QString qt(const std::string& text) { return QString::fromStdString(text); }
// Reading a JSON number or null as std::string would throw, so values that are not text come out
// as an empty string and the line is still built.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// The key serves as the JSON field of the dossier, as the name that list() looks up and as the
// case newEntry chooses by, so the spelling must agree in all of these.
struct Area {
    const char* key;
    const char* title;
    std::vector<FieldSpec> columns;
};

// The constructor picks the areas by position: 0 measurements, 1 comments, 2 commissioning. A new
// area therefore belongs at the end, or those indices must change too. The static vector is built
// on the first call and lives on, so references into it stay valid.
const std::vector<Area>& listAreas() {
    static const std::vector<Area> areas = {
        {"measurements",
         "Vermessenes Vergleichsmaß",
         {textFieldSpec("object", "Fläche / Kante / Modulbezug"),
          textFieldSpec("plane", "Gemeinsame Bezugsebene / Koordinatensystem"),
          numberFieldSpec("planned", "Planmaß m"),
          numberFieldSpec("measured", "Vor Ort gemessen m"),
          numberFieldSpec("tolerance", "Begründete Toleranz m"),
          textFieldSpec("source", "Instrument, Datum, Mess-/Fotoreferenz"),
          textFieldSpec("text", "Bemerkung")}},
        {"comments",
         "Kommentar",
         {textFieldSpec("object", "Objekt / Modulnummer"),
          textFieldSpec("text", "Rückmeldung / Aufgabe"),
          textFieldSpec("source", "Autor / Unterlagenbezug"),
          textFieldSpec("status", "Status: open oder resolved")}},
        {"commissioning",
         "Inbetriebnahmeprüfung",
         {textFieldSpec("object", "Gerät / Messstelle / String"),
          textFieldSpec("text", "Prüfung, Messwert mit Einheit und Grenzwert"),
          textFieldSpec("source", "Prüfer, Datum, Prüfprotokoll und Messgerät")}},
    };
    return areas;
}

// Adds the fields of one area to the common entry of createDossierEntry. The three lengths start
// as null rather than 0, so a length not yet entered differs from a measured zero. The last branch
// takes every other key, which among the listed areas is commissioning.
Json newEntry(const Json& project, const std::string& area) {
    Json entry = createDossierEntry(project);
    if (area == "measurements") {
        entry["plane"] = "";
        entry["planned"] = nullptr;
        entry["measured"] = nullptr;
        entry["tolerance"] = nullptr;
    } else if (area == "comments") {
        entry["status"] = "open";
    } else {
        entry["passed"] = false;
    }
    return entry;
}

// A dossier area holding only entry: what the fields dialog checks.
void checkEntry(const std::string& area, const Json& entry) {
    // The entry is checked inside an otherwise default dossier, so a fault in another stored entry
    // cannot block the one being edited. Nothing is returned: a refusal has to arrive as an
    // exception.
    Json alone = defaultProjectDossier();
    alone[area] = Json::array({entry});
    validateProjectDossier(alone);
}

// takeAt hands over the layout item, so it is deleted here, and it returns null once the layout is
// empty, which ends the loop. The widgets wait for deleteLater because a rebuild can start from
// the toggled signal of a check box in this very layout; deleting that box at once would destroy
// it while it is still emitting.
void clearLayout(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
}

// An empty icon leaves out the mark, as the milestone lines do. The two object names are what
// lineTexts searches for, so renaming a label here means renaming it there.
QWidget* lineWidget(QWidget* parent, const QString& icon, const QString& colour, const QString& title,
                    const QString& subtitle) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 2, 0, 2);
    if (!icon.isEmpty()) {
        auto* mark = new QLabel(icon, line);
        mark->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(colour));
        row->addWidget(mark, 0, Qt::AlignTop);
    }
    auto* texts = new QVBoxLayout();
    auto* titleLabel = new QLabel(title, line);
    titleLabel->setObjectName(QStringLiteral("lineTitle"));
    titleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    QLabel* subtitleLabel = makeSmallText(subtitle, line);
    subtitleLabel->setObjectName(QStringLiteral("lineSubtitle"));
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);
    return line;
}

}  // namespace

// The groups and their empty line layouts are built first and refreshLines runs last, because it
// uses objectLabels_ and all three line layouts. The site sheet and milestone dialogs are held as
// functions and looked up at the click, so a runner set later replaces the default.
ProjectDossierEditor::ProjectDossierEditor(WorkspaceModel& model, Json dossier,
                                           std::function<void(const Json&)> onChanged, OpenSection openSection,
                                           QWidget* parent)
    : QFrame(parent),
      model_(model),
      dossier_(std::move(dossier)),
      onChanged_(std::move(onChanged)),
      openSection_(std::move(openSection)),
      siteSheet_([](QWidget* context, const Json& site) { return editSiteHandoffDetails(context, site); }) {
    setObjectName(QStringLiteral("projectDossierEditor"));
    auto* card = new FormCard(QStringLiteral("Projektakte · Aufmaß, Rückmeldungen und Inbetriebnahme"), this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    QVBoxLayout* body = card->body();

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    site_ = new QPushButton(QStringLiteral("Geführte Vor-Ort-Erfassung"), card);
    auto* photos = new QPushButton(QStringLiteral("Fotos und Originalunterlagen"), card);
    buttons->addWidget(site_);
    buttons->addWidget(photos);
    buttons->addStretch();
    body->addLayout(buttons);
    connect(site_, &QPushButton::clicked, this, [this] { openSiteVisitSheet(); });
    connect(photos, &QPushButton::clicked, this, [this] {
        // The callback may be empty, and calling an empty std::function would throw, so the button
        // then does nothing.
        if (openSection_) openSection_(kMountingDocumentsSection);
    });
    body->addWidget(makeWrappedText(
        QStringLiteral("Maße nur in derselben Bezugsebene vergleichen. Eine Luftbildlänge ist nicht automatisch die "
                       "Länge auf der geneigten Dachfläche. Abweichungen ändern die Geometrie nicht selbstständig."),
        card));

    // Ties one RepeatableEntryList to its dossier area. The callbacks hold their own copy of the
    // key and read the project when they run, so an entry added after a plan change starts from
    // the plan of that moment. The pair stored in lists_ is what list() and setDossier go through;
    // a list left out there would miss later updates.
    auto makeList = [this](const Area& area, QWidget* parentWidget) {
        RepeatableEntryList::Config config;
        config.title = QString::fromUtf8(area.title);
        config.entries = jsonAt(dossier_, area.key);
        config.columns = area.columns;
        const std::string key = area.key;
        config.newEntry = [this, key] { return newEntry(model_.project(), key); };
        config.onChanged = [this, key](const Json& entries) { storeArea(key, entries); };
        config.check = [key](const Json& entry) { checkEntry(key, entry); };
        config.maxEntries = kMaxEntries;
        auto* list = new RepeatableEntryList(config, parentWidget);
        lists_.emplace_back(key, list);
        return list;
    };
    const auto& areas = listAreas();

    auto* measurements = new QWidget(card);
    auto* measurementsLayout = new QVBoxLayout(measurements);
    measurementsLayout->addWidget(makeList(areas[0], measurements));
    measurementLines_ = new QVBoxLayout();
    // The line layout has no parent until it is added here. refreshLines asks it for
    // parentWidget() to place the new lines, so this has to happen before the first refresh.
    measurementsLayout->addLayout(measurementLines_);
    groups_[0] = new CollapsibleGroup(QStringLiteral("dossierMeasurements"), QStringLiteral("Maßkontrolle"),
                                      measurements, false, card);

    auto* comments = new QWidget(card);
    auto* commentsLayout = new QVBoxLayout(comments);
    objectLabels_ = makeWrappedText(QString(), comments);
    objectLabels_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    commentsLayout->addWidget(objectLabels_);
    commentsLayout->addWidget(makeList(areas[1], comments));
    auto* fileButtons = new QHBoxLayout();
    export_ = new QPushButton(QStringLiteral("Rückmeldedatei exportieren"), comments);
    import_ = new QPushButton(QStringLiteral("Rückmeldungen importieren"), comments);
    fileButtons->addWidget(export_);
    fileButtons->addWidget(import_);
    fileButtons->addStretch();
    commentsLayout->addLayout(fileButtons);
    // exportFeedbackFile has no catch of its own, so the click goes through runWorkspaceAction;
    // importFeedback catches its errors itself and is connected directly.
    connect(export_, &QPushButton::clicked, this,
            [this] { runWorkspaceAction(this, [this] { exportFeedbackFile(); }); });
    connect(import_, &QPushButton::clicked, this, [this] { importFeedback(); });
    groups_[1] = new CollapsibleGroup(QStringLiteral("dossierComments"), QStringLiteral("Objektbezogene Kommentare"),
                                      comments, false, card);

    auto* milestones = new QWidget(card);
    auto* milestonesLayout = new QVBoxLayout(milestones);
    milestoneLines_ = new QVBoxLayout();
    milestonesLayout->addLayout(milestoneLines_);
    milestoneButton_ = new QPushButton(QStringLiteral("Meilenstein mit Planprüfsumme festhalten"), milestones);
    connect(milestoneButton_, &QPushButton::clicked, this, [this] { recordMilestone(); });
    milestonesLayout->addWidget(milestoneButton_, 0, Qt::AlignLeft);
    milestonesLayout->addWidget(makeSmallText(
        QStringLiteral("Gespeicherte Projektversionen bleiben über die vorhandene Revisionshistorie zugänglich. Ein "
                       "Meilenstein dokumentiert den Vergleichsstand, ohne eine frühere Version zu überschreiben."),
        milestones));
    groups_[2] = new CollapsibleGroup(QStringLiteral("dossierMilestones"), QStringLiteral("Dokumentierte Planstände"),
                                      milestones, false, card);

    auto* commissioning = new QWidget(card);
    auto* commissioningLayout = new QVBoxLayout(commissioning);
    // Area 2 sits in group 3, because the milestones take group 2 without having an editable list.
    commissioningLayout->addWidget(makeList(areas[2], commissioning));
    commissioningLines_ = new QVBoxLayout();
    commissioningLayout->addLayout(commissioningLines_);
    groups_[3] = new CollapsibleGroup(QStringLiteral("dossierCommissioning"),
                                      QStringLiteral("Inbetriebnahme und Abnahme"), commissioning, false, card);
    for (CollapsibleGroup* group : groups_) body->addWidget(group);

    // An empty result means that no entry is to be stored; recordMilestone then leaves the dossier
    // as it is.
    milestone_ = [](QWidget* context, const Json& entry) {
        return showFieldsDialog(context,
                                {textFieldSpec("text", "Meilenstein / Revisionsbezeichnung"),
                                 textFieldSpec("source", "Prüfer und Änderung gegenüber Vorrevision")},
                                entry, QStringLiteral("Planstand dokumentieren"));
    };
    refreshLines();
}

// Gives null for an area without a list, such as "milestones", so callers must check the result
// for names they do not control.
RepeatableEntryList* ProjectDossierEditor::list(const std::string& area) const {
    for (const auto& [key, list] : lists_) {
        if (key == area) return list;
    }
    return nullptr;
}

// dossier_ is replaced first because the lists and refreshLines both read from it; the other order
// would show the previous entries again.
void ProjectDossierEditor::setDossier(Json dossier) {
    dossier_ = std::move(dossier);
    for (const auto& [key, list] : lists_) list->setEntries(jsonAt(dossier_, key));
    refreshLines();
}

// Rebuilds the lines from dossier_ and the model's project. The stamp is computed once and
// compared as text with the one in each entry, so a plan change shows up only when this runs
// again.
void ProjectDossierEditor::refreshLines() {
    const Json& project = model_.project();
    const std::string stamp = computePlanningStamp(project);
    QStringList labels;
    for (const std::string& label : listDossierObjectLabels(project)) labels << qt(label);
    objectLabels_->setText(QStringLiteral("Objektkennungen: ") + labels.join(QStringLiteral(" · ")) +
                           QStringLiteral("\nEinzelmodule als Fläche / Modulnummer aus dem Belegungsplan kennzeichnen."));

    clearLayout(measurementLines_);
    for (const Json& entry : jsonAt(dossier_, "measurements")) {
        const Json evaluation = evaluateDossierMeasurement(entry);
        // Only the JSON value true counts as passed; null or the text "true" gives the warning
        // mark.
        const bool passed = jsonAt(evaluation, "passed") == Json(true);
        // NAN stands for a difference that cannot be read, and the finite test turns it into a
        // dash, so an incomplete measurement does not appear as a deviation of zero.
        const double difference = readNumber(jsonAt(evaluation, "difference"), NAN);
        const std::string delta = std::isfinite(difference) ? formatGermanNumber(difference, 3) : "–";
        const bool current = textIs(jsonAt(entry, "stamp"), stamp);
        measurementLines_->addWidget(lineWidget(
            measurementLines_->parentWidget(), passed ? QStringLiteral("✔") : QStringLiteral("⚠"),
            passed ? QStringLiteral("#4CAF50") : QStringLiteral("#FF9800"),
            qt(textOf(jsonAt(entry, "object")) + ": Δ " + delta + " m"),
            qt(textOf(jsonAt(entry, "source")) + " · " +
               (current ? "aktueller Planstand" : "Planstand geändert – neu abgleichen"))));
    }
    clearLayout(milestoneLines_);
    for (const Json& entry : jsonAt(dossier_, "milestones")) {
        const bool current = textIs(jsonAt(entry, "stamp"), stamp);
        milestoneLines_->addWidget(lineWidget(
            milestoneLines_->parentWidget(), QString(), QString(), qt(textOf(jsonAt(entry, "text"))),
            qt(germanDateOrTimeText(textOf(jsonAt(entry, "date"))) + " · " + (current ? "entspricht aktuellem Plan" : "historischer Planstand") +
               "\n" + textOf(jsonAt(entry, "source")))));
    }
    clearLayout(commissioningLines_);
    // The boxes have just been handed to deleteLater, so the old pointers must go before new ones
    // are added. Afterwards box i belongs to commissioning entry i.
    commissioningBoxes_.clear();
    int index = 0;
    for (const Json& entry : jsonAt(dossier_, "commissioning")) {
        const bool current = textIs(jsonAt(entry, "stamp"), stamp);
        auto* line = new QWidget(commissioningLines_->parentWidget());
        auto* column = new QVBoxLayout(line);
        column->setContentsMargins(0, 2, 0, 2);
        auto* box = new QCheckBox(qt(textOf(jsonAt(entry, "text"))), line);
        // A stored pass shows as ticked only while its stamp matches. With passed true and an old
        // stamp the box is empty, and ticking it stamps the entry anew. The state is set before
        // the connection is made; otherwise filling the box would itself call
        // setCommissioningPassed and store a change.
        box->setChecked(current && jsonAt(entry, "passed") == Json(true));
        connect(box, &QCheckBox::toggled, this, [this, index](bool on) { setCommissioningPassed(index, on); });
        column->addWidget(box);
        column->addWidget(makeSmallText(current ? QStringLiteral("Nachweis für aktuellen Planstand")
                                                : QStringLiteral("Plan geändert – Nachweis erneut prüfen"),
                                        line));
        commissioningLines_->addWidget(line);
        commissioningBoxes_.push_back(box);
        ++index;
    }
}

// Reads the texts back from the labels on screen instead of from dossier_, so the result is what
// the last refreshLines built.
QStringList ProjectDossierEditor::lineTexts(const std::string& area) const {
    QVBoxLayout* layout = area == "measurements" ? measurementLines_
                          : area == "milestones" ? milestoneLines_
                                                 : commissioningLines_;
    QStringList texts;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* line = layout->itemAt(i)->widget();
        if (!line) continue;
        auto* title = line->findChild<QLabel*>(QStringLiteral("lineTitle"));
        auto* subtitle = line->findChild<QLabel*>(QStringLiteral("lineSubtitle"));
        if (title && subtitle) texts << title->text() + QLatin1Char('\n') + subtitle->text();
    }
    return texts;
}

// Validation comes first, so an exception leaves onChanged_ uncalled and dossier_ as it was. The
// callback is called without a test for empty and must therefore be set. The new dossier is not
// kept here; it takes effect when the owner passes it to setDossier.
void ProjectDossierEditor::store(Json dossier) {
    validateProjectDossier(dossier);
    onChanged_(dossier);
}

void ProjectDossierEditor::storeArea(const std::string& area, const Json& entries) {
    // The lambda holds copies of area and entries, so they stay intact even if the callback leads
    // to setDossier and refills the list they came from.
    runWorkspaceAction(this, [this, area, entries] {
        Json changed = deepCopyJson(dossier_);
        changed[area] = entries;
        store(std::move(changed));
    });
}

// Works on a copy so that a refused change leaves dossier_ untouched. Clearing a tick renews stamp
// and date just as setting one does, since both record a check against the present plan.
void ProjectDossierEditor::setCommissioningPassed(int index, bool passed) {
    try {
        Json changed = deepCopyJson(dossier_);
        Json& entries = changed["commissioning"];
        // With three entries the indices 0 to 2 pass; -1 and 3 return without storing or reporting
        // anything.
        if (!entries.is_array() || index < 0 || index >= static_cast<int>(entries.size())) return;
        Json& entry = entries[static_cast<std::size_t>(index)];
        // Made only for its stamp and date; the object, text and source of the existing entry
        // stay.
        const Json stamped = createDossierEntry(model_.project());
        entry["passed"] = passed;
        entry["stamp"] = stamped["stamp"];
        entry["date"] = stamped["date"];
        store(std::move(changed));
    } catch (const std::exception& error) {
        showErrorSnackBar(this, error);
        refreshLines();  // the box shows the stored state again
    }
}

// The entry is created before the dialog opens and so carries the plan stamp of that moment. The
// dossier is copied only after the dialog closes, so a setDossier call made meanwhile is kept and
// the milestone is appended to it.
void ProjectDossierEditor::recordMilestone() {
    runWorkspaceAction(this, [this] {
        const std::optional<Json> entry = milestone_(this, createDossierEntry(model_.project()));
        if (!entry) return;
        Json changed = deepCopyJson(dossier_);
        changed["milestones"].push_back(*entry);
        store(std::move(changed));
    });
}

void ProjectDossierEditor::exportFeedbackFile() {
    saveJsonWithDialog(this, QStringLiteral("Vantero-Rueckmeldung.json"), buildFeedbackFile(model_.project(), dossier_));
}

void ProjectDossierEditor::importFeedback() {
    // The file dialog can run an event loop in which this editor is destroyed. The QPointer then
    // turns null, and both the return below and the catch test it before touching a member or
    // showing an error.
    QPointer<ProjectDossierEditor> self(this);
    const Json shown = dossier_;
    try {
        const std::optional<std::string> text = pickTextFile(this);
        if (!text || !self) return;
        const Json file = parseJson(*text);
        checkImportedJson(file);
        // Valid JSON that is not an object, such as [], is refused here at the latest, before
        // importFeedbackFile looks for fields in it.
        if (!file.is_object()) throw FormatError("Keine Vantero-Rückmeldedatei.");
        onChanged_(importFeedbackFile(model_.project(), shown, file));
    } catch (const std::exception& error) {
        if (self) showErrorSnackBar(self, error);
    }
}

// The sheet gets the site part of the handoff section. An empty result or an editor destroyed
// meanwhile ends the call without a write, and the QPointer test must come before model_ is used
// again.
void ProjectDossierEditor::openSiteVisitSheet() {
    QPointer<ProjectDossierEditor> self(this);
    try {
        const Json section = readHandoffSection(model_.project());
        const std::optional<Json> site = siteSheet_(this, jsonAt(section, "site"));
        if (!site || !self) return;
        // Read afresh: an attachment added while the sheet was open stays.
        model_.setProjectField("handoff", handoffWithSite(model_.project(), *site));
    } catch (const std::exception& error) {
        if (self) showErrorSnackBar(self, error);
    }
}

}  // namespace vantero
