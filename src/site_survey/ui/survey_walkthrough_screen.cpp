/*
 * Shows a survey one section at a time and keeps the widgets in step with the session's document.
 * Session changes, finished actions and new thumbnails end in refresh(), which updates widgets in
 * place and rebuilds a part when the key string remembered for it differs. Work that takes time
 * goes through runAction and the shared runner, whose busy state also disables the menu and the
 * query buttons. Actions hold the shared state, plus a QPointer where they need the screen, so
 * they can outlive it.
 */
#include "site_survey/ui/survey_walkthrough_screen.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <tuple>

#include "shell/field_message.hpp"
#include "shell/flow_layout.hpp"
#include "shell/form_cards.hpp"
#include "shell/icons.hpp"
#include "shell/page_place.hpp"
#include "shell/tab_from_click.hpp"
#include "shell/tab_order.hpp"
#include "site_survey/survey_answers.hpp"
#include "site_survey/survey_document.hpp"
#include "site_survey/survey_fields.hpp"
#include "site_survey/ui/completion_check_card.hpp"
#include "site_survey/ui/photo_intake.hpp"
#include "site_survey/ui/survey_menu_actions.hpp"
#include "site_survey/ui/survey_question_field.hpp"
#include "site_survey/ui/survey_screen_action.hpp"
#include "site_survey/ui/survey_walkthrough_operations.hpp"

namespace vantero {

namespace {

constexpr int kBodyWidth = 900;

QString qt(const std::string& text) { return QString::fromStdString(text); }

// A value that is no string, such as a number or null, reads as empty text, so callers can compare
// ids and titles without checking types first.
std::string textAt(const Json& object, const char* key) {
    const Json& value = jsonAt(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

QLabel* wrapped(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}

// Floats under its input, so the inputs after it stay where they were seen.
QLabel* errorLine(QWidget* input) {
    auto* line = new FieldMessageLine(input);
    line->floatOverWhatFollows();
    line->setObjectName(QStringLiteral("fieldError"));
    return line;
}

// Later, since the widget whose click rebuilt the section may be among them.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Comes before hide(), because Qt passes the focus of a widget being hidden on to the
            // next one in the tab chain.
            releaseFocusFrom(widget);
            widget->hide();
            // The widget stays in the object tree until the event loop carries out deleteLater().
            // Without its old name, a lookup by that name cannot return it in place of its
            // successor.
            widget->setObjectName(QStringLiteral("retired"));
            widget->deleteLater();
        }
        // Deletes the layout's item alone; a widget item does not own its widget.
        delete item;
    }
}

// Creates the member on first use and replaces a value that is no object, so a write by key can
// follow directly. The reference points into the given document, not to a copy.
Json& teamOf(Json& document) {
    Json& team = document["team"];
    if (!team.is_object()) team = Json::object();
    return team;
}

}  // namespace

SurveyWalkthroughScreen::SurveyWalkthroughScreen(SurveySession session, SurveyWalkthroughOperations operations,
                                                 SurveyMediaDialogs* dialogs, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("surveyWalkthrough"));
    setWindowTitle(QStringLiteral("Rundgang"));
    const SurveyWalkthroughOperations defaults = defaultSurveyWalkthroughOperations();
    // Each operation is filled on its own, so an opener can replace one and leave the others
    // empty.
    if (!operations.saveFile) operations.saveFile = defaults.saveFile;
    if (!operations.buildPdf) operations.buildPdf = defaults.buildPdf;
    if (!operations.adopt) operations.adopt = defaults.adopt;
    state_ = std::make_shared<SurveyWalkthroughState>(session);
    state_->screen = this;
    // Kept as a plain pointer: dialogs passed in must outlive the state, which a running action
    // can hold longer than the screen lives.
    state_->dialogs = dialogs ? dialogs : &qtSurveyMediaDialogs();
    state_->operations = std::move(operations);
    state_->roofSheetName = [session](const Json& roof, std::size_t) mutable {
        return qt(roofSheetName(session.document(), textAt(roof, "id")));
    };
    QPointer<SurveyWalkthroughScreen> self(this);
    state_->runner = newSurveyActionRunner(this, [self] {
        if (self) self->refresh();
    });
    // Must be filled before buildChrome(), which lists the pages in the selector. currentSection
    // is an index into this list.
    pages_ = walkthroughSections(session.surveyTemplate());
    if (!pages_.empty()) state_->pageId = textAt(pages_.front(), "id");
    const Json& roofs = jsonAt(session.document(), "roofs");
    // Without a sheet the selection stays empty, and the roof page then shows its hint instead of
    // questions.
    if (roofs.is_array() && !roofs.empty()) state_->selectedRoofId = textAt(roofs.front(), "id");
    thumbnails_.changed = [self] {
        if (self) self->refresh();
    };
    // Comes before the listener and the first refresh(), since both use the widgets made here.
    buildChrome();
    listener_ = state_->session.addListener([self] {
        if (self) self->refresh();
    });
    // Leaving the resumed state waits for the saves; the outcome shows in
    // the status line only.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [self](Qt::ApplicationState now) {
        if (!self || now == Qt::ApplicationActive) return;
        awaitSurveySave(self->state_->session, [](std::exception_ptr) {});
    });
    // pageKey_ is still empty, while a key made in refreshParts() holds at least its two
    // separators, so this first call builds the page.
    refresh();
}

