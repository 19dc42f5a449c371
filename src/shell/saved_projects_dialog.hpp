#pragma once
// "Gespeicherte Projekte": the stored projects of the active company's
// store, searched 180 ms after the last keystroke, 100 rows a page, each
// with its delete button. Closes with the chosen project's id or nothing.
#include <QDialog>
#include <memory>
#include <optional>
#include <string>

#include "document/json.hpp"
#include "workspace/saved_projects_list.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace vantero {

class WorkspaceController;

class SavedProjectsDialog final : public QDialog {
    Q_OBJECT
public:
    explicit SavedProjectsDialog(WorkspaceController& controller, QWidget* parent = nullptr);
    ~SavedProjectsDialog() override;

    const std::optional<std::string>& chosenProjectId() const { return chosen_; }
    const SavedProjectsList& list() const { return *list_; }

    // The delete button of a row: asks, deletes, loads the first page anew.
    void confirmDeleteSavedProject(const Json& row);

    QLineEdit* searchField() const { return search_; }
    QScrollArea* listArea() const { return scroll_; }
    QLabel* emptyText() const { return empty_; }
    // The row widgets in order, and "Weitere Projekte laden" (null when hidden).
    QList<QWidget*> rowWidgets() const;
    QPushButton* moreButton() const { return more_; }

private:
    void rebuildRows();
    void choose(const std::string& id);

    WorkspaceController& controller_;
    std::unique_ptr<SavedProjectsList> list_;
    std::optional<std::string> chosen_;
    QLineEdit* search_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QLabel* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QPushButton* more_ = nullptr;
};

// Shows the dialog over context; the chosen id, or nothing.
std::optional<std::string> showSavedProjectsDialog(QWidget* context, WorkspaceController& controller);

}  // namespace vantero
