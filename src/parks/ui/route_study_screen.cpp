/*
 * Keeps a JSON record of points, corridors, stations and blocks, sends it with the open project to
 * a background routing run, and displays what comes back. Edits made in the widgets pass through
 * updateRouteStudyInput, which validates a copy, reports it to the owner, stores it and redraws
 * with refresh. A run is tied to a stamp built from the project and the record. finishRun, refresh
 * and createRouteVariant each compute that stamp again, so a result that no longer fits the inputs
 * is refused, hidden or not adopted.
 */
#include "parks/ui/route_study_screen.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <cmath>

#include "document/confirmation_rule.hpp"
#include "document/clock.hpp"
#include "document/error_sentence.hpp"
#include "document/format_error.hpp"
#include "document/german_number.hpp"
#include "forms/cost_texts.hpp"
#include "parks/route_study_adoption.hpp"
#include "results/analysis_workspace.hpp"
#include "results/planning_stamp.hpp"
#include "results/ui/analysis_field_specs.hpp"
#include "shell/feedback.hpp"
#include "shell/field_list.hpp"
#include "shell/form_cards.hpp"
#include "shell/icons.hpp"
#include "shell/workspace_action.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }
// Anything but a string, null included, reads as empty text, so callers need no type check of
// their own.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// The FieldList callback in the constructor copies these same three keys into the record. A field
// added here alone would be editable but not stored.
std::vector<FieldSpec> inputFields() {
    return {textFieldSpec("source", "Vermessung, Stand, Bezugspunkt und Genehmigungs-/Kostenquellen"),
            textFieldSpec("gridNode", "Knoten-ID des Netzanschlusses"),
            textFieldSpec("collectorNode", "Knoten-ID der MS-Sammelstelle")};
}

// The route kinds are the engine's codes; the line names them in German.
// The collector route's id is the code "collector" too and is left out.
QString routeTitle(const Json& route) {
    // A route of kind "mv" with id "B2" and station "S1" becomes "MS-Leitung · B2 → S1". An
    // unknown kind falls through to the last branch and shows its raw code, so a new engine code
    // still gets a title.
    const std::string kind = textOf(jsonAt(route, "kind"));
    std::string title = kind == "collector" ? "Sammelleitung"
                        : kind == "mv"      ? "MS-Leitung · " + textOf(jsonAt(route, "id"))
                        : kind == "ac"      ? "NS-Leitung · " + textOf(jsonAt(route, "id"))
                                            : kind + " · " + textOf(jsonAt(route, "id"));
    // The station is optional: without one the title ends after the id instead of trailing an
    // empty arrow.
    const std::string station = textOf(jsonAt(route, "station"));
    if (!station.empty()) title += " → " + station;
    return qt(title);
}

// Joins the length, with one decimal, and the node ids in the order of the route: nodes A, B and C
// end the line with "A → B → C". A node that is not a string becomes an empty piece but keeps its
// arrows.
QString routeSubtitle(const Json& route) {
    const Json& length = jsonAt(route, "length");
    QStringList nodes;
    for (const Json& node : jsonAt(route, "nodes")) nodes << qt(textOf(node));
    return qt(formatGermanNumber(length, 1) + " m · ") + nodes.join(QStringLiteral(" → "));
}

}  // namespace