// The session can live on in an action that holds the state, so the listener has to be taken out
// here.
SurveyWalkthroughScreen::~SurveyWalkthroughScreen() { state_->session.removeListener(listener_); }

// Builds the parts that stay for the screen's whole life. Later refreshes empty and fill pageTop_,
// chipsRow_, fieldsBox_ and lowerSlot_, but keep these containers and their order in the column.
void SurveyWalkthroughScreen::buildChrome() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("topBar"));
    auto* topLine = new QHBoxLayout(top);
    topLine->setContentsMargins(8, 8, 8, 8);
    // The page's back request; refused while a save is pending or failed.
    close_ = new QToolButton(top);
    close_->setObjectName(QStringLiteral("walkthroughBack"));
    close_->setIcon(appIcon(AppIcon::Previous));
    close_->setToolTip(QStringLiteral("Zurück"));
    close_->setAutoRaise(true);
    // Goes through closeEvent(), so the button meets the same check for unsaved work as a close
    // request from the window system.
    connect(close_, &QToolButton::clicked, this, [this] { close(); });
    topLine->addWidget(close_);
    title_ = new QLabel(top);
    title_->setObjectName(QStringLiteral("surveyTitle"));
    title_->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600;"));
    topLine->addWidget(title_, 1);
    menu_ = new QToolButton(top);
    menu_->setObjectName(QStringLiteral("surveyMenu"));
    menu_->setIcon(appIcon(AppIcon::Menu));
    menu_->setToolTip(QStringLiteral("Menü"));
    menu_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(menu_);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // Filled anew at each opening, so the entries fit the session as it is then.
        menu->clear();
        for (const SurveyMenuEntry& entry : surveyMenuEntries(state_->session)) {
            // Copied for the handler, which runs after the list of entries is gone.
            const std::string value = entry.value;
            menu->addAction(entry.label, this, [this, value] { runMenuAction(value); });
        }
    });
    menu_->setMenu(menu);
    topLine->addWidget(menu_);
    layout->addWidget(top);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("busyBar"));
    // An empty range makes Qt draw a moving bar without a percentage, as the length of an action
    // is not known.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(4);
    // Its room stays while hidden: the page below does not move when an
    // action starts or ends.
    QSizePolicy keepRoom = progress_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    progress_->setSizePolicy(keepRoom);
    progress_->hide();
    layout->addWidget(progress_);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("surveySaveStatus"));
    status_->setContentsMargins(16, 6, 16, 6);
    status_->setWordWrap(true);
    layout->addWidget(status_);

    auto* selector = new QHBoxLayout();
    selector->setContentsMargins(16, 8, 16, 4);
    selector->addWidget(new QLabel(QStringLiteral("Rundgang"), this));
    pageBox_ = new QComboBox(this);
    pageBox_->setObjectName(QStringLiteral("pageSelector"));
    pageBox_->setFocusPolicy(Qt::StrongFocus);
    // Sized for about 20 characters rather than for the longest title, so a long title does not
    // force the window wider.
    pageBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    pageBox_->setMinimumContentsLength(20);
    for (std::size_t k = 0; k < pages_.size(); ++k) {
        // The title is inserted last, so a percent sign followed by a digit in it is not taken for
        // a placeholder. The third of 12 pages reads "3 / 12 · " and its title.
        pageBox_->addItem(QStringLiteral("%1 / %2 · %3").arg(k + 1).arg(pages_.size()).arg(qt(textAt(pages_[k], "title"))));
    }
    // activated comes from a choice by the user and not from setCurrentIndex(), so refreshParts()
    // can set the box to the current page without starting another page change.
    connect(pageBox_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) goToSection(static_cast<std::size_t>(index));
    });
    selector->addWidget(pageBox_, 1);
    layout->addLayout(selector);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("pageBody"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* outer = new QWidget();
    auto* centre = new QHBoxLayout(outer);
    centre->setContentsMargins(16, 8, 16, 16);
    // The chip rows' height-for-width underestimates the page; its minimum
    // keeps the cards from being squeezed.
    centre->setSizeConstraint(QLayout::SetMinimumSize);
    auto* body = new QWidget(outer);
    body->setObjectName(QStringLiteral("pageColumn"));
    body->setMaximumWidth(kBodyWidth);
    centre->addStretch(1);
    // The factor 100 against 1 gives the column nearly the whole width until it reaches
    // kBodyWidth; the two stretches share what is left. In a width of 1232 the margins leave 1200,
    // so the column gets 900 and each side about 150.
    centre->addWidget(body, 100);
    centre->addStretch(1);
    bodyLayout_ = new QVBoxLayout(body);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(10);
    pageTop_ = new QWidget(body);
    new QVBoxLayout(pageTop_);
    pageTop_->layout()->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->addWidget(pageTop_);
    chipsRow_ = new QWidget(body);
    chipsRow_->setObjectName(QStringLiteral("roofChips"));
    new FlowLayout(chipsRow_, 8);
    chipsRow_->layout()->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->addWidget(chipsRow_);
    noSheet_ = wrapped(
        QStringLiteral("Für jede tatsächliche Dachfläche ein eigenes Blatt anlegen. Fehlende Maße bleiben offen."),
        "noSheetHint", body);
    bodyLayout_->addWidget(noSheet_);
    fieldsBox_ = new QWidget(body);
    auto* fieldsLayout = new QVBoxLayout(fieldsBox_);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->setSpacing(10);
    bodyLayout_->addWidget(fieldsBox_);
    lowerSlot_ = new QWidget(body);
    auto* lower = new QVBoxLayout(lowerSlot_);
    lower->setContentsMargins(0, 0, 0, 0);
    lower->setSpacing(10);
    bodyLayout_->addWidget(lowerSlot_);
    // Appends to bodyLayout_, so the place of this call decides the card's place on the page:
    // below the lower sections and above the stretch.
    buildAssignmentCard();
    // Takes up the spare height of a short page, which keeps the cards together at the top.
    bodyLayout_->addStretch(1);
    // Hands outer, created without a parent, over to the scroll area, which deletes it.
    scroll_->setWidget(outer);
    continueTabFromClickPlace(scroll_);
    layout->addWidget(scroll_, 1);

    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("bottomBar"));
    auto* bottomLine = new QHBoxLayout(bottom);
    bottomLine->setContentsMargins(16, 8, 16, 8);
    back_ = new QPushButton(QStringLiteral("Zurück"), bottom);
    back_->setObjectName(QStringLiteral("previousPage"));
    // Keeps Enter in an input from pressing this button when the screen sits inside a QDialog.
    back_->setAutoDefault(false);
    counter_ = new QLabel(bottom);
    counter_->setObjectName(QStringLiteral("pageCounter"));
    counter_->setAlignment(Qt::AlignCenter);
    next_ = new QPushButton(QStringLiteral("Weiter"), bottom);
    next_->setObjectName(QStringLiteral("nextPage"));
    next_->setProperty("primary", true);
    next_->setAutoDefault(false);
    bottomLine->addWidget(back_);
    bottomLine->addWidget(counter_, 1);
    bottomLine->addWidget(next_);
    layout->addWidget(bottom);
    connect(back_, &QPushButton::clicked, this, [this] {
        if (state_->currentSection > 0) goToSection(state_->currentSection - 1);
    });
    connect(next_, &QPushButton::clicked, this, [this] {
        // Adding on the left avoids pages_.size() - 1, which would wrap around to a huge number
        // for an empty list.
        if (state_->currentSection + 1 < pages_.size()) goToSection(state_->currentSection + 1);
    });
}

