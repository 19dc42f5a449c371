/*
 * Lists the surveys kept in the open planning project and reopens one of them as a walkthrough. A
 * click hands a copy of the survey to openProjectSurvey, which collects its originals from the
 * project's attachments and reads them in a background job. If the project is still the same
 * afterwards, the local store is asked for the survey's id, and either the matching local record
 * is opened or the project's state is saved first. One shared Reopening carries the state through
 * these callbacks, and its finish is the common end of success, failure and a closed screen.
 */
#include "site_survey/ui/project_surveys_panel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/count_text.hpp"
#include "exports/handoff_section.hpp"
#include "exports/project_attachments.hpp"
#include "shell/feedback.hpp"
#include "shell/icons.hpp"
#include "site_survey/survey_document.hpp"
#include "site_survey/survey_errors.hpp"
#include "site_survey/survey_transfer.hpp"
#include "site_survey/ui/site_survey_screen.hpp"
#include "site_survey/ui/survey_adoption.hpp"
#include "site_survey/ui/survey_walkthrough_screen.hpp"
#include "workspace/background_job.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Returns a reference into value, so value has to outlive its use; the static empty string serves
// everything that is not a string.
const std::string& textOf(const Json& value) {
    static const std::string empty;
    return value.is_string() ? value.get_ref<const std::string&>() : empty;
}

