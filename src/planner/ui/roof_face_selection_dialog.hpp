#pragma once
// "Dachflächen auswählen": one check box per roof face of a 3D building,
// dormers kept with their main roofs, at most 20 roofs in the planner.
#include <QDialog>
#include <QPointer>

#include <optional>
#include <set>
#include <vector>

#include "planner/building_roof_adoption.hpp"
#include "planner/roof_face_selection.hpp"

class QCheckBox;
class QLabel;
class QPushButton;

namespace vantero {

class RoofFaceSelectionDialog final : public QDialog {
    Q_OBJECT
public:
    RoofFaceSelectionDialog(const Json& faces, const std::set<std::size_t>& preselected, std::int64_t roofsInPlanner,
                            QWidget* parent = nullptr);

    // The ticked indices, ascending, once "Auswahl übernehmen" closed it.
    const std::optional<std::vector<std::int64_t>>& answer() const { return answer_; }

    QCheckBox* faceBox(std::size_t index) const { return boxes_.at(index); }
    QLabel* countLabel() const { return count_; }
    QPushButton* adoptButton() const { return adopt_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void setTicked(std::size_t index, bool ticked);
    void refresh();

    RoofFaceSelection selection_;
    std::optional<std::vector<std::int64_t>> answer_;
    std::vector<QCheckBox*> boxes_;
    QLabel* count_ = nullptr;
    QPushButton* adopt_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// The dialog over a parent widget, modal.
class DialogRoofFaceChooser final : public RoofFaceChooser {
public:
    explicit DialogRoofFaceChooser(QPointer<QWidget> parent) : parent_(std::move(parent)) {}
    std::optional<std::vector<std::int64_t>> chooseRoofFaces(const Json& faces, const std::set<std::size_t>& preselected,
                                                             std::int64_t roofsInPlanner) override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace vantero
