#pragma once
// "Produktvorführung": a full-screen walk-through of three fixed example
// plants in five conversation steps, with a sample report to save. Works
// only on its own examples; never touches the open project or the store.
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "document/json.hpp"
#include "workspace/main_thread_dispatcher.hpp"

class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace vantero {

class PresentationModeState;

class PresentationModeScreen final : public QWidget {
    Q_OBJECT
public:
    // close ends the page ("Vorführung beenden"); dispatcher null: the Qt one.
    PresentationModeScreen(const Json& referenceData, std::function<void()> close,
                           std::shared_ptr<MainThreadDispatcher> dispatcher = nullptr, QWidget* parent = nullptr);
    ~PresentationModeScreen() override;

    PresentationModeState& state() const { return *state_; }
    // "Musterbericht speichern".
    void exportSamplePlanPdf();

    // Parts the tests look at.
    const std::vector<QPushButton*>& stepChips() const { return chips_; }
    const std::vector<QRadioButton*>& exampleOptions() const { return options_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* sampleReportButton() const { return sample_; }
    QProgressBar* progressBar() const { return progress_; }
    QWidget* stepCard() const { return card_; }

private:
    void rebuild();
    QWidget* buildStepCard();

    std::function<void()> close_;
    std::unique_ptr<PresentationModeState> state_;
    std::vector<QPushButton*> chips_;
    std::vector<QRadioButton*> options_;
    QVBoxLayout* cardHolder_ = nullptr;
    QWidget* card_ = nullptr;
    QLabel* error_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* sample_ = nullptr;
};

}  // namespace vantero