// record_ is set in the initialiser list because the field and entry lists below read their first
// values from it. The callbacks capture this and reach the other widgets through members, and
// refresh runs last because it dereferences nearly all of them.
RouteStudyScreen::RouteStudyScreen(WorkspaceController& controller, Json record,
                                   std::function<void(const Json&)> onChanged, QWidget* parent)
    : QWidget(parent), controller_(controller), record_(std::move(record)), onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("routeStudyScreen"));
    runner_ = [this](BackgroundJob& job, const std::string& kind, Json input, PlanningResultCallback onResult,
                     JobFailureCallback onFailure) {
        runPlanningJob(job, controller_.dispatcher(), kind, std::move(input), std::move(onResult), std::move(onFailure));
    };
    // Cancelling gives nullopt, while confirming an empty field gives an empty string.
    // createRouteVariant stops on the first and passes the second on.
    nameDialog_ = [this](const std::string& preset) -> std::optional<std::string> {
        const std::optional<Json> values =
            showFieldsDialog(this, {textFieldSpec("name", "Variantenname")}, Json::object({{"name", preset}}),
                             QStringLiteral("Trassenvariante anlegen"));
        if (!values) return std::nullopt;
        return textOf(jsonAt(*values, "name"));
    };

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new FormCard(QStringLiteral("Freifläche · Stationszuordnung und Trassen"), this);
    outer->addWidget(card);
    QVBoxLayout* body = card->body();
    body->addWidget(makeWrappedText(
        QStringLiteral("Nur vermessene, freigegebene Korridore und zulässige Stationsstandorte erfassen. X/Y/Z in "
                       "Metern im selben lokalen Bezugssystem wie die Leitungsplanung. Neue Strecken dürfen "
                       "ausschließlich den erfassten Korridoren folgen."),
        card));

    fields_ = new FieldList(record_, inputFields(), [this](const Json& values) {
        runWorkspaceAction(this, [&] {
            // The edit goes into a copy, so a value the validation refuses leaves record_ as it
            // was.
            Json input = record_;
            for (const char* key : {"source", "gridNode", "collectorNode"}) input[key] = jsonAt(values, key);
            try {
                updateRouteStudyInput(input);
            } catch (const FormatError& error) {
                // The study's rules name these values by their own labels.
                throw FormatError(fields_->labelledSentence(QString::fromUtf8(error.what())).toStdString());
            }
        });
    }, card);
    body->addWidget(fields_);

    auto* network = new QWidget(card);
    auto* networkBox = new QVBoxLayout(network);
    networkBox->setContentsMargins(0, 0, 0, 0);
    // A new point starts with null coordinates, not zeros, so a coordinate nobody entered stays
    // distinguishable from a real 0 m.
    nodes_ = buildEntryList("Geländepunkt", "nodes",
                            {textFieldSpec("id", "Punkt-ID"), numberFieldSpec("x", "X m"), numberFieldSpec("y", "Y m"),
                             numberFieldSpec("z", "Z m")},
                            [] { return Json::object({{"id", ""}, {"x", nullptr}, {"y", nullptr}, {"z", nullptr}}); },
                            500, network);
    networkBox->addWidget(nodes_);
    edges_ = buildEntryList("Zulässiger Korridor", "edges",
                            {textFieldSpec("from", "Von Punkt"), textFieldSpec("to", "Nach Punkt"),
                             numberFieldSpec("acEuroM", "NS-Leitungskosten €/m"),
                             numberFieldSpec("mvEuroM", "MS-Leitungskosten €/m"),
                             numberFieldSpec("trenchEuroM", "Gemeinsame Erdarbeiten €/m"),
                             textFieldSpec("source", "Zulässigkeit und Kostenquelle")},
                            [] {
                                // The three prices start as null for the same reason: 0 €/m would
                                // be a statement about cost, null is a missing one.
                                return Json::object({{"from", ""},
                                                     {"to", ""},
                                                     {"acEuroM", nullptr},
                                                     {"mvEuroM", nullptr},
                                                     {"trenchEuroM", nullptr},
                                                     {"source", ""}});
                            },
                            2000, network);
    networkBox->addWidget(edges_);
    body->addWidget(new CollapsibleGroup(QStringLiteral("routeStudyNetwork"),
                                         QStringLiteral("Vermessene Punkte und zulässige Korridore"), network, false,
                                         card));

    auto* devices = new QWidget(card);
    auto* devicesBox = new QVBoxLayout(devices);
    devicesBox->setContentsMargins(0, 0, 0, 0);
    takeOver_ = new QPushButton(QStringLiteral("Kennungen und Leistungen aus Parkelektrik übernehmen"), devices);
    takeOver_->setFlat(true);
    connect(takeOver_, &QPushButton::clicked, this,
            [this] { runWorkspaceAction(this, [this] { takeOverParkStationsAndBlocks(); }); });
    devicesBox->addWidget(takeOver_, 0, Qt::AlignLeft);
    // The station ids and the block ids below can be typed by hand or filled by takeOver_.
    // Capacity and cost start as null so that missing figures do not look like zeros.
    stations_ = buildEntryList("Zulässiger Stationsstandort", "stations",
                               {textFieldSpec("id", "Stations-ID aus Parkelektrik"),
                                textFieldSpec("node", "Standortpunkt-ID"),
                                numberFieldSpec("capacityKw", "Nutzbare Stationsleistung kW"),
                                numberFieldSpec("fixedEuro", "Vollständige Stationskosten €")},
                               [] {
                                   return Json::object(
                                       {{"id", ""}, {"node", ""}, {"capacityKw", nullptr}, {"fixedEuro", nullptr}});
                               },
                               8, devices);
    devicesBox->addWidget(stations_);
    blocks_ = buildEntryList("Wechselrichterblock", "blocks",
                             {textFieldSpec("id", "Block-ID aus Parkelektrik"), textFieldSpec("node", "Standortpunkt-ID"),
                              numberFieldSpec("powerKw", "Gesamte Blockleistung kW")},
                             [] { return Json::object({{"id", ""}, {"node", ""}, {"powerKw", nullptr}}); }, 8, devices);
    devicesBox->addWidget(blocks_);
    body->addWidget(new CollapsibleGroup(QStringLiteral("routeStudyDevices"),
                                         QStringLiteral("Stationen und Wechselrichterblöcke"), devices, false, card));

    confirmed_ = new QCheckBox(QStringLiteral("Koordinaten, Korridore, Stationsflächen und Kosten geprüft"), card);
    // Connected to clicked, not toggled: refresh sets the box with setChecked, which emits toggled
    // but not clicked, so a redraw cannot store the record again.
    connect(confirmed_, &QCheckBox::clicked, this, [this](bool on) {
        runWorkspaceAction(this, [&] {
            Json input = record_;
            input["confirmed"] = on;
            // Passing true skips the reset of the confirmation, since here the confirmation itself
            // is the change.
            updateRouteStudyInput(input, true);
        });
        // The click has already flipped the box. When the update failed, record_ still holds the
        // old value, and this puts the box back in line with it.
        refresh();
    });
    body->addWidget(confirmed_);

    run_ = new QPushButton(card);
    run_->setIcon(appIcon(AppIcon::SectionAnalysis));
    connect(run_, &QPushButton::clicked, this, [this] { runWorkspaceAction(this, [this] { recomputeRouteStudy(); }); });
    body->addWidget(run_, 0, Qt::AlignLeft);

    // The container stays for the life of the screen. refresh shows or hides it, and rebuildResult
    // fills the box layout inside.
    resultArea_ = new QWidget(card);
    resultBox_ = new QVBoxLayout(resultArea_);
    resultBox_->setContentsMargins(0, 0, 0, 0);
    body->addWidget(resultArea_);

    failureBox_ = new HintBox(QString(), card);
    failureBox_->setObjectName(QStringLiteral("routeStudyFailure"));
    body->addWidget(failureBox_);
    refresh();
}