// Builds the folding card once; page changes leave it open or closed as it was.
// refreshAssignmentCard() later updates its texts and the rows in notesBox_.
void SurveyWalkthroughScreen::buildAssignmentCard() {
    QWidget* body = bodyLayout_->parentWidget();
    assignment_ = new QFrame(body);
    assignment_->setObjectName(QStringLiteral("sectionCard"));
    assignment_->setProperty("assignmentCard", true);
    auto* layout = new QVBoxLayout(assignment_);
    layout->setContentsMargins(16, 10, 16, 10);
    assignmentToggle_ = new QToolButton(assignment_);
    assignmentToggle_->setObjectName(QStringLiteral("assignmentToggle"));
    assignmentToggle_->setText(QStringLiteral("Termin, Zuständigkeit und Bürorückfragen"));
    assignmentToggle_->setCheckable(true);
    assignmentToggle_->setArrowType(Qt::RightArrow);
    assignmentToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    assignmentToggle_->setAutoRaise(true);
    assignmentToggle_->setStyleSheet(QStringLiteral("font-weight: 600;"));
    layout->addWidget(assignmentToggle_);
    assignmentBody_ = new QWidget(assignment_);
    auto* column = new QVBoxLayout(assignmentBody_);
    column->setContentsMargins(0, 4, 0, 0);
    column->addWidget(new QLabel(QStringLiteral("Zuständige Person"), assignmentBody_));
    assignee_ = new QLineEdit(assignmentBody_);
    assignee_->setObjectName(QStringLiteral("assignee"));
    column->addWidget(assignee_);
    // Not added to the column, since the line floats and takes no room of its own there.
    assigneeError_ = errorLine(assignee_);
    column->addWidget(new QLabel(QStringLiteral("Termin / Zeitfenster"), assignmentBody_));
    appointment_ = new QLineEdit(assignmentBody_);
    appointment_->setObjectName(QStringLiteral("appointment"));
    column->addWidget(appointment_);
    appointmentError_ = errorLine(appointment_);
    notesBox_ = new QWidget(assignmentBody_);
    auto* notes = new QVBoxLayout(notesBox_);
    notes->setContentsMargins(0, 4, 0, 4);
    column->addWidget(notesBox_);
    areaQuery_ = new QPushButton(appIcon(AppIcon::Information), QStringLiteral("Rückfrage zu diesem Bereich"),
                                 assignmentBody_);
    areaQuery_->setObjectName(QStringLiteral("areaOfficeQuery"));
    areaQuery_->setFlat(true);
    areaQuery_->setAutoDefault(false);
    column->addWidget(areaQuery_, 0, Qt::AlignLeft);
    // Fits the unchecked toggle and its right arrow; from here on the toggled handler changes
    // arrow and body together.
    assignmentBody_->hide();
    layout->addWidget(assignmentBody_);
    bodyLayout_->addWidget(assignment_);

    const Json& team = jsonAt(state_->session.document(), "team");
    // setText() does not emit textEdited, so neither this filling nor a later one in
    // refreshAssignmentCard() counts as an edit and queues a save.
    assignee_->setText(qt(textAt(team, "assignee")));
    appointment_->setText(qt(textAt(team, "appointment")));
    connect(assignmentToggle_, &QToolButton::toggled, this, [this](bool open) {
        assignmentToggle_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        assignmentBody_->setVisible(open);
    });
    // The document rules bound the two texts; a longer one stays unstored.
    connect(assignee_, &QLineEdit::textEdited, this,
            [this] { teamEdited("assignee", assignee_, assigneeError_, 200); });
    connect(appointment_, &QLineEdit::textEdited, this,
            [this] { teamEdited("appointment", appointment_, appointmentError_, 100); });
    connect(areaQuery_, &QPushButton::clicked, this, [this] {
        // Id and title are taken at the click, so the query keeps naming this page even if the
        // user moves on while the action runs.
        const std::string id = state_->pageId;
        const std::string title = textAt(currentWalkthroughSection(), "title");
        runAction([state = state_, id, title](SurveyDone finish) { addOfficeQuery(state, id, title, finish); });
    });
}

