#pragma once
// "Dachbelegung optimieren" / "Freiflächen · Modultische und Varianten":
// collects the search settings and costs, runs the layout variant search
// in a background job, shows one card per recommended variant and answers
// the one the user picks. Changes neither the project nor the planner.
#include <QDialog>
#include <QPointer>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "planner/layout_optimization_state.hpp"
#include "workspace/background_job.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vantero {

class WorkspaceController;

// searchTableLayoutVariants on the worker, cancelled between variants.
JobTask layoutVariantSearchTask();

class LayoutOptimizationDialog final : public QDialog {
    Q_OBJECT
public:
    // planner: the dialog's own copy. search: the worker's task (tests hand
    // in their own); empty means layoutVariantSearchTask().
    LayoutOptimizationDialog(WorkspaceController& controller, Json planner, QWidget* parent = nullptr,
                             JobTask search = {});
    ~LayoutOptimizationDialog() override;

    const LayoutOptimizationDialogState& state() const { return state_; }
    // The chosen variant once the dialog was answered.
    const std::optional<Json>& answer() const { return answer_; }

    // "Alternativen berechnen".
    void runLayoutOptimization();
    // "Berechnung abbrechen".
    void cancelLayoutOptimization();
    // Shows a search answer as if the search had given it.
    void showResult(Json result);

    void done(int code) override;

private:
    void buildInputs(QVBoxLayout* column, QWidget* content);
    QLineEdit* addTextField(QVBoxLayout* column, QWidget* content, const QString& name, const QString& caption,
                            const QString& hint, std::string LayoutOptimizationDialogState::*member);
    void guarded(const std::function<void()>& action);
    void inputChanged();
    void refresh();
    void rebuildChips();
    void rebuildResult();
    void finishSearch(Json answer, std::int64_t runRevision);
    void failSearch(std::exception_ptr error);
    void answerWith(std::size_t choice, bool asVariant);

    WorkspaceController& controller_;
    Json planner_;
    JobTask search_;
    LayoutOptimizationDialogState state_;
    std::optional<BackgroundJob> job_;
    std::optional<Json> answer_;
    bool closing_ = false;
    // The refusal of an unreadable number text while it is the shown error.
    std::string refusedInput_;

    QScrollArea* scroll_ = nullptr;
    std::vector<QWidget*> inputs_;
    QComboBox* inverter_ = nullptr;
    QCheckBox* areaSwitch_ = nullptr;
    QWidget* areaSwitchBox_ = nullptr;
    QWidget* areaBox_ = nullptr;
    QComboBox* area_ = nullptr;
    QComboBox* racking_ = nullptr;
    QWidget* rowChips_ = nullptr;
    QWidget* angleChips_ = nullptr;
    QCheckBox* economics_ = nullptr;
    QWidget* costBox_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QWidget* busyBox_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* testedLabel_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* resultBox_ = nullptr;
    QVBoxLayout* resultColumn_ = nullptr;
    QLineEdit* variantName_ = nullptr;
};

}  // namespace vantero
