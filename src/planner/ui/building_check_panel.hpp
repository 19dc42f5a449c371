#pragma once
// "Dachgrundlage und Gebäudeprüfung" below the planner of a rooftop
// project: the source of the roof outlines, the two checks and the
// confirmation for the present roof state. Shows nothing elsewhere.
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QPushButton;

namespace vantero {

class FormCard;
class KeyedColumn;
class WorkspaceController;

class BuildingCheckPanel final : public QWidget {
    Q_OBJECT
public:
    explicit BuildingCheckPanel(WorkspaceController& controller, QWidget* parent = nullptr);
    ~BuildingCheckPanel() override;
    void refresh();

    FormCard* card() const { return card_; }
    QWidget* field(const QString& key) const;
    QPushButton* confirmButton() const { return confirm_; }
    const std::optional<std::string>& error() const { return error_; }
    // "Prüfung für diesen Dachstand bestätigen".
    void confirm();

private:
    WorkspaceController& controller_;
    FormCard* card_ = nullptr;
    std::unique_ptr<KeyedColumn> body_;
    QPushButton* confirm_ = nullptr;
    std::optional<std::string> error_;
};

}  // namespace vantero