RouteStudyScreen::~RouteStudyScreen() {
    // Must come before the cancel: once life_ is released, a callback of the job finds its
    // weak_ptr expired and returns. The QPointer alone would not do, because it is cleared only by
    // the base class destructor, after this body has run.
    life_.reset();
    BackgroundJob job = job_;
    cancelBackgroundJob(job);
}

// Creates one of the four editable lists over record_[key]. Each list writes back only its own key
// and leaves the rest of the record alone. key is captured as a bare pointer and used long after
// this call, so it has to be a string literal or something else that outlives the screen.
RepeatableEntryList* RouteStudyScreen::buildEntryList(const char* title, const char* key,
                                                      std::vector<FieldSpec> columns, std::function<Json()> newEntry,
                                                      int maxEntries, QWidget* parent) {
    RepeatableEntryList::Config config;
    config.title = QString::fromUtf8(title);
    // A missing or malformed entry starts as an empty list instead of failing.
    config.entries = jsonAt(record_, key).is_array() ? jsonAt(record_, key) : Json::array();
    config.columns = std::move(columns);
    config.newEntry = std::move(newEntry);
    config.onChanged = [this, key](const Json& entries) {
        runWorkspaceAction(this, [&] {
            Json input = record_;
            input[key] = entries;
            updateRouteStudyInput(input);
        });
    };
    config.maxEntries = maxEntries;
    return new RepeatableEntryList(config, parent);
}

