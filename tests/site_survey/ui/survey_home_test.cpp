// "Vantero Vor-Ort" on a started workspace: the home page over a real
// store thread, the walkthrough pushed and closed, the adoption into the
// open project through the review dialog, the project's survey panel and
// the reopening of a project survey; store, project and attachment folder
// are read back each time.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "exports/handoff_section.hpp"
#include "shell/app_theme.hpp"
#include "shell/feedback.hpp"
#include "site_survey/survey_answers.hpp"
#include "site_survey/survey_assets.hpp"
#include "site_survey/survey_completion.hpp"
#include "site_survey/survey_errors.hpp"
#include "site_survey/survey_document.hpp"
#include "site_survey/survey_import.hpp"
#include "site_survey/survey_media.hpp"
#include "site_survey/survey_originals.hpp"
#include "site_survey/ui/project_surveys_panel.hpp"
#include "site_survey/ui/site_survey_screen.hpp"
#include "site_survey/ui/survey_adoption.hpp"
#include "site_survey/ui/survey_import_review_dialog.hpp"
#include "site_survey/ui/survey_walkthrough_screen.hpp"
#include "workspace/files.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_fixture.hpp"

#include "survey_ui_application.hpp"

namespace vantero {
namespace {

// Pages start (p01, with title, customer and address), usage (p02),
// roof (p03), closing (p04).
SurveyTemplate homeTemplate() {
    // The prefixes p01_, p03_ in fieldOptions and in the tests match the section order below,
    // while the blocks hold the bare ids: "projekt" in the first section is answered as
    // p01_projekt. Moving a section therefore means checking those prefixed ids too.
    return surveyTemplateFromText(R"({
      "version": "test-h",
      "sections": [
        {"id": "start", "title": "Objekt", "intro": "Angaben zum Objekt.", "blocks": [
          {"kind": "fields_row", "args": [[["projekt", "Projekt"], ["kunde", "Kunde"]]]},
          {"kind": "fields_row", "args": [[["adresse", "Adresse"], ["zaehler", "Zählerstand"]]]}]},
        {"id": "usage", "title": "Nutzung", "intro": "u", "blocks": [
          {"kind": "fields_row", "args": [[["regel", "Regel"]]]}]},
        {"id": "roof", "title": "Dach", "intro": "Ein Blatt je Dachfläche.", "repeatable": true, "blocks": [
          {"kind": "fields_row", "args": [[["flaeche", "Fläche"], ["neigung", "Neigung"]]]}]},
        {"id": "closing", "title": "Abschluss", "intro": "Zum Schluss.", "blocks": []}
      ],
      "fieldOptions": {"p01_projekt": {"required": true}, "p03_flaeche": {"required": true}},
      "photoMotifs": [{"id": "ansicht", "label": "Ansicht", "section": "start", "required": true}],
      "statuses": {"recorded": "Erfasst", "open": "Offen", "inaccessible": "Nicht zugänglich", "notApplicable": "Entfällt"},
      "evidence": {"measured": "Gemessen", "customer": "Kundenangabe", "unknown": "Unbekannt"},
      "references": []
    })");
}

// The source is fixed to "customer", which is why the review lines further down end in
// "Kundenangabe"; the status picks the word before it, "Erfasst" for recorded and "Offen" for
// open.
Json recorded(const std::string& value, const std::string& status = "recorded") {
    return Json::object({{"value", value}, {"status", status}, {"source", "customer"}, {"note", ""}});
}

// Plain text is enough here, since these tests go by hash, size and the given mime type and decode
// no image. The adopted file is named by sha256Hex of this string.
const std::string kPhoto = "JPEG photo of the south side";
const std::string kVoice = "RIFF voice note";

// No snack bar and a bar without its label both give "", so a comparison with an expected message
// fails cleanly instead of crashing on a null pointer.
std::string snackText(QWidget* screen) {
    QFrame* snack = currentSnackBar(screen);
    if (!snack) return "";
    auto* label = snack->findChild<QLabel*>("snackBarText");
    return label ? label->text().toStdString() : "";
}

// Arms a script for a modal dialog that the next statement opens. The zero timer fires inside the
// dialog's own event loop, while the opening call is still blocked, so this has to be called
// before the action, and the script has to close the dialog or the action does not return.
template <class Dialog>
void whenModal(std::function<void(Dialog*)> script) {
    // The script is captured by copy because whenModal has returned, and its parameter is gone, by
    // the time the timer fires.
    QTimer::singleShot(0, [script] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // ASSERT_NE returns from this lambda alone: the script is skipped and the failure
        // recorded, but the test body carries on.
        ASSERT_NE(dialog, nullptr);
        script(dialog);
    });
}