// Runs at every keystroke. A refused text returns before the write, so the document keeps the last
// accepted one while the input shows the longer text and the refusal. The next accepted text
// passes an empty refusal to the error line and is stored.
void SurveyWalkthroughScreen::teamEdited(const char* key, QLineEdit* input, QLabel* error, std::size_t limit) {
    const std::string text = input->text().toStdString();
    const std::string refusal = surveyFieldLimitError(text, limit);
    showRefusal(error, qt(refusal));
    if (!refusal.empty()) return;
    teamOf(state_->session.document())[key] = text;
    queueSurveySave(state_->session);
}

const Json& SurveyWalkthroughScreen::currentWalkthroughSection() const {
    // Static, so the returned reference stays valid. A template without pages ends up here, and
    // textAt() then reads empty ids and titles.
    static const Json none = Json::object();
    return state_->currentSection < pages_.size() ? pages_[state_->currentSection] : none;
}

// Changes the page and shows its top. An index past the last page is ignored.
void SurveyWalkthroughScreen::goToSection(std::size_t index) {
    if (index >= pages_.size()) return;
    // Ends the editing while the old page's fields still exist; the refresh below retires them.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    state_->currentSection = index;
    // Has to change together with currentSection: the index picks the intro and the page key,
    // while the id picks the fields and marks the roof and closing pages.
    state_->pageId = textAt(pages_[index], "id");
    // A new page opens at its top: not kept at the place the last one was read.
    refreshPage(false);
    settlePendingLayouts();
    scroll_->verticalScrollBar()->setValue(0);
}

// Opens the page and then brings one field into view. An empty fieldId, as a completion point
// about a whole page gives, matches no field, so the page stays at its top.
void SurveyWalkthroughScreen::goToItem(std::size_t index, const std::string& fieldId) {
    goToSection(index);
    // The page's new fields show themselves one turn later; the page is as
    // tall as it will be only then.
    QTimer::singleShot(0, this, [self = QPointer<SurveyWalkthroughScreen>(this), fieldId] {
        if (self) self->revealItem(fieldId);
    });
}

