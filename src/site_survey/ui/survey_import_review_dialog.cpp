/*
 * Shows what a survey would bring into the open project and collects which hand-over fields the
 * user ticks. The constructor fills one scrolled column from top to bottom: target and survey, a
 * tile per hand-over field, the folded sections from addSections, then the summary. The project
 * and the survey are only read here. The one thing that changes is selection_, which the check
 * boxes keep up to date while the dialog is open. The caller reads it after the dialog was
 * accepted; cancelling does not empty it, so the exit code has to be looked at first.
 */
#include "site_survey/ui/survey_import_review_dialog.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "document/count_text.hpp"
#include "document/german_number.hpp"
#include "shell/dialog_keys.hpp"
#include "site_survey/survey_answers.hpp"
#include "site_survey/survey_completion.hpp"
#include "site_survey/survey_document.hpp"
#include "site_survey/survey_fields.hpp"
#include "site_survey/survey_import.hpp"

namespace vantero {

namespace {

// Width of the scrolled column; the dialog opens 60 wider, at 820.
constexpr int kContentWidth = 760;

QString qt(const std::string& text) { return QString::fromStdString(text); }

std::string textAt(const Json& object, const char* key) {
    const Json& value = jsonAt(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

// Falls back to the key itself, so a status or source without a label in the questionnaire still
// shows up as something.
std::string labelOf(const Json& labels, const std::string& key) {
    const std::string label = textAt(labels, key.c_str());
    return label.empty() ? key : label;
}

// A value as a person reads it: a text as it is, a number German.
std::string answerText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return formatGermanNumberUpTo(value, 6);
    // What is neither text nor number, such as a boolean or a list, appears as JSON.
    return writeJson(value);
}

std::string projectValueText(const Json& project, const char* path) {
    const Json value = readValueAtPath(project, path);
    // Caught before answerText, which would pass a null on to the JSON writer. The line in the
    // dialog then just ends after its caption.
    if (value.is_null()) return "";
    return answerText(value);
}

QLabel* wrapped(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}

// A missing list or a value of another type counts as 0, so the summary can always be written.
std::size_t listSize(const Json& document, const char* key) {
    const Json& list = jsonAt(document, key);
    return list.is_array() ? list.size() : 0;
}

}  // namespace

// A value "Ziegel" without status and source, in a questionnaire without labels, gives "Ziegel", a
// line break and "open · unknown". A null value leaves the first line empty but keeps the second.
std::string surveyReviewAnswerLine(const SurveyTemplate& surveyTemplate, const Json& answer) {
    const Json& value = jsonAt(answer, "value");
    const std::string text = value.is_null() ? "" : answerText(value);
    const std::string status = textAt(answer, "status");
    const std::string source = textAt(answer, "source");
    return text + "\n" + labelOf(jsonAt(surveyTemplate.data, "statuses"), status.empty() ? "open" : status) + " · " +
           labelOf(jsonAt(surveyTemplate.data, "evidence"), source.empty() ? "unknown" : source);
}

SurveyImportReviewDialog::SurveyImportReviewDialog(const Json& project, const Json& survey,
                                                   const SurveyTemplate& surveyTemplate, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("surveyImportReview"));
    setWindowTitle(QStringLiteral("Besichtigung für die Planung prüfen"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Besichtigung für die Planung prüfen"), this);
    heading->setObjectName(QStringLiteral("sectionCardTitle"));
    heading->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600;"));
    layout->addWidget(heading);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget();
    body->setMinimumWidth(kContentWidth);
    body->setMaximumWidth(kContentWidth);
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(0, 0, 8, 0);
    content->setSpacing(10);

    content->addWidget(
        wrapped(qt("Zielprojekt: " + projectValueText(project, "meta.title")), "reviewTarget", body));
    content->addWidget(wrapped(qt("Aufnahme: " + surveyTitle(survey) + "\nObjekt: " +
                                  surveyAnswerText(survey, "p01_adresse", "")),
                               "reviewSurvey", body));
    content->addWidget(wrapped(QStringLiteral("Dachblätter, Fotos, Quellen und offene Punkte werden als Besichtigung "
                                              "hinzugefügt. Die Dachgeometrie wird anschließend am tatsächlichen "
                                              "Gebäude geprüft."),
                               "reviewIntro", body));

    // One tile per row of the hand-over table, with the project's present value and the surveyed
    // one under the box, so the user sees what a tick would replace. Boxes start unticked: nothing
    // is taken over unasked.
    for (const SurveyHandoverField& field : kSurveyHandoverFields) {
        auto* tile = new QFrame(body);
        tile->setObjectName(QStringLiteral("sectionCard"));
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(12, 8, 12, 8);
        auto* box = new QCheckBox(QString::fromUtf8(field.label), tile);
        box->setObjectName(QStringLiteral("handoverField"));
        // All boxes share one object name; this property tells them apart.
        box->setProperty("fieldId", QString::fromUtf8(field.fieldId));
        // Only a recorded answer with a value may be taken over.
        box->setEnabled(isReleasableSurveyAnswer(survey, field.fieldId));
        auto* subtitle = wrapped(qt("Bisher: " + projectValueText(project, field.projectPath) + "\nAufgenommen: " +
                                    surveyAnswerText(survey, field.fieldId, "")),
                                 "handoverFieldSubtitle", tile);
        subtitle->setStyleSheet(QStringLiteral("color: #5f6b7a;"));
        column->addWidget(box);
        column->addWidget(subtitle);
        content->addWidget(tile);
        const std::string id = field.fieldId;
        // Keeps selection_ free of duplicates and in ticking order. Ticking A and B, then
        // unticking and ticking A again, leaves B, A. The id is captured by value because the loop
        // variable is gone when the signal comes.
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
            const auto at = std::find(selection_.begin(), selection_.end(), id);
            if (on && at == selection_.end()) selection_.push_back(id);
            if (!on && at != selection_.end()) selection_.erase(at);
        });
        // Both lists grow together, so the same index gives a box and its subtitle.
        boxes_.push_back(box);
        subtitles_.push_back(subtitle);
    }