// Runs the home screen against the started workspace of the base fixture. Screen, store and
// project are the real ones; the file dialog and the questionnaire are replaced through inputs().
// Tests act on the screen, settle, then read store and project back.
class SurveyHome : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        // Widgets need an application object, so it is created before the base fixture and the
        // screen.
        test::ensureSurveyUiApplication();
        WorkspaceFixture::SetUp();
        start();
        // This title is the old value the review offers to replace ("Bisher: Planung Süd"). It is
        // saved at once so that the tests start from a stored project.
        controller->project()["meta"]["title"] = "Planung Süd";
        controller->saveProjectNow();
    }
    void TearDown() override {
        // The screen goes first because its callbacks use this fixture and the controller, which
        // the base class takes down afterwards. With screen null, settle() skips its wait and just
        // drains what is still queued.
        screen.reset();
        settle();
        WorkspaceFixture::TearDown();
    }

    // Wires the screen to the same store key and support folder that storedSurveys() and store()
    // use, so both sides see the same records. The lambdas capture this, so a screen built from
    // them must not outlive the fixture.
    SiteSurveyScreenInputs inputs() {
        SiteSurveyScreenInputs in;
        in.storeKey = surveyStoreKey(kDefaultCompanyId);
        in.supportFolder = support;
        in.dispatcher = dispatcher;
        // Stands in for the save dialog: it keeps name, type and bytes for the test to check and
        // reports success by returning true.
        in.saveFile = [this](QWidget*, const std::string& name, const std::string& bytes, const std::string& mime) {
            savedName = name;
            savedMime = mime;
            savedBytes = bytes;
            return true;
        };
        // The loader goes along as the last argument so that the review dialog reads the same
        // small questionnaire as the walkthrough.
        in.adopt = [this](QWidget* page, const Json& survey, const SurveyFiles& files, SurveyDone done) {
            adoptSurveyIntoProject(page, *controller, survey, files, std::move(done), homeTemplate);
        };
        in.projectPanel = [this](SiteSurveyScreen& home) -> QWidget* {
            return new ProjectSurveysPanel(*controller, home);
        };
        in.loadTemplate = homeTemplate;
        return in;
    }
    // A new screen is constructed before the assignment destroys an old one; a test that opens
    // several in a row resets the old one first. The closing settle() lets the initial load
    // finish, so tests may look at the cards right away.
    void open(SiteSurveyScreenInputs in) {
        screen = std::make_unique<SiteSurveyScreen>(std::move(in));
        const AppTheme theme = buildAppTheme();
        screen->setPalette(theme.palette);
        screen->setStyleSheet(theme.styleSheet);
        screen->resize(1200, 860);
        screen->show();
        settle();
    }
    void open() { open(inputs()); }

    // Waits until the store thread and the pages are idle. The home page stays busy as long as a
    // walkthrough is open, so its busy flag counts only when there is no such page; otherwise the
    // wait could not end. An open page must have no pending save and no running action.
    void settle() {
        if (screen) {
            EXPECT_TRUE(dispatcher->runUntil([&] {
                SurveyWalkthroughScreen* page = screen->currentWalkthrough();
                const bool pageIdle = !page || (page->state()->session.pendingSaves() == 0 && !page->state()->busy());
                return pageIdle && (!screen->state().busy || page != nullptr) && dispatcher->queued() == 0;
            }));
        }
        dispatcher->runPending();
        QCoreApplication::processEvents();
        // processEvents() does not deliver deferred deletes, so they are sent explicitly;
        // otherwise widgets passed to deleteLater() would linger and still be found by later
        // lookups.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Until the home page is idle again (after a walkthrough closed).
    void settleHome() {
        // Unlike settle(), this insists on the home page being idle, so it fits only when no
        // walkthrough is open or the open one is about to go.
        EXPECT_TRUE(dispatcher->runUntil([&] { return !screen->state().busy && dispatcher->queued() == 0; }));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Precondition: a walkthrough is open. EXPECT_NE records a failure but does not stop the
    // dereference after it.
    SurveyWalkthroughScreen& walkthrough() {
        SurveyWalkthroughScreen* page = screen->currentWalkthrough();
        EXPECT_NE(page, nullptr);
        return *page;
    }
    // Call it on a settled page: a walkthrough refuses to close while a save is pending, and then
    // the wait for the home page would not be met.
    void closeWalkthrough() {
        walkthrough().closeButton()->click();
        settleHome();
        EXPECT_EQ(screen->currentWalkthrough(), nullptr);
    }
    // Opens its own handle on the store, so the result is what was written and not what the screen
    // holds in memory.
    std::vector<StoredSurvey> storedSurveys() {
        SurveyStore store = openSurveyStore(surveyStoreKey(kDefaultCompanyId), support);
        return listSurveys(store);
    }
    // For records that must exist before open() loads the list. Files default to none, which suits
    // documents without media.
    void store(const StoredSurvey& stored, const SurveyFiles& files = {}) {
        SurveyStore store = openSurveyStore(surveyStoreKey(kDefaultCompanyId), support);
        saveSurvey(store, stored, files);
    }
    // at() throws for a missing card, but the label is dereferenced unchecked, so part has to be
    // an object name that the card really has.
    std::string cardText(std::size_t index, const char* part) {
        return screen->surveyCards().at(index)->findChild<QLabel*>(part)->text().toStdString();
    }
    // The adoption creates this folder itself when it files an original. Its absence therefore
    // proves that a cancelled or refused adoption wrote nothing.
    std::filesystem::path attachmentFolder() const { return support / kDefaultCompanyId / "project-attachments"; }
    // The walkthrough's survey with a title, a photo and a voice note.
    void recordSurvey() {
        // Goes through the session functions instead of the widgets. The nullopt members ask for
        // no explicit change beyond the value. The photo is added before the voice note, and the
        // adoption test relies on that order for its attachment indexes.
        SurveySession& session = walkthrough().state()->session;
        recordSurveyAnswer(session, "p01_projekt", "", {"Haus Berg", std::nullopt, std::nullopt, std::nullopt});
        recordSurveyAnswer(session, "p01_adresse", "", {"Bergweg 1", std::nullopt, std::nullopt, std::nullopt});
        addSurveyMedia(session, kPhoto, "suedseite.jpg", "image/jpeg", "start");
        addSurveyMedia(session, kVoice, "notiz.wav", "audio/wav", "start");
        settle();
    }
    // Adopts through the survey menu, with the title ticked when tick.
    void adoptFromMenu(bool tick) {
        // The first box is the project title. Ticking it is what replaces "Planung Süd" with the
        // recorded title when the add button is clicked.
        whenModal<SurveyImportReviewDialog>([tick](SurveyImportReviewDialog* dialog) {
            if (tick) dialog->fieldBoxes()[0]->setChecked(true);
            dialog->addButton()->click();
        });
        walkthrough().runMenuAction("adopt");
        settle();
    }

    // Null until open() and again after a reset; settle() allows for that, the other helpers do
    // not.
    std::unique_ptr<SiteSurveyScreen> screen;
    // What the last call of saveFile received; the guide button is checked through these.
    std::string savedName, savedMime, savedBytes;
};

// Follows a survey from the empty list over its first storing to its card. The store is read while
// the walkthrough is still open, because a survey without answers must already be there.
TEST_F(SurveyHome, EmptyDeviceNewSurveyStoredAtOnceAndTheGuide) {
    open();
    EXPECT_FALSE(screen->busyBar()->isVisible());
    EXPECT_TRUE(screen->emptyText()->isVisible());
    EXPECT_EQ(screen->emptyText()->text(),
              "Noch keine Aufnahme. Ein neuer Rundgang wird automatisch lokal gespeichert.");
    EXPECT_EQ(screen->smallPrint()->text(), "Fragenkatalog test-h · Unbekanntes bleibt offen.");
    EXPECT_FALSE(screen->errorCard()->isVisible());
    EXPECT_FALSE(screen->projectPanel()->isVisible());  // the project holds no survey

    screen->startButton()->click();
    settle();
    ASSERT_NE(screen->currentWalkthrough(), nullptr);
    EXPECT_EQ(storedSurveys().size(), 1u);  // before the first answer
    // The open walkthrough keeps the home page busy, so the action is turned away with false and
    // its callback does not run.
    EXPECT_FALSE(screen->runSurveyHomeAction([](SurveyDone done) { done(nullptr); }));  // busy: dropped
    closeWalkthrough();
    ASSERT_EQ(screen->surveyCards().size(), 1u);
    EXPECT_EQ(cardText(0, "surveyCardTitle"), "Neue Besichtigung");
    // The first line is the address, empty here, hence the leading line break. Zero takes the
    // plural "Dachblätter"; the next test shows "1 Dachblatt".
    EXPECT_EQ(cardText(0, "surveyCardSubtitle"), "\n0 Dachblätter · 0 Dateien · Lokal");
    EXPECT_FALSE(screen->emptyText()->isVisible());

    screen->guideButton()->click();
    settleHome();
    EXPECT_EQ(savedName, "Vantero-Besichtigungsleitfaden.pdf");
    EXPECT_EQ(savedMime, "application/pdf");
    EXPECT_TRUE(savedBytes.starts_with("%PDF"));
}

// Two surveys are stored before the screen opens, the older one marked as transferred. Editing
// that one must change its state on the card but not its position.
TEST_F(SurveyHome, CardsInStoreOrderTransferredAndEditedInPlace) {
    Json first = newSurveyDocument("test-h");
    first["answers"]["p01_projekt"] = recorded("Halle");
    first["answers"]["p01_adresse"] = recorded("Ring 3");
    first["roofs"].push_back(Json::object({{"id", "r1"}, {"answers", Json::object()}}));
    // The last member is the hash of the document as transferred. It equals the hash of the stored
    // document, so the card says "Übertragen"; it has to be computed after the last change to
    // first.
    store(StoredSurvey{first, 0, 0, surveyDocumentHash(first)});
    // Five seconds (5,000,000 µs) put the second record clearly after the first, and the later one
    // is listed first.
    clock.advanceMicros(5000000);
    Json second = newSurveyDocument("test-h");
    second["answers"]["p01_projekt"] = recorded("Carport");
    store(StoredSurvey{second});
    open();
    ASSERT_EQ(screen->surveyCards().size(), 2u);
    EXPECT_EQ(cardText(0, "surveyCardTitle"), "Carport");
    EXPECT_EQ(cardText(1, "surveyCardTitle"), "Halle");
    EXPECT_EQ(cardText(1, "surveyCardSubtitle"), "Ring 3\n1 Dachblatt · 0 Dateien · Übertragen");

    // Edited again, the older survey keeps its place; it is local again.
    screen->surveyCards()[1]->click();
    settle();
    // The customer is not shown on the card, so title and address stay the same. What changes is
    // the document: it no longer matches the transferred hash, and the card goes back to "Lokal".
    recordSurveyAnswer(walkthrough().state()->session, "p01_kunde", "",
                       {"Firma Ring", std::nullopt, std::nullopt, std::nullopt});
    settle();
    closeWalkthrough();
    EXPECT_EQ(cardText(1, "surveyCardTitle"), "Halle");
    EXPECT_EQ(cardText(1, "surveyCardSubtitle"), "Ring 3\n1 Dachblatt · 0 Dateien · Lokal");
}

// Runs the same checks over two broken starts. A missing questionnaire disables both the start
// button and the guide; an unusable store disables just the start button, since the guide needs no
// records.
TEST_F(SurveyHome, LoadFailuresShowTheErrorAndDisableWhatNeedsIt) {
    // The expected text is taken from the real exception, so it follows the message wherever that
    // is worded. The assertion after the catch matters: an empty prefix would let the comparison
    // below pass for nearly anything.
    std::string missing;
    try {
        surveyAssetBytes("fehlt.json");
    } catch (const std::exception& error) {
        missing = error.what();
    }
    ASSERT_FALSE(missing.empty());
    // A file where the store's folder should be.
    const std::filesystem::path blocked = dir.path() / "blockiert";
    // A regular file cannot contain folders, so creating the store's folder beneath this path
    // fails.
    writeTextFile(blocked, "kein Ordner");
    // One broken start: change spoils a fresh set of inputs, the other members say what the page
    // must still show and allow. Without a questionnaire the version is empty, which leaves the
    // two blanks in "Fragenkatalog  ·".
    struct Case {
        const char* name;
        std::function<void(SiteSurveyScreenInputs&)> change;
        std::string prefix;  // of the error after the load sentence
        bool guide;
        const char* smallPrint;
    };
    const Case cases[] = {
        {"questionnaire missing",
         [](SiteSurveyScreenInputs& in) {
             in.loadTemplate = [] { return surveyTemplateFromText(surveyAssetBytes("fehlt.json")); };
         },
         missing, false, "Fragenkatalog  · Unbekanntes bleibt offen."},
        {"store cannot be opened", [&](SiteSurveyScreenInputs& in) { in.supportFolder = blocked; },
         "Ordner kann nicht angelegt werden: " + blocked.generic_string() + "/vorort/", true,
         "Fragenkatalog test-h · Unbekanntes bleibt offen."},
    };
    for (const Case& c : cases) {
        SiteSurveyScreenInputs in = inputs();
        c.change(in);
        open(std::move(in));
        EXPECT_TRUE(screen->errorCard()->isVisible()) << c.name;
        const std::string error = screen->errorLabel()->text().toStdString();
        // Compared by its beginning, since for the store case the rest of the message depends on
        // the folder and the system.
        EXPECT_TRUE(error.starts_with(std::string(kSurveyHomeLoadFailed) + c.prefix)) << c.name << ": " << error;
        EXPECT_GT(error.size(), std::string(kSurveyHomeLoadFailed).size()) << c.name;
        EXPECT_FALSE(screen->startButton()->isEnabled()) << c.name;
        EXPECT_EQ(screen->guideButton()->isEnabled(), c.guide) << c.name;
        EXPECT_EQ(screen->smallPrint()->text().toStdString(), c.smallPrint) << c.name;
        // Takes the screen down before the next case opens one, so that no two of them work at the
        // same time.
        screen.reset();
        settle();
    }
}

// One survey goes the whole way: recorded, adopted, opened from the project while identical,
// opened again after a local edit, and finally refused once an original is gone. Each stage needs
// the state the one before it left.
TEST_F(SurveyHome, AdoptThenReopenFromTheProjectPanel) {
    open();
    screen->startButton()->click();
    settle();
    recordSurvey();
    // Copied as a string, because the session it comes from ends with the walkthrough while the id
    // is compared until much later.
    const std::string id = walkthrough().state()->session.document()["id"].get<std::string>();
    adoptFromMenu(true);
    EXPECT_EQ(snackText(screen.get()), kSurveyAdopted);

    const Json& project = controller->project();
    EXPECT_EQ(project["meta"]["title"], "Haus Berg");
    ASSERT_EQ(project["siteSurveys"].size(), 1u);
    EXPECT_EQ(project["siteSurveys"][0]["id"], id);
    const Json& attachments = project["handoff"]["attachments"];
    ASSERT_EQ(attachments.size(), 2u);
    EXPECT_EQ(attachments[0]["category"], "photo");
    EXPECT_EQ(attachments[1]["category"], "other");
    for (const Json& a : attachments) {
        // An adopted original is filed under its hash, not under its own name, so the path can be
        // worked out from the record.
        EXPECT_EQ(a["path"], (attachmentFolder() / a["sha256"].get<std::string>()).string());
    }
    EXPECT_EQ(readTextFile(attachmentFolder() / sha256Hex(kPhoto)), kPhoto);
    // Read from the stored project, not from memory: the adoption has to save by itself, as the
    // test does not call a save.
    const std::optional<Json> saved = storedProject(controller->projectId());
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ((*saved)["siteSurveys"].size(), 1u);

    closeWalkthrough();
    ProjectSurveysPanel* panel = qobject_cast<ProjectSurveysPanel*>(screen->projectPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    ASSERT_EQ(panel->tiles().size(), 1u);
    EXPECT_EQ(panel->tiles()[0]->findChild<QLabel*>("projectSurveyTitle")->text(), "Haus Berg");
    EXPECT_EQ(panel->tiles()[0]->findChild<QLabel*>("projectSurveySubtitle")->text(),
              "0 Dachblätter · Projektstand öffnen");

    // Same content as the local record: that record is opened.
    panel->tiles()[0]->click();
    settle();
    EXPECT_EQ(walkthrough().state()->session.document()["id"], id);
    // The edit makes the local record differ from the project's state, which is what the copy case
    // below needs.
    recordSurveyAnswer(walkthrough().state()->session, "p01_zaehler", "",
                       {"4711", std::nullopt, std::nullopt, std::nullopt});
    settle();
    closeWalkthrough();
    const Json localEdit = storedSurveys()[0].document;

    // Now the local record differs: the project's state opens as a copy.
    panel->tiles()[0]->click();
    settle();
    EXPECT_EQ(snackText(screen.get()), kProjectSurveyCopied);
    const Json copy = walkthrough().state()->session.document();
    EXPECT_NE(copy["id"], id);
    EXPECT_EQ(copy["copiedFrom"], id);
    EXPECT_EQ(copy["media"].size(), 2u);
    closeWalkthrough();
    // The copy was stored last and is listed first, so the edited original is now at index 1.
    const std::vector<StoredSurvey> local = storedSurveys();
    ASSERT_EQ(local.size(), 2u);
    EXPECT_EQ(local[1].document, localEdit);  // untouched

    // An attachment taken out of the project: the survey no longer opens.
    controller->project()["handoff"]["attachments"].erase(0);
    controller->markProjectChanged(false);
    panel->tiles()[0]->click();
    settleHome();
    EXPECT_EQ(screen->currentWalkthrough(), nullptr);
    EXPECT_EQ(snackText(screen.get()), std::string(kProjectSurveyOriginalMissing) + "suedseite.jpg");
    EXPECT_FALSE(screen->errorCard()->isVisible());
}

// Calls the adoption directly, without home page or walkthrough, so that a test can choose the
// document, including damaged ones, and act while the review is open.
class SurveyAdoption : public SurveyHome {
protected:
    // A survey with title, an open customer answer, a roof sheet and a photo.
    Json survey() const {
        Json s = newSurveyDocument("test-h");
        s["answers"]["p01_projekt"] = recorded("Haus Berg");
        // Answered but still open: the review lists it, yet its box for the project is disabled.
        s["answers"]["p01_kunde"] = recorded("Familie Berg", "open");
        s["answers"]["p01_adresse"] = recorded("Bergweg 1");
        // Belongs to the "usage" section, which the review leaves out; neither this text nor
        // "Nutzung" may turn up there.
        s["answers"]["p02_regel"] = recorded("nie gezeigt");
        s["roofs"].push_back(Json::object({{"id", "r1"}, {"answers", {{"p03_flaeche", recorded("Süd")}}}}));
        // Hash and size both have to fit kPhoto, because the adoption checks the original against
        // its record before the review.
        Json media = Json::object({{"id", "m1"}, {"sha256", sha256Hex(kPhoto)}, {"size", kPhoto.size()},
                                   {"name", "suedseite.jpg"}, {"mime", "image/jpeg"}, {"section", "start"},
                                   {"roofId", ""}, {"motif", ""}, {"caption", ""},
                                   {"addedAt", "2026-03-04T09:00:00.000Z"}});
        s["media"].push_back(media);
        return s;
    }
    // Adopts directly; the outcome's text, "" on success or cancel.
    std::string adopt(const Json& s, std::function<void(SurveyImportReviewDialog*)> script) {
        // The locals captured by reference stay valid because the function does not return before
        // the callback has run or the wait has given up. Success and cancel both give "", so
        // callers also look at project and folder.
        QWidget page;
        page.show();
        whenModal<SurveyImportReviewDialog>(std::move(script));
        bool finished = false;
        std::string failure;
        adoptSurveyIntoProject(&page, *controller, s, {{sha256Hex(kPhoto), kPhoto}}, [&](std::exception_ptr error) {
            finished = true;
            if (error) failure = surveyErrorText(error);
        }, homeTemplate);
        EXPECT_TRUE(dispatcher->runUntil([&] { return finished; }));
        return failure;
    }
};

TEST_F(SurveyAdoption, ReviewShowsWhatIsTakenOverAndCancelChangesNothing) {
    const Json before = controller->project();
    const Json s = survey();
    // Counted with the same function and template that the dialog's summary is compared to, so a
    // new completion rule does not break the expected number; the singular is covered as well.
    const std::size_t findings = evaluateSurvey(homeTemplate(), s).size();
    EXPECT_EQ(adopt(s, [findings](SurveyImportReviewDialog* dialog) {
                  EXPECT_EQ(dialog->windowTitle(), "Besichtigung für die Planung prüfen");
                  // Title and customer are the two values offered for the project; the address is
                  // reviewed but has no box.
                  ASSERT_EQ(dialog->fieldBoxes().size(), 2u);
                  EXPECT_EQ(dialog->fieldBoxes()[0]->text(), "Projekttitel übernehmen");
                  EXPECT_TRUE(dialog->fieldBoxes()[0]->isEnabled());
                  EXPECT_FALSE(dialog->fieldBoxes()[1]->isEnabled());  // answered, but open
                  EXPECT_EQ(dialog->fieldSubtitles()[0]->text(), "Bisher: Planung Süd\nAufgenommen: Haus Berg");
                  EXPECT_EQ(dialog->fieldSubtitles()[1]->text(), "Bisher: \nAufgenommen: Familie Berg");
                  std::vector<std::string> sections;
                  for (QToolButton* toggle : dialog->sectionToggles()) sections.push_back(toggle->text().toStdString());
                  EXPECT_EQ(sections, (std::vector<std::string>{"Objekt", "Dach", "Abschluss"}));
                  std::vector<std::string> lines;
                  for (QLabel* line : dialog->findChildren<QLabel*>("reviewFieldLine")) {
                      lines.push_back(line->text().toStdString());
                  }
                  EXPECT_EQ(lines, (std::vector<std::string>{"Haus Berg\nErfasst · Kundenangabe",
                                                             "Familie Berg\nOffen · Kundenangabe",
                                                             "Bergweg 1\nErfasst · Kundenangabe",
                                                             "Süd\nErfasst · Kundenangabe"}));
                  EXPECT_EQ(dialog->findChild<QLabel*>("reviewGroupTitle")->text(), "Süd");
                  EXPECT_EQ(dialog->summaryLine()->text().toStdString(),
                            "1 Dachblatt · 1 Originaldatei · " + std::to_string(findings) +
                                (findings == 1 ? " Hinweis" : " Hinweise") + " in der Abschlusskontrolle");
                  dialog->cancelButton()->click();
              }),
              "");
    // The whole project is compared, so a stray change anywhere in it would show.
    EXPECT_EQ(controller->project(), before);
    EXPECT_FALSE(std::filesystem::exists(attachmentFolder()));
}

// Three refusals at three stages: the project changes during the review, a different file occupies
// the attachment's name, and the original fails its check before the review opens.
TEST_F(SurveyAdoption, RefusedAdoptionsLeaveProjectAndFolderAsTheyWere) {
    const Json before = controller->project();
    const Json s = survey();
    // The project edited while the review was open.
    EXPECT_EQ(adopt(s, [this](SurveyImportReviewDialog* dialog) {
                  // Runs inside the open dialog, so the project differs from the one the review
                  // was made for when the add button is clicked.
                  controller->project()["meta"]["customerName"] = "Neu";
                  controller->markProjectChanged(false);
                  dialog->addButton()->click();
              }),
              kSurveyTargetChanged);
    EXPECT_FALSE(std::filesystem::exists(attachmentFolder()));
    controller->project()["meta"]["customerName"] = before["meta"]["customerName"];
    controller->markProjectChanged(false);
    // Taken after the edit was undone and reported to the controller, so the next comparison
    // measures the second refusal alone.
    const Json unchanged = controller->project();

    // A file of the right name with other content.
    std::filesystem::create_directories(attachmentFolder());
    // The name promises the photo's hash but the bytes are others. The adoption must neither reuse
    // this file nor overwrite it.
    writeTextFile(attachmentFolder() / sha256Hex(kPhoto), "other bytes");
    EXPECT_EQ(adopt(s, [](SurveyImportReviewDialog* dialog) { dialog->addButton()->click(); }),
              kStoredOriginalDamaged);
    EXPECT_EQ(readTextFile(attachmentFolder() / sha256Hex(kPhoto)), "other bytes");
    EXPECT_EQ(controller->project(), unchanged);

    // A damaged original never reaches the review.
    bool reviewed = false;
    Json wrongSize = s;
    // The record claims 3 bytes where kPhoto has 28; the hash still fits, so it is the size that
    // gives the damage away.
    wrongSize["media"][0]["size"] = 3;
    QWidget page;
    bool finished = false;
    std::string failure;
    // The adopt() helper would fail without a dialog, and here none is expected. This timer
    // accepts its absence, and rejects a dialog that does open so the test cannot hang.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<SurveyImportReviewDialog*>(QApplication::activeModalWidget())) {
            reviewed = true;
            dialog->reject();
        }
    });
    adoptSurveyIntoProject(&page, *controller, wrongSize, {{sha256Hex(kPhoto), kPhoto}}, [&](std::exception_ptr e) {
        finished = true;
        failure = surveyErrorText(e);
    }, homeTemplate);
    EXPECT_TRUE(dispatcher->runUntil([&] { return finished; }));
    EXPECT_EQ(failure, "Originaldatei fehlt oder ist beschädigt: suedseite.jpg");
    // Gives the zero timer its turn; otherwise reviewed could be false merely because nobody had
    // looked yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(reviewed);
}

}  // namespace
}  // namespace vantero