void SurveyWalkthroughScreen::revealItem(const std::string& fieldId) {
    SurveyQuestionField* item = field(fieldId);
    // Null when the id is not on this page, or when another page was opened in the turn between
    // goToItem() and this call.
    if (!item) return;
    // The item and its source: the status and source open under its answer.
    if (QToolButton* tile = item->statusTile()) tile->setChecked(true);
    // Opening the tile makes the item taller, so the layouts are settled before anything is
    // focused or measured.
    settlePendingLayouts();
    QWidget* input = item->valueInput();
    // A field without a text input, such as one answered by other widgets, gets the focus on its
    // source box instead.
    if (!input) input = item->sourceBox();
    if (input) input->setFocus(Qt::OtherFocusReason);
    settlePendingLayouts();
    constexpr int kAbove = 24;
    // Measured against the scrolled content, so the present scroll position does not matter. An
    // item at 640 sets the bar to 616, leaving 24 pixels above it; one at 10 gives -14, which the
    // bar limits to 0.
    scroll_->verticalScrollBar()->setValue(item->mapTo(scroll_->widget(), QPoint()).y() - kAbove);
}

void SurveyWalkthroughScreen::selectRoofSheet(const std::string& roofId) {
    state_->selectedRoofId = roofId;
    // The id is part of the page key, so another sheet rebuilds the questions. A click on the chip
    // already selected has just unchecked it, and refreshChips() checks it again.
    refresh();
}

// Gives the page's sections a way to start actions without holding the screen itself; once the
// screen is gone, the starter does nothing.
SurveyActionStarter SurveyWalkthroughScreen::starter() {
    QPointer<SurveyWalkthroughScreen> self(this);
    return [self](std::function<void(SurveyDone)> action) {
        if (self) self->runAction(std::move(action));
    };
}

void SurveyWalkthroughScreen::runAction(std::function<void(SurveyDone finish)> action) {
    // The result is not used: a request made while another action runs has no effect.
    runSurveyScreenAction(state_->runner, action);
}

void SurveyWalkthroughScreen::runMenuAction(const std::string& value) {
    QPointer<SurveyWalkthroughScreen> self(this);
    // The state is captured as a shared pointer, so the action can finish without the screen. The
    // help dialog does need the screen and is therefore passed in as a guarded callback.
    runAction([state = state_, value, self](SurveyDone finish) {
        runSurveyMenuAction(state, value, [self] {
            if (self) showSurveyHelpDialog(self);
        }, finish);
    });
}

QStringList SurveyWalkthroughScreen::menuLabels() const {
    QStringList labels;
    // Asks for the entries directly, because the menu widget stays empty until it is first opened.
    for (const SurveyMenuEntry& entry : surveyMenuEntries(state_->session)) labels << entry.label;
    return labels;
}

// The chips come in the order of the sheets in the document. Away from the roof page the row is
// hidden but not emptied, so chips from its last build are still returned.
std::vector<QPushButton*> SurveyWalkthroughScreen::roofChips() const {
    std::vector<QPushButton*> chips;
    for (const auto& [id, chip] : chips_) chips.push_back(chip);
    return chips;
}

// Searches the questions of the page now shown; the result is null for a field of another page and
// must not be kept across a rebuild.
SurveyQuestionField* SurveyWalkthroughScreen::field(const std::string& fieldId) const {
    for (SurveyQuestionField* f : fields_) {
        if (f->spec().id == fieldId) return f;
    }
    return nullptr;
}

std::vector<QCheckBox*> SurveyWalkthroughScreen::officeNoteBoxes() const { return noteBoxes_; }

void SurveyWalkthroughScreen::refresh() { refreshPage(true); }

void SurveyWalkthroughScreen::refreshPage(bool keepPlace) {
    {
        // The page stays where it is read, also across a rebuilt section.
        std::optional<KeepPagePlace> place;
        // Left empty by goToSection(), which wants the top of the new page. The block ends the
        // object's life right after refreshParts(), before the tab order is set.
        if (keepPlace) place.emplace(scroll_->viewport());
        refreshParts();
    }
    // Tab through the page as shown, then within the questions from answer
    // to answer, their statuses after the last answer.
    orderTabChain(scroll_->viewport());
    orderTabChain(fieldsBox_);
}

// The page comes first, since rebuildPage() forgets the keys by which refreshChips() and
// refreshLowerSections() decide whether to build anew. The fields are refreshed after that, so new
// ones get their busy state in the same pass.
void SurveyWalkthroughScreen::refreshParts() {
    SurveySession& session = state_->session;
    const Json& document = session.document();
    const bool busy = state_->busy();
    const QString title = qt(surveyTitle(document));
    if (title_->text() != title) title_->setText(title);
    menu_->setEnabled(!busy);
    progress_->setVisible(busy);
    const std::string statusText = surveySaveStatusText(session);
    const bool failed = !session.saveError().empty();
    if (status_->text() != qt(statusText)) status_->setText(qt(statusText));
    status_->setProperty("failed", failed);
    status_->setStyleSheet(failed ? QStringLiteral("background: #f9dedc; color: #410e0b;")
                                  : QStringLiteral("background: #e6f4ea; color: #0d3b1e;"));
    if (pageBox_->currentIndex() != static_cast<int>(state_->currentSection)) {
        pageBox_->setCurrentIndex(static_cast<int>(state_->currentSection));
    }
    // A selected sheet always exists: sheets are never removed.
    const std::string pageKey = std::to_string(state_->currentSection) + "|" + state_->selectedRoofId + "|" +
                                textAt(document, "id");
    // Page index 2 with sheet "r1" in document "s1" gives "2|r1|s1". A changed answer is not part
    // of the key, so typing does not replace the input being typed in.
    if (pageKey != pageKey_) {
        pageKey_ = pageKey;
        rebuildPage();
    }
    refreshChips();
    for (SurveyQuestionField* f : fields_) {
        f->refresh();
        // Set on each pass, because a finished or started action changes the busy state without
        // changing the page key.
        f->setOfficeQueryAvailable(!busy);
    }
    refreshLowerSections();
    refreshAssignmentCard();
    back_->setEnabled(state_->currentSection > 0);
    next_->setEnabled(state_->currentSection + 1 < pages_.size());
    counter_->setText(QStringLiteral("%1 / %2").arg(state_->currentSection + 1).arg(pages_.size()));
}

