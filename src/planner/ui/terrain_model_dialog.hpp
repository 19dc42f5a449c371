#pragma once
// "Gelände und Tischhöhen": the terrain model of a ground site as a height
// grid from CSV or an even slope, with its check, the summary of the
// checked record and the review tick.
#include <QDialog>
#include <QPointer>

#include <array>
#include <optional>

#include "document/json.hpp"
#include "geodata/terrain_dialog_state.hpp"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace vantero {

class GermanNumberField;
class PlannerScreenState;

class TerrainModelDialog final : public QDialog {
    Q_OBJECT
public:
    // The fields in their order on the dialog.
    enum Field {
        kOriginLat, kOriginLng, kSource, kSourceDate, kDatum, kAccuracy, kHorizontalAccuracy,
        kElevation, kSlope, kAspect, kFieldCount
    };

    explicit TerrainModelDialog(const Json& plannerCopy, QWidget* parent = nullptr);

    TerrainModelDialogState& dialogState() { return state_; }
    const std::optional<Json>& record() const { return record_; }
    GermanNumberField* field(Field f) const { return fields_[static_cast<std::size_t>(f)]; }
    QRadioButton* gridChoice() const { return gridChoice_; }
    QRadioButton* planeChoice() const { return planeChoice_; }
    QPlainTextEdit* csvEdit() const { return csv_; }
    QPushButton* importButton() const { return import_; }
    QPushButton* checkButton() const { return check_; }
    QPushButton* applyButton() const { return apply_; }
    QCheckBox* reviewBox() const { return review_; }
    QLabel* summaryLabel() const { return summary_; }
    QLabel* errorLabel() const { return error_; }

    // "Geländedaten prüfen", "Gelände übernehmen", "Höhenraster importieren".
    // The date field refuses its text (its sentence is shown there).
    bool dateRefused() const;
    void checkTerrain();
    void applyTerrain();
    void importCsv();

private:
    void edited();
    void refresh();

    TerrainModelDialogState state_;
    std::optional<Json> record_;
    std::array<GermanNumberField*, kFieldCount> fields_{};
    QRadioButton* gridChoice_ = nullptr;
    QRadioButton* planeChoice_ = nullptr;
    QWidget* gridPanel_ = nullptr;
    QWidget* planePanel_ = nullptr;
    QPlainTextEdit* csv_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* check_ = nullptr;
    QPushButton* apply_ = nullptr;
    QCheckBox* review_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* error_ = nullptr;
};

// "Gelände erfassen / bearbeiten": the dialog on a copy of the working copy;
// a returned record is taken over while the project is unchanged.
void openTerrainDialog(PlannerScreenState& state, QWidget* parent);

}  // namespace vantero
