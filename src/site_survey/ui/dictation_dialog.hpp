#pragma once
// The dialog "Diktat als Text übernehmen" over the dictation state.
#include <QDialog>
#include <memory>
#include <optional>
#include <string>

#include "site_survey/dictation.hpp"

class QLabel;
class QPushButton;

namespace vantero {

class DictationDialog final : public QDialog {
    Q_OBJECT
public:
    DictationDialog(std::shared_ptr<SpeechRecognizer> recognizer, QWidget* parent = nullptr);
    ~DictationDialog() override;
    // The recognised text once "Text übernehmen" closed the dialog.
    const std::optional<std::string>& result() const { return result_; }
    QLabel* textLine() const { return text_; }
    QLabel* errorLine() const { return error_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* acceptButton() const { return accept_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    void done(int code) override;

private:
    void refresh();

    std::shared_ptr<DictationState> state_;
    std::optional<std::string> result_;
    QLabel* text_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* accept_ = nullptr;
};

// Modal; the recognition stops once it closed, in either way.
std::optional<std::string> showDictationDialog(QWidget* parent, std::shared_ptr<SpeechRecognizer> recognizer);

}  // namespace vantero
