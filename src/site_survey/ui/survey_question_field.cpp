/*
 * Shows one survey question as a card and writes what is chosen or typed straight into the
 * session. The kind of the question decides the input: option chips, a text box, or status chips
 * alone. Chips, source box and accepted texts all pass a partial change to record, which stores it
 * and calls refresh to set the chips, the tile title and the note row from the stored answer. The
 * text boxes are left alone by refresh, so text and caret stay while typing. Typed text is checked
 * first, and refused text stays in its box with a message. For numbers, editStart_ holds the
 * answer to go back to after a refusal.
 */
#include "site_survey/ui/survey_question_field.hpp"

#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include "document/trim_text.hpp"
#include "shell/field_message.hpp"
#include "shell/flow_layout.hpp"
#include "shell/icons.hpp"
#include "shell/tab_order.hpp"
#include "site_survey/survey_action.hpp"
#include "site_survey/survey_document.hpp"

namespace vantero {

namespace {

constexpr std::size_t kValueLimit = 6000;
constexpr std::size_t kNoteLimit = 2000;

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Anything but a string reads as empty, so a caller cannot tell a number or null from an empty
// text.
std::string textAt(const Json& object, const char* key) {
    const Json& value = jsonAt(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

QPushButton* chip(const QString& label, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setObjectName(QStringLiteral("choiceChip"));
    button->setCheckable(true);
    button->setAutoDefault(false);
    // Reached by Tab but not focused by a click, so a text box keeps its focus and caret when a
    // chip is clicked.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QPlainTextEdit* textInput(int minLines, int maxLines, QWidget* parent) {
    auto* edit = new QPlainTextEdit(parent);
    // Tab moves on to the next widget instead of inserting a tab character.
    edit->setTabChangesFocus(true);
    const int line = edit->fontMetrics().lineSpacing();
    // Room around the lines: frame and document margin on both sides, plus 2 pixels. With a frame
    // of 1 and a margin of 4 that is 2 * (1 + 4) + 2 = 12, so five lines with a spacing of 16 need
    // 92 pixels.
    const int frame = 2 * (edit->frameWidth() + static_cast<int>(edit->document()->documentMargin())) + 2;
    edit->setMinimumHeight(minLines * line + frame);
    edit->setMaximumHeight(maxLines * line + frame);
    edit->setFixedHeight(maxLines * line + frame);
    return edit;
}

// A refusal stands under its input, in room of its own where the input
// sits in a column: nothing above or beside it moves, and it covers no
// answer after it.
FieldMessageLine* surveyErrorLine(QWidget* input) {
    auto* line = new FieldMessageLine(input);
    line->setObjectName(QStringLiteral("fieldError"));
    return line;
}

// The label of key in the template's ordered map, else the key.
std::string labelOf(const Json& labels, const std::string& key) {
    const std::string label = textAt(labels, key.c_str());
    return label.empty() ? key : label;
}

}  // namespace

// Builds the card from top to bottom and ends with refresh, which sets every state that depends on
// the stored answer. The handlers capture this or copies of the loop's strings, since the loop
// variables are gone when a click arrives.
SurveyQuestionField::SurveyQuestionField(SurveyFieldSpec spec, SurveySession session, std::string roofId,
                                         SurveyQuestionFieldActions actions, QWidget* parent)
    : QFrame(parent),
      spec_(std::move(spec)),
      session_(std::move(session)),
      roofId_(std::move(roofId)),
      actions_(std::move(actions)) {
    setObjectName(QStringLiteral("sectionCard"));
    // Joins document, roof and question, as in "d1/r2/width". An empty roofId leaves "d1//width",
    // so the number of separators stays the same.
    identity_ = textAt(session_.document(), "id") + "/" + roofId_ + "/" + spec_.id;
    const Json& templateData = session_.surveyTemplate().data;
    const Json& statuses = jsonAt(templateData, "statuses");
    const Json& evidence = jsonAt(templateData, "evidence");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(6);

    auto* header = new QHBoxLayout();
    // Only a JSON true adds the star; a missing key or the text "true" does not.
    const bool required = jsonAt(spec_.fieldOptions, "required") == Json(true);
    label_ = new QLabel(qt(spec_.label + (required ? " *" : "")), this);
    label_->setObjectName(QStringLiteral("questionLabel"));
    label_->setWordWrap(true);
    label_->setStyleSheet(QStringLiteral("font-weight: 600;"));
    header->addWidget(label_, 1);
    query_ = new QPushButton(this);
    query_->setObjectName(QStringLiteral("fieldOfficeQuery"));
    query_->setIcon(appIcon(AppIcon::Information));
    query_->setToolTip(QStringLiteral("Bürorückfrage zu dieser Angabe"));
    query_->setFlat(true);
    query_->setAutoDefault(false);
    connect(query_, &QPushButton::clicked, this, [this] {
        if (actions_.officeQuery) actions_.officeQuery(spec_);
    });
    header->addWidget(query_, 0, Qt::AlignTop);
    // Hidden while the screen is busy; its room stays, so that the cards
    // below do not move when an action starts or ends.
    QSizePolicy keepRoom = query_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    query_->setSizePolicy(keepRoom);
    // Tab goes from answer to answer; the office query, the status and the
    // source are reached after the page's answers.
    query_->setProperty(kTabAfterInputs, true);
    layout->addLayout(header);

    // A reference, not a copy, and read again below for the note and editStart_, so nothing may be
    // recorded before the constructor is through with it.
    const Json& stored = answer();
    // Until this is cleared, valueEdited and noteEdited return at once.
    loading_ = true;
    if (spec_.kind == "choice") {
        auto* row = new QWidget(this);
        auto* flow = new FlowLayout(row, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const std::string& option : spec_.options) {
            QPushButton* button = chip(qt(option), row);
            flow->addWidget(button);
            options_.emplace_back(option, button);
            // Uses clicked, not toggled: refresh calls setChecked, which emits toggled and would
            // record again.
            connect(button, &QPushButton::clicked, this, [this, option](bool checked) {
                SurveyAnswerChange change;
                // A second click on the chosen chip clears the answer. The chips form no exclusive
                // group; with "A" stored, a click on "B" records "B", and refresh then unchecks
                // "A".
                change.value = checked ? option : std::string();
                record(change);
            });
        }
        layout->addWidget(row);
    } else if (spec_.kind == "text" || spec_.kind == "multiline") {
        auto* row = new QHBoxLayout();
        const bool multi = spec_.kind == "multiline";
        value_ = textInput(multi ? 2 : 1, multi ? 5 : 2, this);
        value_->setObjectName(QStringLiteral("questionValue"));
        value_->setPlaceholderText(QStringLiteral("Noch offen"));
        numberInput_ = textAt(spec_.fieldOptions, "input") == "number";
        if (numberInput_) {
            value_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            // Lets eventFilter note the answer at the moment the box gets the focus. Only number
            // inputs need it, because only a refused number restores an earlier answer.
            value_->installEventFilter(this);
        } else if (multi) {
            value_->setInputMethodHints(Qt::ImhMultiLine);
        }
        // Filled before textChanged is connected, so showing the stored text does not count as an
        // edit.
        value_->setPlainText(qt(surveyAnswerText(session_.document(), spec_.id, roofId_)));
        connect(value_, &QPlainTextEdit::textChanged, this, &SurveyQuestionField::valueEdited);
        row->addWidget(value_, 1);
        const std::string unit = textAt(spec_.fieldOptions, "unit");
        if (!unit.empty()) {
            auto* unitLabel = new QLabel(qt(unit), this);
            unitLabel->setObjectName(QStringLiteral("questionUnit"));
            row->addWidget(unitLabel, 0, Qt::AlignTop);
        }
        layout->addLayout(row);
        valueError_ = surveyErrorLine(value_);
    }

    // Status chips: on their own for a check field, inside the tile otherwise.
    auto* statusRow = new QWidget(this);
    auto* statusFlow = new FlowLayout(statusRow, 8);
    statusFlow->setContentsMargins(0, 0, 0, 0);
    if (statuses.is_object()) {
        for (auto it = statuses.begin(); it != statuses.end(); ++it) {
            const std::string key = it.key();
            // A status whose label is no string is shown by its key; the click records the key in
            // either case.
            QPushButton* button = chip(qt(it.value().is_string() ? it.value().get<std::string>() : key), statusRow);
            statusFlow->addWidget(button);
            statuses_.emplace_back(key, button);
            connect(button, &QPushButton::clicked, this, [this, key] {
                SurveyAnswerChange change;
                change.status = key;
                // A check field gets no source box, so recording it sets the source along with the
                // status. Its other statuses leave the source out of the change.
                if (spec_.kind == "check" && key == "recorded") change.source = "observed";
                record(change);
            });
        }
    }
    if (spec_.kind == "check") {
        layout->addWidget(statusRow);
    } else {
        // Starts closed, with an arrow to match the hidden body below. Its text comes from refresh
        // and names status and source even while it is closed.
        tile_ = new QToolButton(this);
        tile_->setObjectName(QStringLiteral("answerStatusTile"));
        tile_->setCheckable(true);
        tile_->setChecked(false);
        tile_->setArrowType(Qt::RightArrow);
        tile_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tile_->setAutoRaise(true);
        layout->addWidget(tile_);
        tileBody_ = new QWidget(this);
        auto* body = new QVBoxLayout(tileBody_);
        body->setContentsMargins(18, 0, 0, 0);
        body->addWidget(statusRow);
        auto* sourceRow = new QHBoxLayout();
        sourceRow->addWidget(new QLabel(QStringLiteral("Quelle der Angabe"), tileBody_));
        source_ = new QComboBox(tileBody_);
        source_->setObjectName(QStringLiteral("answerSource"));
        source_->setFocusPolicy(Qt::StrongFocus);
        if (evidence.is_object()) {
            for (auto it = evidence.begin(); it != evidence.end(); ++it) {
                // Runs parallel to the items of the box: the key at index k belongs to item k, so
                // both must be filled in the same loop and order.
                sourceKeys_.push_back(it.key());
                source_->addItem(qt(it.value().is_string() ? it.value().get<std::string>() : it.key()));
            }
        }
        // activated fires for a choice by the user only, so the setCurrentIndex in refresh records
        // nothing.
        connect(source_, &QComboBox::activated, this, [this](int index) {
            if (index < 0 || static_cast<std::size_t>(index) >= sourceKeys_.size()) return;
            SurveyAnswerChange change;
            change.source = sourceKeys_[static_cast<std::size_t>(index)];
            record(change);
        });
        sourceRow->addWidget(source_, 1);
        body->addLayout(sourceRow);
        // Dictation appends to the text box, so choice questions get no such button.
        if (value_) {
            dictate_ = new QPushButton(QStringLiteral("Text diktieren"), tileBody_);
            dictate_->setObjectName(QStringLiteral("dictate"));
            dictate_->setFlat(true);
            dictate_->setAutoDefault(false);
            connect(dictate_, &QPushButton::clicked, this, &SurveyQuestionField::dictateIntoField);
            body->addWidget(dictate_, 0, Qt::AlignLeft);
        }
        tileBody_->hide();
        layout->addWidget(tileBody_);
        tile_->setProperty(kTabAfterInputs, true);
        tileBody_->setProperty(kTabAfterInputs, true);
        connect(tile_, &QToolButton::toggled, this, [this](bool open) {
            tile_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
            tileBody_->setVisible(open);
        });
    }

    noteBox_ = new QWidget(this);
    auto* noteLayout = new QVBoxLayout(noteBox_);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    noteLayout->setSpacing(2);
    noteLayout->addWidget(new QLabel(QStringLiteral("Grund / Unsicherheit / Hinweis"), noteBox_));
    note_ = textInput(1, 2, noteBox_);
    note_->setObjectName(QStringLiteral("questionNote"));
    // Set before the connection too, for the same reason as the value.
    note_->setPlainText(qt(textAt(stored, "note")));
    connect(note_, &QPlainTextEdit::textChanged, this, &SurveyQuestionField::noteEdited);
    noteLayout->addWidget(note_);
    noteError_ = surveyErrorLine(note_);
    // Hidden for now; refresh at the end shows it if the stored answer calls for it.
    noteBox_->hide();
    layout->addWidget(noteBox_);
    loading_ = false;
    // The first answer to return to, in case a number is refused before any focus event has set
    // one.
    editStart_ = stored;
    refresh();
}

bool SurveyQuestionField::eventFilter(QObject* watched, QEvent* event) {
    // Starts a new edit: a number refused from here on brings back the answer as it stood now. The
    // event itself goes on to the base class unchanged.
    if (watched == value_ && event->type() == QEvent::FocusIn) editStart_ = answer();
    return QFrame::eventFilter(watched, event);
}

// Looked up anew on each call. The result need not be an object when the question has no answer
// yet, which is why refresh tests is_object before it trusts a field.
const Json& SurveyQuestionField::answer() const {
    return jsonAt(surveyAnswers(session_.document(), roofId_), spec_.id);
}

void SurveyQuestionField::refresh() {
    const Json& stored = answer();
    const std::string value = textAt(stored, "value");
    // The fallbacks serve the title and the note row only. The chips below compare with the stored
    // status itself, so an unanswered question is titled with the label of "open" while no status
    // chip is checked.
    const std::string status = stored.is_object() && jsonAt(stored, "status").is_string()
                                   ? textAt(stored, "status")
                                   : std::string("open");
    const std::string source = stored.is_object() && jsonAt(stored, "source").is_string()
                                   ? textAt(stored, "source")
                                   : std::string("unknown");
    // A cleared answer holds an empty value, which matches no option with a text, so all such
    // chips end up unchecked.
    for (auto& [text, button] : options_) button->setChecked(stored.is_object() && text == value);
    for (auto& [key, button] : statuses_) button->setChecked(stored.is_object() && key == textAt(stored, "status"));
    if (tile_) {
        const Json& templateData = session_.surveyTemplate().data;
        const QString title = qt(labelOf(jsonAt(templateData, "statuses"), status) + " · " +
                                 labelOf(jsonAt(templateData, "evidence"), source));
        if (tile_->text() != title) tile_->setText(title);
        for (std::size_t k = 0; k < sourceKeys_.size(); ++k) {
            if (sourceKeys_[k] == source && source_->currentIndex() != static_cast<int>(k)) {
                source_->setCurrentIndex(static_cast<int>(k));
            }
        }
    }
    // A focused note stays, so its caret does not vanish while typing.
    const bool showNote = (stored.is_object() && status != "recorded") ||
                          !trimWhitespace(textAt(stored, "note")).empty() || note_->hasFocus() ||
                          !noteError_->message().isEmpty();
    // Acts only when the state has to change: hidden and wanted, or shown and not wanted. isHidden
    // is asked rather than isVisible because the latter is also false while a parent is not shown
    // yet, for example in the constructor. An unanswered question without a note keeps the row
    // hidden.
    if (noteBox_->isHidden() == showNote) noteBox_->setVisible(showNote);
}

void SurveyQuestionField::setOfficeQueryAvailable(bool available) {
    // The same comparison as for the note row: true only if the button's state differs from the
    // wanted one.
    if (query_->isHidden() == available) query_->setVisible(available);
}

QPushButton* SurveyQuestionField::optionChip(const std::string& text) const {
    // The list is filled for choice questions only; with other kinds, or an unknown text, the
    // result is null.
    for (const auto& [option, button] : options_) {
        if (option == text) return button;
    }
    return nullptr;
}

QPushButton* SurveyQuestionField::statusChip(const std::string& key) const {
    // Status chips exist for every kind of question, so this finds one even while the tile around
    // it is closed.
    for (const auto& [status, button] : statuses_) {
        if (status == key) return button;
    }
    return nullptr;
}

QLabel* SurveyQuestionField::valueError() const { return valueError_; }

QLabel* SurveyQuestionField::noteError() const { return noteError_; }

// Tells how the row itself is set, whether or not the window is on screen.
bool SurveyQuestionField::noteShown() const { return !noteBox_->isHidden(); }

// The one way a choice or an accepted text reaches the session. A change carries only the fields
// it sets: a status chip leaves value and note unset. Values do not move editStart_, so while a
// number is typed it keeps pointing to the answer from before the typing.
void SurveyQuestionField::record(const SurveyAnswerChange& change) {
    recordSurveyAnswer(session_, spec_.id, roofId_, change);
    // A status, source or note chosen meanwhile is no text typed on the way:
    // a refused number keeps it.
    if (!change.value) editStart_ = answer();
    refresh();
}

// Runs on each change of the text, not at the end of the input, so half-typed numbers pass through
// here and may be stored. First comes the limit, then the reading as a number, then the recording.
void SurveyQuestionField::valueEdited() {
    if (loading_) return;
    const std::string text = value_->toPlainText().toStdString();
    // A text over the document's limit stays in the input, unstored.
    std::string refusal = surveyFieldLimitError(text, kValueLimit);
    std::optional<std::string> value = text;
    // Stays false for a text over the limit, as the number is not read then. Such a text leaves
    // the last stored answer in place, while a refused number goes back to editStart_.
    bool refusedNumber = false;
    if (refusal.empty() && numberInput_) {
        SurveyNumberReading reading = readSurveyNumberText(text);
        value = std::move(reading.value);
        refusal = std::move(reading.refusal);
        refusedNumber = !refusal.empty();
    }
    // Set on every pass: an empty refusal clears the message of the one before.
    valueError_->setMessage(qt(refusal));
    // The comparison spares a second restore when typing goes on after a refusal. Suppose the box
    // was empty on focus: "4.50" stores a value, "4.500" is refused and brings back the empty
    // answer, and a further refused digit finds nothing left to undo. The typed text stays in the
    // box throughout.
    if (refusedNumber && answer() != editStart_) {
        // Nothing typed on the way stays either: "4.50" read as 4,5 just
        // before "4.500" was refused.
        restoreSurveyAnswer(session_, spec_.id, roofId_, editStart_);
        refresh();
    }
    // Reached by both kinds of refusal, so refused text never gets to record.
    if (!refusal.empty()) return;
    SurveyAnswerChange change;
    change.value = std::move(value);
    record(change);
}

void SurveyQuestionField::noteEdited() {
    if (loading_) return;
    const std::string text = note_->toPlainText().toStdString();
    const std::string refusal = surveyFieldLimitError(text, kNoteLimit);
    // Must come before record: refresh reads this message and keeps the note row open while it is
    // not empty.
    noteError_->setMessage(qt(refusal));
    if (!refusal.empty()) return;
    SurveyAnswerChange change;
    change.note = text;
    record(change);
}

void SurveyQuestionField::dictateIntoField() {
    if (!value_ || !actions_.dictation) return;
    // The field may be destroyed while the dictation runs. The pointer then turns null, and no
    // member may be touched, so it is tested first thing after the call.
    QPointer<SurveyQuestionField> self(this);
    const std::optional<std::string> words = actions_.dictation(this);
    // No result leaves the text as it was.
    if (!self || !words) return;
    const QString old = value_->toPlainText();
    // Dictated words go on a line of their own below the old text: "Ziegel" and "First" give two
    // lines. An empty box gets the words without a leading line break.
    const QString next = old.isEmpty() ? qt(*words) : old + QLatin1Char('\n') + qt(*words);
    value_->setPlainText(next);  // records through valueEdited
}

}  // namespace vantero
