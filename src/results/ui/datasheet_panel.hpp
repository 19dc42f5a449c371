#pragma once
// The data sheet tile of the analysis page: pasted text and its reference
// (page state only), the stored suggestions with their confirmation, and
// the adoption of the confirmed temperature and feed-in values.
#include <QWidget>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class WorkspaceModel;

class DatasheetPanel final : public QWidget {
    Q_OBJECT
public:
    DatasheetPanel(WorkspaceModel& model, std::function<void(const QString&)> message, QWidget* parent = nullptr);
    void refresh();

    void suggestDatasheetValues();
    void setSuggestionConfirmed(int index, bool confirmed);
    void applyConfirmedDatasheetValues();

    QLineEdit* referenceInput() const { return reference_; }
    QPlainTextEdit* textInput() const { return text_; }
    QPushButton* suggestButton() const { return suggest_; }
    QPushButton* applyButton() const { return apply_; }
    const std::vector<QCheckBox*>& rowBoxes() const { return rows_; }

private:
    WorkspaceModel& model_;
    std::function<void(const QString&)> message_;
    QLineEdit* reference_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QPushButton* suggest_ = nullptr;
    QWidget* suggestions_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QLabel* none_ = nullptr;
    std::vector<QCheckBox*> rows_;
    std::vector<QLabel*> subtitles_;
    QPushButton* apply_ = nullptr;
};

}  // namespace vantero
