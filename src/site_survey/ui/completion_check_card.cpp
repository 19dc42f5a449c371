/*
 * Builds the closing card as a snapshot of the survey: evaluateSurvey turns template and document
 * into a list of issues, and each issue becomes a clickable row. Nothing in the card refreshes
 * itself; completionCheckKey folds what it displays into one string, so a holder can compare keys
 * and rebuild when they differ. The buttons hand their work to the runner passed in as run, which
 * supplies a finish callback for the outcome, an empty exception_ptr meaning no error.
 */
#include "site_survey/ui/completion_check_card.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "document/count_text.hpp"
#include "shell/feedback.hpp"
#include "shell/icons.hpp"
#include "site_survey/ui/survey_fields_dialog.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

std::string textAt(const Json& object, const char* key) {
    const Json& value = jsonAt(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

// A frame that acts as a button for the whole row. The left button must be released inside the
// frame, so dragging off it cancels the tap.
class IssueCard final : public QFrame {
public:
    std::function<void()> tapped;
    using QFrame::QFrame;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && tapped) tapped();
    }
};

}  // namespace

// The leading 1 or 0 is the busy flag, which counts because it disables the buttons. An idle
// survey with one open, waivable issue of id roof and label Dach gives 0|, then roof, Dach and 01
// parted by \x1f, then \x1e. Whatever else the card comes to show has to be added here too, or a
// change in it would go unnoticed.
std::string completionCheckKey(const SurveyWalkthroughState& state) {
    std::string key = state.busy() ? "1|" : "0|";
    const Json& exceptions = jsonAt(state.session.document(), "exceptions");
    for (const CompletionIssue& issue : evaluateSurvey(state.session.surveyTemplate(), state.session.document())) {
        key += issue.id + "\x1f" + issue.label + "\x1f" + (issue.explained ? "1" : "0") + (issue.waivable ? "1" : "0");
        // The due date stays out of the key because the card does not show it.
        if (issue.explained) {
            const Json& entry = jsonAt(exceptions, issue.id);
            key += textAt(entry, "reason") + "\x1f" + textAt(entry, "owner");
        }
        key += "\x1e";
    }
    return key;
}

