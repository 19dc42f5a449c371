/*
 * Shows the stored projects as a column of clickable rows under a search field and ends with one
 * chosen id or none. The data sits in a SavedProjectsList; typing, loading more and deleting
 * change that list, and rebuildRows then draws the whole column again from it. A click on a row
 * stores the id and accepts the dialog, which showSavedProjectsDialog waits for and reads out.
 * User actions that reach the store run through runWorkspaceAction.
 */
#include "shell/saved_projects_dialog.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "document/trim_text.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/feedback.hpp"
#include "shell/icons.hpp"
#include "shell/keyed_rows.hpp"
#include "shell/workspace_action.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

SavedProjectsDialog::SavedProjectsDialog(WorkspaceController& controller, QWidget* parent)
    : QDialog(parent), controller_(controller) {
    setObjectName(QStringLiteral("savedProjectsDialog"));
    setWindowTitle(QStringLiteral("Gespeicherte Projekte"));
    setModal(true);
    resize(640, 600);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Gespeicherte Projekte"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    layout->addWidget(title);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("projectSearch"));
    search_->setPlaceholderText(QStringLiteral("Kunde, Projektnummer oder Adresse suchen"));
    search_->addAction(appIcon(AppIcon::Search), QLineEdit::LeadingPosition);
    layout->addWidget(search_);

    // Two pages: the empty text and the scrolled rows. rebuildRows picks one of them after each
    // change of the list.
    content_ = new QStackedWidget(this);
    empty_ = new QLabel(QStringLiteral("Keine passenden Projekte."), content_);
    empty_->setObjectName(QStringLiteral("noProjects"));
    empty_->setAlignment(Qt::AlignCenter);
    content_->addWidget(empty_);
    scroll_ = new QScrollArea(content_);
    scroll_->setObjectName(QStringLiteral("projectList"));
    scroll_->setWidgetResizable(true);
    rows_ = new QWidget(scroll_);
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    scroll_->setWidget(rows_);
    content_->addWidget(scroll_);
    layout->addWidget(content_, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Schließen"), this);
    setWithoutAcceptingButton(*this);  // a project opens by its own row
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // The first page; a store that is not open fails here, before the
    // dialog is shown.
    list_ = std::make_unique<SavedProjectsList>(controller_);
    // Set only after the list is built, so the first rows need the rebuildRows call at the end of
    // the constructor. A new search result starts at its top, because the old scroll position
    // belonged to other rows.
    list_->searchApplied = [this]() {
        rebuildRows();
        scroll_->verticalScrollBar()->setValue(0);
    };
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        runWorkspaceAction(this, [&]() { list_->onProjectSearchChanged(text.toStdString()); });
    });
    rebuildRows();
}

SavedProjectsDialog::~SavedProjectsDialog() = default;

// The layout also holds the button for more projects and a stretch, whose widget() is null, so
// items are picked by object name. With 100 rows and a further page the layout counts 102 items
// and this returns 100.
QList<QWidget*> SavedProjectsDialog::rowWidgets() const {
    QList<QWidget*> result;
    for (int i = 0; i < rowsLayout_->count(); ++i) {
        QWidget* w = rowsLayout_->itemAt(i)->widget();
        if (w && w->objectName() == QLatin1String("projectRow")) result.push_back(w);
    }
    return result;
}

void SavedProjectsDialog::rebuildRows() {
    // Rows hold no editor, so they are simply built anew.
    clearLayoutNow(rowsLayout_);
    // The button went with the cleared layout; without the reset moreButton() would hand out a
    // dangling pointer when no further page follows.
    more_ = nullptr;
    const Json& rows = list_->rows();
    // The casts give both branches of the conditional one common type, which QLabel* and
    // QScrollArea* do not have on their own.
    content_->setCurrentWidget(rows.empty() ? static_cast<QWidget*>(empty_) : static_cast<QWidget*>(scroll_));
    for (const Json& row : rows) {
        auto* button = new QPushButton(rows_);
        button->setObjectName(QStringLiteral("projectRow"));
        button->setFlat(true);
        button->setMinimumHeight(52);
        auto* line = new QHBoxLayout(button);
        auto* texts = new QVBoxLayout();
        auto* title = new QLabel(qs(projectRowTitle(row)), button);
        title->setObjectName(QStringLiteral("projectRowTitle"));
        title->setStyleSheet(QStringLiteral("font-weight: 600;"));
        // Both labels let the mouse through to the row button beneath, so a click on the text
        // chooses the project. The delete button keeps its own clicks and therefore does not
        // choose the row.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* subtitle = new QLabel(qs(projectRowSubtitle(row)), button);
        subtitle->setObjectName(QStringLiteral("projectRowSubtitle"));
        subtitle->setStyleSheet(QStringLiteral("color: #5f6b7a;"));
        subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        auto* remove = new QToolButton(button);
        remove->setObjectName(QStringLiteral("deleteProject"));
        remove->setIcon(appIcon(AppIcon::Remove));
        remove->setToolTip(QStringLiteral("Projekt löschen"));
        line->addWidget(remove);
        // The id, and the row for the delete button, are captured by value: row refers into the
        // list's data, which may be replaced while the buttons still exist.
        const std::string id = valueText(jsonAt(row, "id"));
        connect(button, &QPushButton::clicked, this, [this, id]() { choose(id); });
        connect(remove, &QToolButton::clicked, this, [this, row]() {
            runWorkspaceAction(this, [&]() { confirmDeleteSavedProject(row); });
        });
        rowsLayout_->addWidget(button);
    }
    if (list_->hasMore()) {
        more_ = new QPushButton(QStringLiteral("Weitere Projekte laden"), rows_);
        more_->setObjectName(QStringLiteral("moreProjects"));
        // rebuildRows leaves the scroll bar alone; only an applied search sends it back to the
        // top.
        connect(more_, &QPushButton::clicked, this, [this]() {
            runWorkspaceAction(this, [&]() {
                list_->loadProjectListPage(true);
                rebuildRows();
            });
        });
        rowsLayout_->addWidget(more_);
    }
    // Takes up the spare height, so a few rows stay at the top instead of spreading over the area.
    rowsLayout_->addStretch(1);
}

// The dialog can be destroyed while the question is open, so self is checked before any member is
// used, and again before a failure is reported. After a failed deletion the rows stay as drawn;
// only a successful one rebuilds them.
void SavedProjectsDialog::confirmDeleteSavedProject(const Json& row) {
    QPointer<SavedProjectsDialog> self(this);
    if (!confirmLoss(this, qs(deleteProjectQuestion(row)))) return;
    if (!self) return;
    try {
        list_->deleteProject(valueText(jsonAt(row, "id")));
    } catch (const std::exception& error) {
        if (self) showErrorSnackBar(this, error);
        return;
    }
    rebuildRows();
}

void SavedProjectsDialog::choose(const std::string& id) {
    // Stored before accept(), since the caller reads the id as soon as exec() returns.
    chosen_ = id;
    accept();
}

// Blocks until the dialog closes. Closing it in any way other than by a row gives nullopt; a null
// context gives a dialog without a parent.
std::optional<std::string> showSavedProjectsDialog(QWidget* context, WorkspaceController& controller) {
    SavedProjectsDialog dialog(controller, context ? context->window() : nullptr);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.chosenProjectId();
}

}  // namespace vantero
