/*
 * Runs the home page of the survey module and the stack of walkthrough pages above it. state_
 * holds what the page shows, and refresh() maps it onto the widgets, so a change to state_ becomes
 * visible only once refresh() has run. The first show loads the questionnaire and posts the
 * listing to the store worker. From then on the buttons and cards go through runSurveyHomeAction,
 * which holds the busy flag until the action reports done and finishAction has read the list
 * again. Callbacks that come back later hold the screen in a QPointer, as it may be gone by then.
 */
#include "site_survey/ui/site_survey_screen.hpp"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "document/count_text.hpp"
#include "shell/icons.hpp"
#include "site_survey/survey_answers.hpp"
#include "site_survey/survey_document.hpp"
#include "site_survey/survey_errors.hpp"
#include "site_survey/survey_guide_pdf.hpp"
#include "site_survey/ui/survey_walkthrough_operations.hpp"
#include "site_survey/ui/survey_walkthrough_screen.hpp"

namespace vantero {

namespace {

constexpr int kContentWidth = 1000;

QString qt(const std::string& text) { return QString::fromStdString(text); }

// A value that is not an array counts as 0 entries, so the subtitle can be built for an incomplete
// document too.
std::size_t listSize(const Json& document, const char* key) {
    const Json& list = jsonAt(document, key);
    return list.is_array() ? list.size() : 0;
}

QLabel* wrapped(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}

// Builds a card as a push button carrying its own layout of labels, so the whole surface is one
// click target with the hover style and keyboard handling of a button. The caller connects the
// click.
QPushButton* surveyCard(const StoredSurvey& stored, QWidget* parent) {
    auto* card = new QPushButton(parent);
    card->setObjectName(QStringLiteral("surveyCard"));
    card->setCursor(Qt::PointingHandCursor);
    card->setAutoDefault(false);
    card->setStyleSheet(QStringLiteral(
        "QPushButton#surveyCard { text-align: left; background: white; border: 1px solid #d8dee6; "
        "border-radius: 8px; padding: 0; } QPushButton#surveyCard:hover { background: #f3f6f9; }"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    auto* icon = new QLabel(card);
    icon->setPixmap(appIconPixmap(AppIcon::SectionCheck, 24));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* title = new QLabel(qt(surveyTitle(stored.document)), card);
    title->setObjectName(QStringLiteral("surveyCardTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto* subtitle = new QLabel(qt(surveyCardSubtitle(stored)), card);
    subtitle->setObjectName(QStringLiteral("surveyCardSubtitle"));
    subtitle->setStyleSheet(QStringLiteral("color: #5f6b7a;"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto* chevron = new QLabel(card);
    chevron->setPixmap(appIconPixmap(AppIcon::Next, 18));
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    // Lets the mouse events through to the button below; otherwise a press on the title or an icon
    // would land on the label.
    for (QLabel* label : {icon, title, subtitle, chevron}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button sizes itself by its text; the labels need the layout's height.
    card->setMinimumHeight(row->sizeHint().height());
    return card;
}

}  // namespace

// The transfer state is derived on each call: "Übertragen" holds only while the stored hash equals
// the hash of the document as it is now, so an edit that alters the hash turns the card back to
// "Lokal". With two roofs, three media entries and differing hashes, the second line reads "2
// Dachblätter · 3 Dateien · Lokal".
std::string surveyCardSubtitle(const StoredSurvey& stored) {
    const Json& document = stored.document;
    const bool transferred = stored.syncedHash == surveyDocumentHash(document);
    return surveyAnswerText(document, "p01_adresse", "") + "\n" +
           countText(listSize(document, "roofs"), "Dachblatt", "Dachblätter") + " · " +
           countText(listSize(document, "media"), "Datei", "Dateien") + " · " + (transferred ? "Übertragen" : "Lokal");
}

SiteSurveyScreen::SiteSurveyScreen(SiteSurveyScreenInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("siteSurveyScreen"));
    setWindowTitle(QStringLiteral("Vantero Vor-Ort"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_);
    // Has to run before refresh(), which uses the widgets created here without null checks. home_
    // is then the first page added and keeps index 0, which the destructor and pushWalkthrough
    // rely on. As busy starts out true, the first refresh shows the bar and disables the buttons
    // until loading ends.
    buildHome();
    pages_->addWidget(home_);
    refresh();
}

SiteSurveyScreen::~SiteSurveyScreen() {
    // The walkthroughs go first: their sessions hold the store too.
    while (pages_->count() > 1) {
        // Works from the top page down and stops at the home page. removeWidget only takes a page
        // out of the stack and leaves it alive, hence the delete.
        QWidget* page = pages_->widget(pages_->count() - 1);
        pages_->removeWidget(page);
        delete page;
    }
    // The store thread runs what is queued, then closes the store.
    state_.store.reset();
}

void SiteSurveyScreen::buildHome() {
    home_ = new QWidget(pages_);
    auto* column = new QVBoxLayout(home_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QFrame(home_);
    bar->setObjectName(QStringLiteral("topBar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 12, 8);
    back_ = new QToolButton(bar);
    back_->setObjectName(QStringLiteral("homeBack"));
    back_->setIcon(appIcon(AppIcon::Previous));
    back_->setToolTip(QStringLiteral("Zurück"));
    back_->setAutoRaise(true);
    // Decided once while building; the callback is not looked at again for visibility.
    back_->setVisible(static_cast<bool>(inputs_.closeRequested));
    connect(back_, &QToolButton::clicked, this, [this] {
        if (inputs_.closeRequested) inputs_.closeRequested();
    });
    auto* title = new QLabel(QStringLiteral("Vantero Vor-Ort"), bar);
    title->setObjectName(QStringLiteral("homeTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600;"));
    guide_ = new QPushButton(appIcon(AppIcon::SectionReport), QStringLiteral("Leitfaden als PDF"), bar);
    guide_->setObjectName(QStringLiteral("surveyGuide"));
    guide_->setAutoDefault(false);
    connect(guide_, &QPushButton::clicked, this, [this] {
        runSurveyHomeAction([this](SurveyDone done) { exportSurveyGuide(std::move(done)); });
    });
    barRow->addWidget(back_);
    barRow->addWidget(title, 1);
    barRow->addWidget(guide_);
    column->addWidget(bar);

    auto* scroll = new QScrollArea(home_);
    scroll->setObjectName(QStringLiteral("homeBody"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* outer = new QWidget();
    auto* centre = new QHBoxLayout(outer);
    centre->setContentsMargins(16, 16, 16, 24);
    auto* body = new QWidget(outer);
    body->setMaximumWidth(kContentWidth);
    centre->addStretch(1);
    // The factor of 100 against 1 on either side gives the body nearly all the width until it
    // reaches kContentWidth; the two stretches then share the rest and centre it. In a view 1400
    // wide, 1368 remain inside the margins, the body takes 1000 and each side gets 184.
    centre->addWidget(body, 100);
    centre->addStretch(1);
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(12);

    auto* headline = wrapped(QStringLiteral("Gut aufnehmen. Im Büro weiterplanen."), "homeHeadline", body);
    headline->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 600;"));
    content->addWidget(headline);
    content->addWidget(wrapped(QStringLiteral("Geführter Rundgang mit Dachblättern, Originalfotos und offenen Punkten. "
                                              "Die Aufnahme funktioniert ohne Internet."),
                               "homeIntro", body));
    if (inputs_.projectPanel) {
        // Runs inside the constructor, while start_, busyBar_ and the card widgets are still null.
        // The factory may keep the reference to the screen but must not call refresh() on it yet.
        // A null result leaves the page without a panel.
        panel_ = inputs_.projectPanel(*this);
        if (panel_) {
            panel_->setParent(body);
            content->addWidget(panel_);
        }
    }
    busyBar_ = new QProgressBar(body);
    busyBar_->setObjectName(QStringLiteral("busyBar"));
    // An empty range makes Qt show a moving bar without a percentage.
    busyBar_->setRange(0, 0);
    busyBar_->setTextVisible(false);
    busyBar_->setFixedHeight(4);
    content->addWidget(busyBar_);

    errorCard_ = new QFrame(body);
    errorCard_->setObjectName(QStringLiteral("homeErrorCard"));
    errorCard_->setStyleSheet(
        QStringLiteral("QFrame#homeErrorCard { background: #f9dedc; border-radius: 8px; } QLabel { color: #410e0b; }"));
    auto* errorRow = new QVBoxLayout(errorCard_);
    errorRow->setContentsMargins(14, 10, 14, 10);
    errorText_ = wrapped(QString(), "homeError", errorCard_);
    errorText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorRow->addWidget(errorText_);
    content->addWidget(errorCard_);

    start_ = new QPushButton(appIcon(AppIcon::Add, Qt::white), QStringLiteral("Besichtigung beginnen"), body);
    start_->setObjectName(QStringLiteral("startSurvey"));
    start_->setProperty("primary", true);
    start_->setAutoDefault(false);
    connect(start_, &QPushButton::clicked, this, [this] {
        runSurveyHomeAction([this](SurveyDone done) { startNewSurvey(std::move(done)); });
    });
    content->addWidget(start_, 0, Qt::AlignLeft);

    auto* heading = new QLabel(QStringLiteral("Auf diesem Gerät"), body);
    heading->setObjectName(QStringLiteral("homeDeviceHeading"));
    heading->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600; margin-top: 8px;"));
    content->addWidget(heading);
    empty_ = wrapped(QStringLiteral("Noch keine Aufnahme. Ein neuer Rundgang wird automatisch lokal gespeichert."),
                     "homeEmpty", body);
    content->addWidget(empty_);
    cardsBox_ = new QWidget(body);
    cardsLayout_ = new QVBoxLayout(cardsBox_);
    cardsLayout_->setContentsMargins(0, 0, 0, 0);
    cardsLayout_->setSpacing(8);
    content->addWidget(cardsBox_);
    smallPrint_ = wrapped(QString(), "homeSmallPrint", body);
    smallPrint_->setStyleSheet(QStringLiteral("color: #5f6b7a; font-size: 11px;"));
    content->addWidget(smallPrint_);
    content->addStretch(1);
    scroll->setWidget(outer);
    column->addWidget(scroll, 1);
}

// Loading waits for the first show, so a screen that is built but never shown opens no store.
// Later show events, such as after being hidden, must not load again: that would replace the store
// worker while walkthroughs may still use the old one.
void SiteSurveyScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (loadStarted_) return;
    loadStarted_ = true;
    loadSurveyHome();
}

// Loads in two stages: the questionnaire and the store worker are created here, then the listing
// runs on the store's thread and its result is posted back through the dispatcher. Busy is cleared
// on each way out, by failed or by the successful listing.
void SiteSurveyScreen::loadSurveyHome() {
    const QPointer<SiteSurveyScreen> self(this);
    // Shared by the three ways loading can fail: an exception in the block below, a store that
    // does not open and a listing that throws. It changes widgets, so the store thread reaches it
    // only through the dispatcher.
    auto failed = [self](std::exception_ptr error) {
        if (!self) return;
        self->state_.errorText = kSurveyHomeLoadFailed + surveyErrorText(error);
        self->state_.busy = false;
        self->refresh();
    };
    try {
        state_.surveyTemplate = inputs_.loadTemplate ? inputs_.loadTemplate() : loadSurveyTemplate();
        // The value is dropped here; the call matters because an exception from it ends the load
        // before a store worker exists. refresh() asks for the version again without a try block
        // of its own.
        templateVersion(*state_.surveyTemplate);
        state_.store = std::make_shared<SurveyStoreWorker>(inputs_.dispatcher, inputs_.storeKey, inputs_.supportFolder);
    } catch (...) {
        // Without a template refresh() keeps both the guide and the start button disabled and does
        // not ask for a version. This also applies when the questionnaire loaded but creating the
        // worker threw.
        state_.surveyTemplate.reset();
        return failed(std::current_exception());
    }
    // A local copy, so that the closures on the store thread need not touch the screen, which may
    // be destroyed meanwhile.
    auto dispatcher = inputs_.dispatcher;
    // Opened and listed on the store's thread; a store that did not open
    // leaves the new-survey action disabled, a listing that failed does not.
    state_.store->post(
        [dispatcher, self, failed](SurveyStore& store) {
            std::vector<StoredSurvey> surveys;
            std::exception_ptr error;
            try {
                surveys = listSurveys(store);
            } catch (...) {
                // Carried over as a value instead of leaving the closure, so a failed listing
                // stays distinct from a store that did not open, which arrives through the second
                // callback.
                error = std::current_exception();
            }
            dispatcher->post([self, failed, surveys = std::move(surveys), error]() mutable {
                if (!self) return;
                // Set ahead of the error check: after a failed listing the store is still open,
                // and the refresh in failed then enables the start button.
                self->state_.storeOpen = true;
                if (error) return failed(error);
                self->state_.surveys = std::move(surveys);
                self->state_.busy = false;
                self->refresh();
            });
        },
        [dispatcher, failed](std::exception_ptr error) { dispatcher->post([failed, error] { failed(error); }); });
}

// Accepts the action and returns at once; true means it was started, not that it has ended. The
// action must call done on the main thread, sooner or later, or the page stays busy and drops
// every further action.
bool SiteSurveyScreen::runSurveyHomeAction(std::function<void(SurveyDone done)> action) {
    if (state_.busy) return false;
    // Comes before refresh() disables the buttons, since Qt passes the focus of a widget being
    // disabled on to the next one.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    state_.busy = true;
    state_.errorText.clear();
    refresh();
    const QPointer<SiteSurveyScreen> self(this);
    // Shared by all copies of done, so only the first call counts. If an action calls
    // done(nullptr) and then throws, the call from the catch block below is ignored and the list
    // is read only once.
    auto finished = std::make_shared<bool>(false);
    SurveyDone done = [self, finished](std::exception_ptr error) {
        if (*finished) return;
        *finished = true;
        if (self) self->finishAction(std::move(error));
    };
    try {
        action(done);
    } catch (...) {
        done(std::current_exception());
    }
    return true;
}

// Ends an action in two steps: the error becomes text now, then the list is read on the store
// thread, and only after that does busy drop. The cards thus show the new state by the time the
// next action can start.
void SiteSurveyScreen::finishAction(std::exception_ptr error) {
    const std::string actionError = error ? surveyErrorText(error) : std::string();
    // Reached when the store failed to open on its thread but the questionnaire is there: the
    // guide can still be exported, and there is no list to read afterwards.
    if (!state_.storeOpen || !state_.store) {
        state_.errorText = actionError;
        state_.busy = false;
        return refresh();
    }
    const QPointer<SiteSurveyScreen> self(this);
    runOnSurveyStore<std::vector<StoredSurvey>>(
        *state_.store, [](SurveyStore& store) { return listSurveys(store); },
        [self, actionError](std::vector<StoredSurvey> surveys, std::exception_ptr listError) {
            if (!self) return;
            // A failed reading keeps the previous list, so the cards remain on the page beside the
            // error.
            if (!listError) self->state_.surveys = std::move(surveys);
            // The action's own error takes precedence. If both the action and the listing failed,
            // only the action's text is shown; a listing error appears only after an action that
            // succeeded.
            self->state_.errorText = !actionError.empty() ? actionError
                                     : listError          ? surveyErrorText(listError)
                                                          : std::string();
            self->state_.busy = false;
            self->refresh();
        });
}

// Needs the loaded template and the store, both used without a check; refresh() enables the start
// button only when both are there.
void SiteSurveyScreen::startNewSurvey(SurveyDone done) {
    StoredSurvey fresh{newSurveyDocument(templateVersion(*state_.surveyTemplate)), 0, 0, ""};
    const QPointer<SiteSurveyScreen> self(this);
    // Stored before the first answer, so leaving at once still keeps it.
    runOnSurveyStore<StoredSurvey>(
        *state_.store, [fresh](SurveyStore& store) { return saveSurvey(store, fresh); },
        [self, done](StoredSurvey stored, std::exception_ptr error) {
            if (error) return done(error);
            // The survey is already stored at this point, so a screen that has gone is no failure;
            // the action just ends.
            if (!self) return done(nullptr);
            try {
                // Opens the record returned by saveSurvey rather than fresh, so the session begins
                // from what the store reported back.
                self->openSurveyWalkthrough(stored, done);
            } catch (...) {
                // The try block in runSurveyHomeAction may have been left before this callback
                // runs, so an exception has to be turned into done here.
                done(std::current_exception());
            }
        });
}

SurveyWalkthroughOperations SiteSurveyScreen::walkthroughOperations() const {
    SurveyWalkthroughOperations operations;
    operations.saveFile = inputs_.saveFile ? inputs_.saveFile : saveSurveyFileWithDialog;
    operations.adopt = inputs_.adopt;
    return operations;
}

// Calls done when the walkthrough has been closed, not when it has opened. An action that opens
// one therefore keeps the home page busy for as long as the walkthrough is up, and finishAction
// reads the list after the visit.
void SiteSurveyScreen::openSurveyWalkthrough(const StoredSurvey& stored, SurveyDone done) {
    SurveySession session(state_.store, *state_.surveyTemplate, stored);
    auto* page = new SurveyWalkthroughScreen(session, walkthroughOperations(), inputs_.dialogs);
    pushWalkthrough(page, [session, done]() mutable {
        // The order matters: wait for the save, dispose of the session, then report. done triggers
        // the new listing, which should find the last answers stored; an error from the save ends
        // up on the home page's error card.
        awaitSurveySave(session, [session, done](std::exception_ptr error) mutable {
            disposeSurveyController(session);
            done(std::move(error));
        });
    });
}

void SiteSurveyScreen::exportSurveyGuide(SurveyDone done) {
    // Needs the template, which the guide button's enabled state ensures. An exception from
    // building the PDF comes before the save dialog and is turned into the action's error by
    // runSurveyHomeAction.
    const std::string pdf = buildSurveyGuidePdf(*state_.surveyTemplate);
    const auto save = inputs_.saveFile ? inputs_.saveFile : saveSurveyFileWithDialog;
    save(this, kSurveyGuidePdfFileName, pdf, kSurveyGuidePdfMimeType);  // false: cancelled, no failure
    done(nullptr);
}

void SiteSurveyScreen::pushWalkthrough(SurveyWalkthroughScreen* walkthrough, std::function<void()> closed) {
    // The stack becomes the parent of the page and owns it until the handler below takes it out.
    pages_->addWidget(walkthrough);
    pages_->setCurrentWidget(walkthrough);
    const QPointer<SiteSurveyScreen> self(this);
    const QPointer<SurveyWalkthroughScreen> page(walkthrough);
    connect(walkthrough, &SurveyWalkthroughScreen::closed, this, [self, page, closed] {
        if (!self || !page) return;
        self->pages_->removeWidget(page);
        // Inside the page's close event: deleted once that returned.
        page->deleteLater();
        // Returns to the page directly beneath. With home, A and B stacked, closing B leaves two
        // pages and shows index 1, which is A; closing A then shows index 0, the home page.
        self->pages_->setCurrentIndex(self->pages_->count() - 1);
        if (closed) closed();
    });
}

// The cast yields null for home_, which is a plain QWidget.
SurveyWalkthroughScreen* SiteSurveyScreen::currentWalkthrough() const {
    return qobject_cast<SurveyWalkthroughScreen*>(pages_->currentWidget());
}

std::vector<QPushButton*> SiteSurveyScreen::surveyCards() const { return cards_; }

// Rebuilds the cards only if something they show has changed, since refresh() calls this on every
// state change. Comparing is not free: each call hashes every listed document through
// surveyCardSubtitle.
void SiteSurveyScreen::rebuildCards() {
    std::string key;
    for (const StoredSurvey& stored : state_.surveys) {
        // The id and the two visible texts make up the key. Changes elsewhere in a document need
        // no new card, because the click handler looks the survey up in state_ rather than keeping
        // its own copy.
        key += writeJson(jsonAt(stored.document, "id")) + surveyTitle(stored.document) + surveyCardSubtitle(stored);
        key += '\x1f';
    }
    if (key == cardsKey_) return;
    cardsKey_ = key;
    while (QLayoutItem* item = cardsLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // Taking the item out of the layout leaves the widget alive. It is hidden at once and
            // deleted later, as refresh() also runs inside a card's own click handler.
            widget->deleteLater();
        }
        delete item;
    }
    cards_.clear();
    for (const StoredSurvey& stored : state_.surveys) {
        QPushButton* card = surveyCard(stored, cardsBox_);
        const std::string id = jsonAt(stored.document, "id").is_string() ? stored.document["id"].get<std::string>()
                                                                        : std::string();
        // Captures the id and not a position or reference, because state_.surveys is replaced
        // after each action while unchanged cards stay.
        connect(card, &QPushButton::clicked, this, [this, id] {
            if (state_.busy) return;
            for (const StoredSurvey& entry : state_.surveys) {
                if (!textIs(jsonAt(entry.document, "id"), id)) continue;
                // A copy, so that the action does not depend on an entry of a list that may be
                // replaced while it runs.
                const StoredSurvey chosen = entry;
                runSurveyHomeAction([this, chosen](SurveyDone done) { openSurveyWalkthrough(chosen, std::move(done)); });
                return;
            }
        });
        cardsLayout_->addWidget(card);
        cards_.push_back(card);
    }
}

// Derives every widget from state_ alone, so it can be called at any time after buildHome and as
// often as needed. Cards are not disabled while busy; their click handler checks the flag instead.
void SiteSurveyScreen::refresh() {
    const bool busy = state_.busy;
    guide_->setEnabled(!busy && state_.surveyTemplate.has_value());
    // Starting needs the open store on top of the template, whereas the guide is built from the
    // template alone.
    start_->setEnabled(!busy && state_.storeOpen && state_.surveyTemplate.has_value());
    busyBar_->setVisible(busy);
    errorText_->setText(qt(state_.errorText));
    errorCard_->setVisible(!state_.errorText.empty());
    // Held back while busy, so the page does not claim to be empty before the list has arrived.
    empty_->setVisible(state_.surveys.empty() && !busy);
    rebuildCards();
    const std::string version = state_.surveyTemplate ? templateVersion(*state_.surveyTemplate) : std::string();
    smallPrint_->setText(qt("Fragenkatalog " + version + " · Unbekanntes bleibt offen."));
}

}  // namespace vantero