QFrame* buildCompletionCheck(const std::shared_ptr<SurveyWalkthroughState>& state, const SurveyActionStarter& run,
                             const CompletionJump& jump, QWidget* parent) {
    const std::vector<CompletionIssue> issues =
        evaluateSurvey(state->session.surveyTemplate(), state->session.document());
    const Json& exceptions = jsonAt(state->session.document(), "exceptions");
    // Read once: the buttons keep this state until the card is built again.
    const bool busy = state->busy();

    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("sectionCard"));
    card->setProperty("completionCheck", true);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    auto* heading = new QLabel(QStringLiteral("Abschlusskontrolle"), card);
    heading->setObjectName(QStringLiteral("sectionCardTitle"));
    layout->addWidget(heading);
    std::size_t explained = 0;
    // Explained issues are a subset, so the subtraction below cannot wrap. Five issues with two
    // explained count as 3 open and 2 left open on purpose.
    for (const CompletionIssue& issue : issues) explained += issue.explained ? 1 : 0;
    auto* counts = new QLabel(
        QString::fromStdString(countText(issues.size() - explained, "offener Hinweis", "offene Hinweise") + " · " +
                               std::to_string(explained) + " bewusst offengelassen"),
        card);
    counts->setObjectName(QStringLiteral("completionCounts"));
    layout->addWidget(counts);

    for (const CompletionIssue& issue : issues) {
        auto* row = new IssueCard(card);
        row->setObjectName(QStringLiteral("completionIssue"));
        row->setProperty("issueId", qt(issue.id));
        row->setFrameShape(QFrame::StyledPanel);
        row->setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 6, 8, 6);
        auto* icon = new QLabel(row);
        icon->setPixmap(row->style()
                            ->standardIcon(issue.explained ? QStyle::SP_BrowserReload : QStyle::SP_MessageBoxQuestion)
                            .pixmap(22, 22));
        line->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout();
        auto* title = new QLabel(qt(issue.label), row);
        title->setObjectName(QStringLiteral("issueLabel"));
        title->setWordWrap(true);
        texts->addWidget(title);
        if (issue.explained) {
            const Json& entry = jsonAt(exceptions, issue.id);
            auto* reason = new QLabel(qt(textAt(entry, "reason") + " · " + textAt(entry, "owner")), row);
            reason->setObjectName(QStringLiteral("issueReason"));
            reason->setWordWrap(true);
            texts->addWidget(reason);
        }
        line->addLayout(texts, 1);
        // An issue that cannot be waived gets a hint icon instead of a button; it is a plain
        // label, so a click there still taps the row.
        if (!issue.waivable) {
            auto* fix = new QLabel(row);
            fix->setObjectName(QStringLiteral("issueFixHint"));
            fix->setPixmap(appIconPixmap(AppIcon::Edit, 20));
            fix->setToolTip(QStringLiteral("Wert berichtigen oder die Angabe ausdrücklich offenlassen."));
            line->addWidget(fix);
        } else {
            auto* leave = new QPushButton(QStringLiteral("Bewusst offenlassen"), row);
            leave->setObjectName(QStringLiteral("issueLeaveOpen"));
            leave->setToolTip(QStringLiteral("Mit Grund und Zuständigkeit offenlassen"));
            leave->setFlat(true);
            // Inside a QDialog a push button is auto-default from the start, and Enter could press
            // it.
            leave->setAutoDefault(false);
            leave->setEnabled(!busy);
            // Captured by copy, since issues is a local list that ends with this call. With row as
            // context the connection goes when the row is destroyed, while the action given to run
            // keeps its own state and issue.
            QObject::connect(leave, &QPushButton::clicked, row, [run, state, issue] {
                run([state, issue](SurveyDone finish) { editLeaveOpenEntry(state, issue, finish); });
            });
            line->addWidget(leave);
        }
        // Calling an empty std::function would throw, so without a jump the tap does nothing.
        row->tapped = [jump, issue] {
            if (jump) jump(issue);
        };
        layout->addWidget(row);
    }

    auto* finishButton = new QPushButton(appIcon(AppIcon::Confirmed, Qt::white),
                                         QStringLiteral("Besichtigung abschließen"), card);
    finishButton->setObjectName(QStringLiteral("markSurveyReady"));
    finishButton->setProperty("primary", true);
    finishButton->setAutoDefault(false);
    finishButton->setEnabled(!busy);
    QObject::connect(finishButton, &QPushButton::clicked, card, [run, state] {
        run([state](SurveyDone finish) {
            // The screen is tested inside the callback, when the result is in, not at the click.
            // finish gets the error in either case, so the runner learns of success and failure
            // alike.
            markSurveyReady(state->session, [state, finish](std::exception_ptr error) {
                // A refusal or a failed save shows through the runner instead.
                if (!error && state->screen) {
                    showSnackBar(state->screen, QString::fromUtf8(kSurveyMarkedReady), kSurveySnackBarMs);
                }
                finish(error);
            });
        });
    });
    layout->addWidget(finishButton, 0, Qt::AlignLeft);
    auto* note = new QLabel(
        QStringLiteral("Der Abschluss dokumentiert den Rundgang und offene Punkte. Er ist keine technische Freigabe."),
        card);
    note->setObjectName(QStringLiteral("completionNote"));
    note->setWordWrap(true);
    layout->addWidget(note);
    return card;
}

// Opens the form prefilled from the entry already stored for this issue, so the same button also
// edits an earlier explanation.
void editLeaveOpenEntry(const std::shared_ptr<SurveyWalkthroughState>& state, const CompletionIssue& issue,
                        SurveyDone finish) {
    const Json& entry = jsonAt(jsonAt(state->session.document(), "exceptions"), issue.id);
    Json initial = Json::object({{"reason", textAt(entry, "reason")},
                                 {"owner", textAt(entry, "owner")},
                                 {"due", textAt(entry, "due")}});
    const auto texts = showSurveyFieldsDialog(state->screen, "Bewusst offenlassen",
                                              {{"reason", "Grund / fehlende Aufnahme"},
                                               {"owner", "Wer ergänzt die Angabe?"},
                                               {"due", "Bis wann / nächster Kontakt"}},
                                              initial);
    // Cancelling is no error: nothing is stored, but finish still has to be called.
    if (!texts || !state->screen) return finish(nullptr);
    // The keys must match the field list given to the dialog, as at() throws on a missing one.
    // finish is handed on here, not called.
    storeLeaveOpenEntry(state->session, issue.id,
                        Json::object({{"reason", texts->at("reason")},
                                      {"owner", texts->at("owner")},
                                      {"due", texts->at("due")}}),
                        std::move(finish));
}

}  // namespace vantero
