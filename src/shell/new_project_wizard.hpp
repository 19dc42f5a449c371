#pragma once
// "Neues Projekt": a dialog of two steps, the plant kind and the few values
// a first calculation needs. It closes with the new project document or
// with nothing; the project menu takes the document over.
#include <QDialog>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "workspace/new_project.hpp"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vantero {

class NewProjectWizard final : public QDialog {
    Q_OBJECT
public:
    explicit NewProjectWizard(const ProjectDocumentService& service, QWidget* parent = nullptr);

    const NewProjectWizardState& state() const { return state_; }
    // The document the dialog closed with, or nothing.
    const std::optional<Json>& result() const { return result_; }

    // A tap on a kind's card.
    void chooseKind(const std::string& key);
    QPushButton* kindCard(const std::string& key) const;
    QLineEdit* nameField() const { return name_; }
    QLineEdit* consumptionField() const { return consumption_; }
    QLineEdit* priceField() const { return price_; }
    QLineEdit* monthField() const { return month_; }
    QCheckBox* fullFeedInSwitch() const { return fullFeedIn_; }
    // Where the error stands: under its field, else below the content.
    QLabel* errorLabel() const;
    // The line under the field of an answer key ("annualKwh", …).
    QLabel* fieldErrorLabel(const std::string& answerKey) const;
    QPushButton* primaryButton() const { return primary_; }
    QPushButton* emptyProjectButton() const { return empty_; }
    QPushButton* backButton() const { return back_; }

private:
    QLineEdit* addField(QVBoxLayout* layout, QLabel* label, const QString& objectName, const std::string& answerKey,
                        QWidget* parent);
    std::vector<QLabel*> allErrorLabels() const;
    void settleError();
    void refresh();
    void next();
    void goBack();
    void startPlanning();
    void takeEmptyProject();

    const ProjectDocumentService& service_;
    NewProjectWizardState state_;
    std::optional<Json> result_;

    QLabel* title_ = nullptr;
    QLabel* stepText_ = nullptr;
    QStackedWidget* steps_ = nullptr;
    QLabel* kindLabel_ = nullptr;
    QWidget* feedInBox_ = nullptr;
    QCheckBox* fullFeedIn_ = nullptr;
    QLabel* consumptionLabel_ = nullptr;
    QLabel* priceLabel_ = nullptr;
    QLabel* detailsHint_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* consumption_ = nullptr;
    QLineEdit* price_ = nullptr;
    QLineEdit* month_ = nullptr;
    QLabel* error_ = nullptr;
    std::map<std::string, QLabel*> fieldErrors_;
    QPushButton* empty_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* primary_ = nullptr;
};

// Shows the wizard over context; the new document, or nothing when the
// dialog was left without one.
std::optional<Json> showNewProjectWizard(QWidget* context, const ProjectDocumentService& service);

}  // namespace vantero