// Replaces the intro, callouts and questions for the current page and sheet. The old widgets are
// retired by clearLayout() and deleted later, so a click on one of them may lead here.
void SurveyWalkthroughScreen::rebuildPage() {
    ++pageBuilds_;
    const Json& page = currentWalkthroughSection();
    const SurveyTemplate& surveyTemplate = state_->session.surveyTemplate();
    clearLayout(pageTop_->layout());
    pageTop_->layout()->addWidget(wrapped(qt(textAt(page, "intro")), "pageIntro", pageTop_));
    const Json& blocks = jsonAt(page, "blocks");
    if (blocks.is_array()) {
        for (const Json& block : blocks) {
            // Blocks of other kinds draw nothing here; the questions come from
            // surveySectionFields() further down.
            if (textAt(block, "kind") != "callout") continue;
            const Json& args = jsonAt(block, "args");
            auto text = [&](std::size_t k) {
                // A missing or non-text argument reads as empty, so an incomplete callout still
                // gets its label. The arguments "A" and "B" appear on two lines.
                return args.is_array() && args.size() > k && args[k].is_string() ? args[k].get<std::string>() : "";
            };
            QLabel* note = wrapped(qt(text(0) + "\n" + text(1)), "callout", pageTop_);
            note->setStyleSheet(QStringLiteral(
                "background: #fbf3dc; border: 1px solid #eadbb0; border-radius: 6px; padding: 8px 10px;"));
            pageTop_->layout()->addWidget(note);
        }
    }
    // Forgets what the chips and lower sections were built for, so a key left over from the
    // previous page cannot pass for a match.
    chipsKey_.clear();
    photosKey_.clear();
    completionKey_.clear();
    // Holds plain pointers to the widgets retired in the next step, so it is emptied first and
    // field() can no longer hand them out.
    fields_.clear();
    clearLayout(fieldsBox_->layout());
    const bool roofPage = state_->pageId == "roof";
    const bool noSheet = roofPage && state_->selectedRoofId.empty();
    chipsRow_->setVisible(roofPage);
    noSheet_->setVisible(noSheet);
    // Without a sheet there is no id to keep answers under, so the hint stands alone and no
    // questions are made.
    if (noSheet) return;
    // The selected sheet is remembered on other pages too, but their answers do not belong to it,
    // so their fields get an empty id.
    const std::string roofId = roofPage ? state_->selectedRoofId : std::string();
    SurveyQuestionFieldActions actions;
    QPointer<SurveyWalkthroughScreen> self(this);
    actions.officeQuery = [self](const SurveyFieldSpec& spec) {
        if (!self) return;
        // The spec is copied, because a page change may retire the field that owns it before the
        // action is done with it.
        self->runAction([state = self->state_, spec](SurveyDone finish) {
            addOfficeQuery(state, spec.id, spec.label, finish);
        });
    };
    actions.dictation = [state = state_](QWidget* field) { return state->dialogs->dictate(field); };
    // The page object is one of the template's own sections.
    const Json* section = nullptr;
    for (const Json& candidate : templateSections(surveyTemplate)) {
        if (textAt(candidate, "id") == state_->pageId) {
            section = &candidate;
            break;
        }
    }
    // Reached without a match when the template has no section of this id; the page then keeps its
    // intro and has no questions.
    if (!section) return;
    for (SurveyFieldSpec& spec : surveySectionFields(surveyTemplate, *section)) {
        auto* f = new SurveyQuestionField(std::move(spec), state_->session, roofId, actions, fieldsBox_);
        fieldsBox_->layout()->addWidget(f);
        fields_.push_back(f);
    }
}