// Takes the record as given, without validation and without onChanged_, so the owner can push its
// stored state in without getting it reported back. result_ is kept: refresh hides it when the new
// record changes the stamp and shows it again when the content returns.
void RouteStudyScreen::setRecord(Json record) {
    record_ = std::move(record);
    refresh();
}

// The stamp is the project's planning stamp followed by the canonical text of the record. The
// project part is recomputed only when the project id or edit revision differs from the cached
// pair, because refresh asks for the stamp on each redraw while a result exists.
std::string RouteStudyScreen::computeRouteStudyStamp() {
    if (planningProjectId_ != controller_.projectId() || planningRevision_ != controller_.editRevision()) {
        // The cache key is written after this call. If it throws, the old key stays, and the next
        // call tries again instead of returning a stale stamp.
        planningStamp_ = computePlanningStamp(controller_.project());
        planningProjectId_ = controller_.projectId();
        planningRevision_ = controller_.editRevision();
    }
    // The record is serialised afresh each time: setRecord and the edits here can change it
    // without this cache noticing.
    return planningStamp_ + canonicalJson(record_);
}

// isVisibleTo ignores whether the screen itself is on display, so the answer holds in a closed tab
// or before the window is first shown.
bool RouteStudyScreen::resultShown() const { return resultArea_->isVisibleTo(this); }
QString RouteStudyScreen::failureText() const { return failure_ ? qt(*failure_) : QString(); }
QString RouteStudyScreen::summaryText() const { return resultShown() && summary_ ? summary_->text() : QString(); }

// Reads the texts back from the labels, so the answer is what the result area displays and not a
// second formatting of the result.
std::vector<std::pair<QString, QString>> RouteStudyScreen::routeLines() const {
    std::vector<std::pair<QString, QString>> lines;
    if (!resultShown()) return lines;
    for (const auto& [title, subtitle] : routeLabels_) lines.emplace_back(title->text(), subtitle->text());
    return lines;
}

// Brings the widgets in line with record_, result_, failure_ and running_. It is called after each
// change of these and must not store anything itself, or an edit would set off another edit.
void RouteStudyScreen::refresh() {
    std::string stamp;
    // Without a result there is nothing to compare, so the cost of a stamp is spared.
    if (result_) {
        try {
            stamp = computeRouteStudyStamp();
        } catch (...) {
            // A project the stamp cannot read shows no result.
            stamp.clear();
        }
    }
    fields_->setValues(record_);
    for (auto [list, key] : {std::pair{nodes_, "nodes"}, std::pair{edges_, "edges"}, std::pair{stations_, "stations"},
                             std::pair{blocks_, "blocks"}}) {
        const Json& entries = jsonAt(record_, key);
        // Sets a list only when its content differs. After an edit made in the list itself both
        // sides agree, and the rows the user is working in are left alone.
        if (canonicalJson(list->entries()) != canonicalJson(entries))
            list->setEntries(entries.is_array() ? entries : Json::array());
    }
    const Json& park = jsonAt(controller_.project(), "groundPark");
    const auto isEmptyList = [this](const char* key) {
        const Json& list = jsonAt(record_, key);
        return !list.is_array() || list.empty();
    };
    // Offered only while both lists are empty, so taking over the park data cannot replace rows
    // already entered. The comparison with Json(true) makes a missing or null "enabled" count as
    // off.
    takeOver_->setVisible(jsonAt(park, "enabled") == Json(true) && isEmptyList("stations") && isEmptyList("blocks"));
    const bool confirmed = jsonAt(record_, "confirmed") == Json(true);
    if (confirmed_->isChecked() != confirmed) confirmed_->setChecked(confirmed);
    // Disabling the focused button would hand focus on and scroll the page there.
    if (running_ && run_->hasFocus()) run_->clearFocus();
    // The button is locked for the length of a run and freed by finishRun through the next
    // refresh.
    run_->setEnabled(!running_);
    run_->setText(running_ ? QStringLiteral("Stationszuordnungen werden geprüft …")
                           : QStringLiteral("Stationen und Leitungswege vergleichen"));
    failureBox_->setText(failure_ ? qt(*failure_) : QString());
    failureBox_->setVisible(failure_.has_value());

    // The result shows only while the stamp of its run equals the one computed above. Changing a
    // corridor price alters the record part and hides it; restoring exactly the same content shows
    // it again without a new run. An empty stamp means it could not be computed and counts as no
    // match.
    const bool show = result_ && !stamp.empty() && resultStamp_ == stamp;
    resultArea_->setVisible(show);
    const std::string key = show ? resultStamp_ : std::string();
    // The labels and buttons are built anew only when another stamp is to be shown, so refreshes
    // for unrelated edits keep them. Hiding the result changes the key to empty and clears the
    // pointers to them as well.
    if (key != shownStamp_) {
        shownStamp_ = key;
        rebuildResult();
    }
}