    // Appends to the same column, so the place of this call between tiles and summary decides the
    // order on screen.
    addSections(body, survey, surveyTemplate);

    summary_ = wrapped(qt(countText(listSize(survey, "roofs"), "Dachblatt", "Dachblätter") + " · " +
                          countText(listSize(survey, "media"), "Originaldatei", "Originaldateien") + " · " +
                          countText(evaluateSurvey(surveyTemplate, survey).size(), "Hinweis", "Hinweise") +
                          " in der Abschlusskontrolle"),
                       "reviewSummary", body);
    summary_->setStyleSheet(QStringLiteral("font-weight: 600;"));
    content->addWidget(summary_);
    content->addStretch(1);
    // The body was created without a parent; from here on the scroll area owns it.
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel_->setObjectName(QStringLiteral("reviewCancel"));
    cancel_->setAutoDefault(false);
    add_ = new QPushButton(QStringLiteral("Geprüfte Aufnahme hinzufügen"), this);
    setAcceptingButton(add_);
    add_->setObjectName(QStringLiteral("reviewAdd"));
    add_->setProperty("primary", true);
    add_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(add_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(cancel_);
    buttons->addWidget(add_);
    layout->addLayout(buttons);
    resize(kContentWidth + 60, 640);
}

// Adds one folded tile per questionnaire section, with the answers grouped by roof sheet where the
// section repeats. All labels are built at once, and opening a section only shows them.
void SurveyImportReviewDialog::addSections(QWidget* body, const Json& survey, const SurveyTemplate& surveyTemplate) {
    // Relies on the constructor having given the body a QVBoxLayout before the call; the cast does
    // not check it.
    auto* content = static_cast<QVBoxLayout*>(body->layout());
    const Json& sections = templateSections(surveyTemplate);
    for (const Json& section : sections) {
        // The section "usage" gets no tile and no entry in toggles_, so an index there need not
        // match the questionnaire's own section list.
        if (textIs(jsonAt(section, "id"), "usage")) continue;
        auto* tile = new QFrame(body);
        tile->setObjectName(QStringLiteral("sectionCard"));
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(12, 6, 12, 6);
        auto* toggle = new QToolButton(tile);
        toggle->setObjectName(QStringLiteral("reviewSection"));
        toggle->setText(qt(textAt(section, "title")));
        toggle->setCheckable(true);
        toggle->setArrowType(Qt::RightArrow);
        toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        toggle->setAutoRaise(true);
        toggle->setStyleSheet(QStringLiteral("font-weight: 600;"));
        column->addWidget(toggle);
        auto* groups = new QWidget(tile);
        groups->setObjectName(QStringLiteral("reviewSectionBody"));
        auto* groupColumn = new QVBoxLayout(groups);
        groupColumn->setContentsMargins(18, 0, 0, 4);
        const std::vector<SurveyFieldSpec> fields = surveySectionFields(surveyTemplate, section);
        // Adds the answers of one roof sheet, or of the section as a whole when the id is empty.
        // The captures by reference are fine because the lambda is only called within this pass of
        // the loop.
        auto addGroup = [&](const std::string& roofId, const QString& header) {
            if (!header.isEmpty()) {
                auto* title = wrapped(header, "reviewGroupTitle", groups);
                title->setStyleSheet(QStringLiteral("font-weight: 600; margin-top: 4px;"));
                groupColumn->addWidget(title);
            }
            const Json& answers = surveyAnswers(survey, roofId);
            for (const SurveyFieldSpec& field : fields) {
                const Json& answer = jsonAt(answers, field.id);
                // A status alone is enough, so a question that was marked without a value is still
                // listed. With neither a text nor a status the question is left out.
                const bool shown = !textAt(answer, "value").empty() || !jsonAt(answer, "status").is_null();
                if (!shown) continue;
                auto* label = wrapped(qt(field.label), "reviewFieldLabel", groups);
                auto* line = wrapped(qt(surveyReviewAnswerLine(surveyTemplate, answer)), "reviewFieldLine", groups);
                line->setStyleSheet(QStringLiteral("color: #5f6b7a;"));
                groupColumn->addWidget(label);
                groupColumn->addWidget(line);
            }
        };
        // Only the boolean true counts; a missing entry or the text "true" makes an ordinary
        // section.
        if (jsonAt(section, "repeatable") == Json(true)) {
            for (const Json& roof : survey["roofs"]) {
                const std::string roofId = textAt(roof, "id");
                addGroup(roofId, qt(roofSheetName(survey, roofId)));
            }
        } else {
            addGroup("", QString());
        }
        // Matches the unticked toggle and its right arrow. Both are set by hand because the
        // handler below only runs on a change.
        groups->hide();
        column->addWidget(groups);
        connect(toggle, &QToolButton::toggled, groups, [toggle, groups](bool open) {
            toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
            groups->setVisible(open);
        });
        content->addWidget(tile);
        toggles_.push_back(toggle);
    }
}

}  // namespace vantero