// Updates the row of sheet chips, in place when the ids and their order are unchanged and by a
// full build otherwise.
void SurveyWalkthroughScreen::refreshChips() {
    if (state_->pageId != "roof") return;
    const Json& document = state_->session.document();
    const Json& roofs = jsonAt(document, "roofs");
    std::vector<std::pair<std::string, std::string>> sheets;
    // The row is built anew only when sheets come or go; a name typed on a
    // sheet changes its chip's text in place, so nothing after it moves.
    std::string key;
    if (roofs.is_array()) {
        for (const Json& roof : roofs) {
            const std::string id = textAt(roof, "id");
            sheets.emplace_back(id, roofSheetName(document, id));
            // Ids "r1" and "r2" give "|r1|r2". The names stay out of the key, so renaming a sheet
            // leads to the update in place.
            key += "|" + id;
        }
    }
    // With no sheets the key is as empty as a fresh chipsKey_, so addRoof_ tells whether the row
    // was ever built. Equal keys mean equal ids in equal order, which lets chips_[k] stand for
    // sheets[k].
    if (key == chipsKey_ && chips_.size() == sheets.size() && addRoof_) {
        for (std::size_t k = 0; k < sheets.size(); ++k) {
            QPushButton* chip = chips_[k].second;
            if (chip->text() != qt(sheets[k].second)) chip->setText(qt(sheets[k].second));
            // The chips react to clicked, which setChecked() does not emit, so this does not
            // select a sheet again.
            chip->setChecked(sheets[k].first == state_->selectedRoofId);
        }
        addRoof_->setEnabled(!state_->busy());
        return;
    }
    chipsKey_ = key;
    chips_.clear();
    clearLayout(chipsRow_->layout());
    for (const auto& [id, name] : sheets) {
        auto* chip = new QPushButton(qt(name), chipsRow_);
        chip->setObjectName(QStringLiteral("choiceChip"));
        chip->setCheckable(true);
        chip->setChecked(id == state_->selectedRoofId);
        chip->setAutoDefault(false);
        chip->setProperty("roofId", qt(id));
        // The init-capture copies the id, as the sheets list is local to this call; a structured
        // binding cannot be captured by plain name before C++20.
        connect(chip, &QPushButton::clicked, this, [this, id = id] { selectRoofSheet(id); });
        chipsRow_->layout()->addWidget(chip);
        chips_.emplace_back(id, chip);
    }
    addRoof_ = new QPushButton(appIcon(AppIcon::Add), QStringLiteral("Dachblatt / Gaubendach"), chipsRow_);
    addRoof_->setObjectName(QStringLiteral("addRoofSheet"));
    addRoof_->setAutoDefault(false);
    addRoof_->setEnabled(!state_->busy());
    QPointer<SurveyWalkthroughScreen> self(this);
    connect(addRoof_, &QPushButton::clicked, this, [this, self] {
        runAction([state = state_, self](SurveyDone finish) {
            addRoofSheet(state->session, [self, finish](std::string id, std::exception_ptr error) {
                // Selected before finish, so a refresh at the end of the action already shows the
                // new sheet. After an error the selection stays, and finish passes the error on,
                // also when the screen is gone.
                if (!error && self) self->selectRoofSheet(id);
                finish(error);
            });
        });
    });
    chipsRow_->layout()->addWidget(addRoof_);
}

void SurveyWalkthroughScreen::refreshLowerSections() {
    const bool noSheet = state_->pageId == "roof" && state_->selectedRoofId.empty();
    QLayout* lower = lowerSlot_->layout();
    // A fixed key for the roof page without a sheet, where no photo section is built; adding the
    // first sheet then changes the key.
    const std::string photosKey = noSheet ? std::string("none") : photosAndNotesKey(*state_, thumbnails_);
    const bool closing = state_->pageId == "closing";
    const std::string completionKey = closing ? completionCheckKey(*state_) : std::string();
    // The two sections share one layout, so a change of either key rebuilds both.
    if (photosKey == photosKey_ && completionKey == completionKey_) return;
    photosKey_ = photosKey;
    completionKey_ = completionKey;
    clearLayout(lower);
    // Reset because clearLayout() has retired the widgets they pointed to; a section not built
    // below stays null.
    photos_ = nullptr;
    completion_ = nullptr;
    if (!noSheet) {
        photos_ = buildPhotosAndNotesSection(state_, thumbnails_, starter(), lowerSlot_);
        lower->addWidget(photos_);
    }
    if (closing) {
        QPointer<SurveyWalkthroughScreen> self(this);
        completion_ = buildCompletionCheck(state_, starter(), [self](const CompletionIssue& issue) {
            if (!self) return;
            // Set before the page change, so that the questions are built for the sheet the point
            // is about. A point without a sheet leaves the selection alone.
            if (!issue.roofId.empty()) self->state_->selectedRoofId = issue.roofId;
            // A point of one answer is "<sheet>/<field>[/<check>]"; the others name a page.
            const std::size_t slash = issue.id.find('/');
            // In "r1/pitch/range" the slashes are at 2 and 8, so 8 - 2 - 1 = 5 characters from 3
            // on give "pitch". In "r1/pitch" the second search returns npos; the count becomes
            // huge and substr() stops at the end of the text.
            const std::string fieldId =
                slash == std::string::npos ? std::string() : issue.id.substr(slash + 1, issue.id.find('/', slash + 1) - slash - 1);
            for (std::size_t k = 0; k < self->pages_.size(); ++k) {
                if (textAt(self->pages_[k], "id") == issue.section) return self->goToItem(k, fieldId);
            }
            // Reached when no page has the point's section id; the sheet selected above still has
            // to be shown.
            self->refresh();
        }, lowerSlot_);
        lower->addWidget(completion_);
    }
}