// Expects shownStamp_ to be set already: refresh assigns it just before the call, and an empty one
// means that nothing is built.
void RouteStudyScreen::rebuildResult() {
    while (QLayoutItem* item = resultBox_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    // The pointers are reset before the early return below, since summaryText, routeLines and the
    // button accessors read them at any time and must not reach widgets of an earlier result.
    routeLabels_.clear();
    summary_ = nullptr;
    export_ = nullptr;
    adopt_ = nullptr;
    if (shownStamp_.empty() || !result_) return;
    const Json& result = *result_;
    const Json& tested = jsonAt(result, "assignmentsTested");
    // A count that is missing or not a number is written as 0, so the sentence stays complete.
    summary_ = new HintBox(qt(numberText(tested.is_number() ? tested : Json(0)) + " mögliche Zuordnungen geprüft · günstigste " +
                              formatEuro(jsonAt(result, "cost")) + " · " +
                              formatGermanNumber(jsonAt(result, "trenchLength"), 1) + " m gemeinsame Trassenlänge"),
                           resultArea_);
    resultBox_->addWidget(summary_);
    for (const Json& route : jsonAt(result, "routes")) {
        auto* line = new QWidget(resultArea_);
        auto* box = new QVBoxLayout(line);
        box->setContentsMargins(0, 4, 0, 4);
        box->setSpacing(2);
        auto* title = new QLabel(routeTitle(route), line);
        title->setStyleSheet(QStringLiteral("font-weight: 600;"));
        auto* subtitle = makeSmallText(routeSubtitle(route), line);
        box->addWidget(title);
        box->addWidget(subtitle);
        resultBox_->addWidget(line);
        // Kept in the order of the result's routes for routeLines; the labels belong to their line
        // widget.
        routeLabels_.emplace_back(title, subtitle);
    }
    resultBox_->addWidget(makeSmallText(qt(textOf(jsonAt(result, "scope"))), resultArea_));
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    export_ = new QPushButton(appIcon(AppIcon::CloudDownload), QStringLiteral("Studie exportieren"), resultArea_);
    connect(export_, &QPushButton::clicked, this, [this] { runWorkspaceAction(this, [this] { exportRouteStudy(); }); });
    adopt_ = new QPushButton(QStringLiteral("Trassen als neue Variante übernehmen"), resultArea_);
    connect(adopt_, &QPushButton::clicked, this, [this] { runWorkspaceAction(this, [this] { createRouteVariant(); }); });
    buttons->addWidget(export_);
    buttons->addWidget(adopt_);
    buttons->addStretch();
    resultBox_->addLayout(buttons);
    resultBox_->addWidget(makeWrappedText(
        QStringLiteral("Nach Übernahme Leitungsquerschnitte, Abschnittsdaten, Parkzuordnung und Kosten erneut prüfen. "
                       "Die Studie erteilt keine technische Freigabe."),
        resultArea_));
}

void RouteStudyScreen::updateRouteStudyInput(const Json& input, bool keepConfirmation) {
    // The copy is taken before anything else, so input may refer to record_ itself.
    Json copy = input;
    // An ordinary edit goes through the reset of the confirmation, because the user's check
    // applied to the earlier values.
    if (!keepConfirmation) clearConfirmationOnChange(record_, copy, "confirmed", false);
    // The document rules first: the autosave would refuse anything else.
    validateRouteStudy(copy, false);
    // The owner gets the record before the screen keeps it. If validation or this callback throws,
    // record_ still holds the last accepted state.
    onChanged_(copy);
    // Has to precede refresh, which derives the stamp and all field contents from record_; the
    // other order would leave an outdated result on display.
    record_ = std::move(copy);
    refresh();
}

// Takes the same path as a typed edit, so the values taken over are validated and the confirmation
// is reset as well.
void RouteStudyScreen::takeOverParkStationsAndBlocks() {
    updateRouteStudyInput(routeStudyInputWithPark(record_, jsonAt(controller_.project(), "groundPark")));
}

// Starts one run at a time; a call during a run does nothing. A failure while preparing or
// starting ends in finishRun just like one reported by the job, so running_ cannot stay set and
// lock the button.
void RouteStudyScreen::recomputeRouteStudy() {
    if (running_) return;
    running_ = true;
    failure_.reset();
    refresh();
    // Declared outside the try because the handler passes it on. It is still empty there when
    // computing the stamp was what failed.
    std::string stamp;
    try {
        stamp = computeRouteStudyStamp();
        Json input = Json::object();
        // Record and project are copied in the same step in which the stamp is taken, so the stamp
        // describes exactly what the job computes with, even if the user goes on editing.
        input["settings"] = record_;
        input["project"] = controller_.project();
        // The callbacks can arrive after the screen is gone. They hold only a weak_ptr and a
        // QPointer, neither of which keeps the screen alive, and test both before calling
        // finishRun.
        std::weak_ptr<int> life = life_;
        QPointer<RouteStudyScreen> self(this);
        // Each run starts with a fresh job object; the destructor cancels whichever one is stored
        // here last.
        job_ = BackgroundJob();
        runner_(
            job_, "routing", std::move(input),
            [self, life, stamp](Json result) {
                if (life.expired() || !self) return;
                self->finishRun(std::move(result), stamp, nullptr);
            },
            [self, life, stamp](std::exception_ptr error) {
                if (life.expired() || !self) return;
                self->finishRun(std::nullopt, stamp, error);
            });
    } catch (...) {
        finishRun(std::nullopt, stamp, std::current_exception());
    }
}

// Common end of a run: error is null on success, and result is empty on failure. The state is
// settled first and drawn once at the end.
void RouteStudyScreen::finishRun(std::optional<Json> result, const std::string& stamp, std::exception_ptr error) {
    running_ = false;
    if (!error) {
        try {
            // Compares the inputs as they are now with those at the start. An edit made during the
            // run turns a successful result into the failure "Projekt oder Korridore geändert; neu
            // berechnen."
            requireCondition(computeRouteStudyStamp() == stamp, kRouteStudyInputsChanged);
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (error) {
        // The earlier result and its stamp stay.
        failure_ = errorSentence(error);
    } else {
        // Result and stamp are replaced together, since refresh judges the one by the other.
        result_ = std::move(result);
        resultStamp_ = stamp;
    }
    refresh();
}

// Writes the present record next to the result. The button sits in the result area, which refresh
// hides as soon as the two no longer belong together.
void RouteStudyScreen::exportRouteStudy() {
    if (!result_) return;
    saveJsonWithDialog(this, QString::fromUtf8(kRouteStudyFileName),
                       Json::object({{"input", record_}, {"result", *result_}}));
}

void RouteStudyScreen::createRouteVariant() {
    const QPointer<RouteStudyScreen> self(this);
    const std::optional<std::string> name = nameDialog_(defaultRouteVariantName(activeClock().nowMicros()));
    // The dialog waits for the user, and the screen may be destroyed meanwhile. self is checked
    // first, before any member is used again.
    if (!self || !name) return;
    // Checked after the dialog and not before it, because project or record can change while the
    // name is being entered.
    requireCondition(result_ && resultStamp_ == computeRouteStudyStamp(), kRouteStudyPlanChanged);
    // The adopted document is built completely before createVariant is called, so a study that
    // cannot be adopted leaves no half-made variant.
    const Json adopted = adoptRouteStudy(controller_.project(), record_, *result_);
    controller_.createVariant(*name, false, adopted);
}

}  // namespace vantero