QPushButton* surveyTile(const Json& survey, QWidget* parent) {
    auto* tile = new QPushButton(parent);
    tile->setObjectName(QStringLiteral("projectSurveyTile"));
    tile->setCursor(Qt::PointingHandCursor);
    tile->setAutoDefault(false);
    tile->setStyleSheet(QStringLiteral(
        "QPushButton#projectSurveyTile { text-align: left; background: white; border: 1px solid #d8dee6; "
        "border-radius: 8px; padding: 0; } QPushButton#projectSurveyTile:hover { background: #f3f6f9; }"));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(12);
    auto* icon = new QLabel(tile);
    icon->setPixmap(appIconPixmap(AppIcon::SectionProject, 22));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* title = new QLabel(qt(surveyTitle(survey)), tile);
    title->setObjectName(QStringLiteral("projectSurveyTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    const Json& roofs = jsonAt(survey, "roofs");
    // A missing or malformed roof list counts as zero sheets rather than failing the tile.
    const std::size_t roofCount = roofs.is_array() ? roofs.size() : 0;
    auto* subtitle =
        new QLabel(qt(countText(roofCount, "Dachblatt", "Dachblätter") + " · Projektstand öffnen"), tile);
    subtitle->setObjectName(QStringLiteral("projectSurveySubtitle"));
    subtitle->setStyleSheet(QStringLiteral("color: #5f6b7a;"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    // The labels cover most of the button, so they let the mouse through; otherwise clicks on the
    // text would not reach the tile.
    for (QLabel* label : {icon, title, subtitle}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button sizes itself by its own text and icon, which are empty here, so the height has
    // to come from the layout.
    tile->setMinimumHeight(row->sizeHint().height());
    return tile;
}

// One reopening from the attachments to the closed walkthrough.
struct Reopening {
    // The screen may close between two steps; the pointer then turns null, and the steps that open
    // something check it first.
    QPointer<SiteSurveyScreen> screen;
    // A plain pointer that is used again after the background read, so the controller has to
    // outlive the reopening.
    WorkspaceController* controller = nullptr;
    Json survey;
    // Revision and project id as they were at the start; after the read they tell whether the
    // project is still the one the survey came from.
    std::int64_t editRevision = 0;
    std::string projectId;
    BackgroundJob job;
    std::shared_ptr<const SurveyFiles> files;
    std::shared_ptr<SurveyStoreWorker> store;
    // Held here and not by the walkthrough page; the callback for closing the page keeps the
    // Reopening, and with it the session, alive until then.
    std::optional<SurveySession> session;
    SurveyDone done;

    // The error is shown here, so done gets a null error and the caller does not report it again.
    // The session is disposed of before it is destroyed and before this share of the store is
    // given up.
    void finish(std::exception_ptr error) {
        if (error && screen) showSnackBar(screen.data(), qt(surveyErrorText(error)), kSurveyImportSnackBarMs);
        if (session) disposeSurveyController(*session);
        session.reset();
        // The last holder closes the store on its thread.
        store.reset();
        // Taken out before the call, so a repeated finish finds nothing and done runs once. The
        // explicit null is needed because a moved-from std::function is not guaranteed to be
        // empty.
        SurveyDone callback = std::move(done);
        done = nullptr;
        if (callback) callback(nullptr);
    }
};

using Shared = std::shared_ptr<Reopening>;

void openWalkthrough(const Shared& reopening, const StoredSurvey& stored) {
    SiteSurveyScreen* screen = reopening->screen.data();
    if (!screen) return reopening->finish(nullptr);
    // The template the screen has already loaded goes first, then the loader from its inputs, and
    // the default one last.
    const SurveyTemplate surveyTemplate = screen->state().surveyTemplate ? *screen->state().surveyTemplate
                                          : screen->inputs().loadTemplate ? screen->inputs().loadTemplate()
                                                                          : loadSurveyTemplate();
    reopening->session.emplace(reopening->store, surveyTemplate, stored);
    auto* page = new SurveyWalkthroughScreen(*reopening->session, screen->walkthroughOperations(),
                                             screen->inputs().dialogs);
    // Closing the page does not end the session at once: finish waits for the outstanding save,
    // since it takes session and store away, and a failed save is shown there.
    screen->pushWalkthrough(page, [reopening] {
        awaitSurveySave(*reopening->session, [reopening](std::exception_ptr error) { reopening->finish(error); });
    });
}

// Decides between three cases: no local record with this id, one with the same content, or one
// that differs.
void openStored(const Shared& reopening) {
    SiteSurveyScreen* screen = reopening->screen.data();
    if (!screen) return reopening->finish(nullptr);
    reopening->store = std::make_shared<SurveyStoreWorker>(reopening->controller->dispatcher(),
                                                           screen->inputs().storeKey, screen->inputs().supportFolder);
    const std::string id = textOf(jsonAt(reopening->survey, "id"));
    runOnSurveyStore<std::optional<StoredSurvey>>(
        *reopening->store, [id](SurveyStore& store) { return readStoredSurvey(store, id); },
        [reopening](std::optional<StoredSurvey> local, std::exception_ptr error) {
            if (error) return reopening->finish(error);
            try {
                // Equal hashes mean the local record already holds this very state, so it is
                // opened as it is and nothing is saved.
                if (local && surveyDocumentHash(local->document) == surveyDocumentHash(reopening->survey)) {
                    return openWalkthrough(reopening, *local);
                }
                if (local) {
                    // The local record keeps its own edits; the project's state
                    // becomes a survey of its own.
                    Json& survey = reopening->survey;
                    // The old id has to be noted before the next line replaces it. A survey "a"
                    // becomes one with a new id and copiedFrom "a", and the local "a" is left
                    // alone.
                    survey["copiedFrom"] = survey["id"];
                    survey["id"] = newSurveyId();
                    showSnackBar(reopening->screen.data(), QString::fromUtf8(kProjectSurveyCopied),
                                 kSurveyImportSnackBarMs);
                }
                const StoredSurvey fresh{reopening->survey, 0, 0, ""};
                // Survey and originals are saved together, and the walkthrough opens on the record
                // saveSurvey returns, not on the one passed in. The captured pointer keeps the
                // originals alive on the store's thread.
                runOnSurveyStore<StoredSurvey>(
                    *reopening->store,
                    [fresh, files = reopening->files](SurveyStore& store) { return saveSurvey(store, fresh, *files); },
                    [reopening](StoredSurvey stored, std::exception_ptr failed) {
                        if (failed) return reopening->finish(failed);
                        // This callback runs after the surrounding try block has ended, so it
                        // needs its own; otherwise an exception would skip finish and done would
                        // not be called.
                        try {
                            openWalkthrough(reopening, stored);
                        } catch (...) {
                            reopening->finish(std::current_exception());
                        }
                    });
            } catch (...) {
                reopening->finish(std::current_exception());
            }
        });
}

}  // namespace

ProjectSurveysPanel::ProjectSurveysPanel(WorkspaceController& controller, SiteSurveyScreen& screen, QWidget* parent)
    : QFrame(parent), controller_(controller), screen_(screen) {
    setObjectName(QStringLiteral("projectSurveysPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(8);
    auto* heading = new QLabel(QStringLiteral("Aufnahmen im geöffneten Planungsprojekt"), this);
    heading->setObjectName(QStringLiteral("projectSurveysHeading"));
    heading->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(heading);
    list_ = new QVBoxLayout();
    list_->setSpacing(8);
    column->addLayout(list_);
    // The guarded pointer makes a notification harmless once the panel is gone; the destructor
    // also removes the listener.
    const QPointer<ProjectSurveysPanel> self(this);
    listener_ = controller_.addListener([self] {
        if (self) self->refresh();
    });
    // The listener reports only later changes, so the first list has to be built here.
    refresh();
}

ProjectSurveysPanel::~ProjectSurveysPanel() { controller_.removeListener(listener_); }

// Runs on every notification of the controller, so it compares a key first and leaves the tiles
// alone when nothing they show has changed.
void ProjectSurveysPanel::refresh() {
    const Json& surveys = jsonAt(controller_.project(), "siteSurveys");
    // Project id and one hash per survey, each after a separator, such as "p", h1, h2. A changed,
    // added, removed or reordered survey alters the key, and so does another project with equal
    // surveys.
    std::string key = controller_.projectId();
    if (surveys.is_array()) {
        for (const Json& survey : surveys) {
            key += '\x1f';
            key += surveyDocumentHash(survey);
        }
    }
    if (key == key_) return;
    key_ = key;
    // takeAt hands over the layout item, which is deleted here, while its widget belongs to the
    // panel. The widget is hidden now and deleted later, because a refresh may come while a tile
    // is still handling its click.
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    tiles_.clear();
    const bool any = surveys.is_array() && !surveys.empty();
    setVisible(any);
    if (!any) return;
    for (std::size_t index = 0; index < surveys.size(); ++index) {
        QPushButton* tile = surveyTile(surveys[index], this);
        // The tile remembers only its position. The survey is looked up on the click, with the
        // bounds checked again, and copied so that later edits of the project do not reach it.
        connect(tile, &QPushButton::clicked, this, [this, index] {
            const Json& held = jsonAt(controller_.project(), "siteSurveys");
            if (!held.is_array() || index >= held.size()) return;
            Json survey = deepCopyJson(held[index]);
            WorkspaceController* controller = &controller_;
            SiteSurveyScreen* screen = &screen_;
            // The action captures screen and controller instead of the panel, so it does not
            // depend on the panel still being there when it runs.
            screen_.runSurveyHomeAction([screen, controller, survey](SurveyDone done) {
                openProjectSurvey(*screen, *controller, survey, std::move(done));
            });
        });
        list_->addWidget(tile);
        tiles_.push_back(tile);
    }
}

// Checks on the main thread that each original has an attachment, then leaves the reading to the
// job. Failures on the way go through finish, so done is called for them too.
void openProjectSurvey(SiteSurveyScreen& screen, WorkspaceController& controller, Json survey, SurveyDone done) {
    auto reopening = std::make_shared<Reopening>();
    reopening->screen = &screen;
    reopening->controller = &controller;
    reopening->done = std::move(done);
    reopening->editRevision = controller.editRevision();
    reopening->projectId = controller.projectId();
    std::map<std::string, Json> attachments;
    try {
        reopening->survey = std::move(survey);
        const Json handoff = readHandoffSection(controller.project());
        for (const Json& media : jsonAt(reopening->survey, "media")) {
            const std::string& hash = textOf(jsonAt(media, "sha256"));
            // Two media records may share one original; it is looked up and read once per hash.
            if (attachments.count(hash) > 0) continue;
            const Json* found = nullptr;
            for (const Json& attachment : handoff["attachments"]) {
                if (textIs(jsonAt(attachment, "sha256"), hash)) {
                    found = &attachment;
                    break;
                }
            }
            // One missing original stops the whole reopening, with the name of its record, before
            // any file is read.
            requireCondition(found != nullptr, kProjectSurveyOriginalMissing + textOf(jsonAt(media, "name")));
            attachments.emplace(hash, *found);
        }
    } catch (...) {
        return reopening->finish(std::current_exception());
    }
    // Read, verified and checked as a transfer off the main thread.
    JobTask task = [attachments, survey = reopening->survey](const Json&, const JobProgress&,
                                                             const CancellationToken& cancel) {
        auto files = std::make_shared<SurveyFiles>();
        for (const auto& [hash, attachment] : attachments) {
            // Asked before each file, so a cancelled job stops after the one it is reading.
            cancel.throwIfCancelled();
            files->emplace(hash, readVerifiedAttachment(attachment));
        }
        requireSurveyOriginals(survey, *files);
        // The conversion to a pointer to const is needed: any_cast in the callback asks for
        // exactly this type and would throw on the plain one.
        return std::any(std::shared_ptr<const SurveyFiles>(std::move(files)));
    };
    // Both results of the job end here, and nothing may escape, or finish would be skipped.
    auto afterRead = [reopening](std::shared_ptr<const SurveyFiles> files, std::exception_ptr error) {
        try {
            // Checked ahead of the read error: after a change of project that message is shown,
            // even if reading failed as well.
            requireCondition(reopening->controller->editRevision() == reopening->editRevision &&
                                 reopening->controller->projectId() == reopening->projectId,
                             kProjectChangedWhileOpening);
            if (error) std::rethrow_exception(error);
            reopening->files = std::move(files);
            openStored(reopening);
        } catch (...) {
            reopening->finish(std::current_exception());
        }
    };
    // The job object lives in the Reopening, which both callbacks keep alive through afterRead
    // until the job has answered.
    runBackgroundJob(
        reopening->job, controller.dispatcher(), std::move(task), Json::object(), {},
        [afterRead](std::any result) {
            afterRead(std::any_cast<std::shared_ptr<const SurveyFiles>>(std::move(result)), nullptr);
        },
        [afterRead](std::exception_ptr error) { afterRead(nullptr, std::move(error)); });
}

}  // namespace vantero