// Brings the card up to the document without disturbing an edit, and rebuilds the note rows when
// one of their texts or states has changed.
void SurveyWalkthroughScreen::refreshAssignmentCard() {
    const Json& team = jsonAt(state_->session.document(), "team");
    // A focused input keeps its text; a refused one too.
    if (!assignee_->hasFocus() && shownRefusal(assigneeError_).isEmpty() && assignee_->text() != qt(textAt(team, "assignee"))) {
        assignee_->setText(qt(textAt(team, "assignee")));
    }
    if (!appointment_->hasFocus() && shownRefusal(appointmentError_).isEmpty() &&
        appointment_->text() != qt(textAt(team, "appointment"))) {
        appointment_->setText(qt(textAt(team, "appointment")));
    }
    areaQuery_->setEnabled(!state_->busy());
    const Json& notes = jsonAt(team, "officeNotes");
    const Json& document = state_->session.document();
    const SurveyTemplate& surveyTemplate = state_->session.surveyTemplate();
    std::vector<std::tuple<std::string, std::string, bool>> rows;
    std::string key;
    if (notes.is_array()) {
        for (const Json& note : notes) {
            std::string second = officeQueryTargetLabel(surveyTemplate, textAt(note, "field"));
            const std::string roofId = textAt(note, "roofId");
            // Target, sheet name and author are joined by a middle dot; a note without a sheet or
            // author leaves that part out.
            if (!roofId.empty()) second += " · " + roofSheetName(document, roofId);
            const std::string author = textAt(note, "author");
            if (!author.empty()) second += " · " + author;
            // Requires a real true: a missing value, or one of another type, counts as open.
            const bool resolved = jsonAt(note, "resolved") == Json(true);
            // Every note gets a row, even one without text, because the checkbox handler below
            // uses the row number as the index into the stored list.
            rows.emplace_back(textAt(note, "text"), second, resolved);
            // The control characters separate fields and notes, so texts that merely join up alike
            // do not give the same key. The literals are split because "\x1f1" would read the 1 as
            // one more hex digit.
            key += textAt(note, "text") + "\x1f" + second + (resolved ? "\x1f" "1\x1e" : "\x1f" "0\x1e");
        }
    }
    // Without notes the key and the list are both empty from the start, so there is nothing to
    // build.
    if (key == notesKey_ && noteBoxes_.size() == rows.size()) return;
    notesKey_ = key;
    noteBoxes_.clear();
    clearLayout(notesBox_->layout());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const auto& [text, second, resolved] = rows[k];
        auto* row = new QWidget(notesBox_);
        row->setObjectName(QStringLiteral("officeNoteRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        auto* box = new QCheckBox(row);
        box->setObjectName(QStringLiteral("officeNoteResolved"));
        // Set before the handler is connected, so building a row does not write to the document or
        // queue a save.
        box->setChecked(resolved);
        line->addWidget(box, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout();
        texts->addWidget(wrapped(qt(text), "officeNoteText", row));
        QLabel* sub = wrapped(qt(second), "officeNoteTarget", row);
        sub->setStyleSheet(QStringLiteral("color: #5f6b7a;"));
        texts->addWidget(sub);
        line->addLayout(texts, 1);
        notesBox_->layout()->addWidget(row);
        noteBoxes_.push_back(box);
        connect(box, &QCheckBox::toggled, this, [this, k](bool on) {
            Json& list = teamOf(state_->session.document())["officeNotes"];
            // The list is read afresh at the click and may differ from the one the row was built
            // from, so the index is checked before the write.
            if (!list.is_array() || k >= list.size()) return;
            list[k]["resolved"] = on;
            queueSurveySave(state_->session);
        });
    }
}

void SurveyWalkthroughScreen::closeEvent(QCloseEvent* event) {
    SurveySession& session = state_->session;
    // Closing needs both: nothing left to save and no failure of an earlier save on record.
    if (session.pendingSaves() == 0 && session.saveError().empty()) {
        event->accept();
        emit closed();
        return;
    }
    // Refused: wait for the saves and show a failure; a later request closes.
    event->ignore();
    // If another action is already running, this wait is not started, but the close has been
    // refused all the same.
    runAction([state = state_](SurveyDone finish) { awaitSurveySave(state->session, finish); });
}

}  // namespace vantero
