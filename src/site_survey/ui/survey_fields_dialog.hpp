#pragma once
// The survey's modal dialog of labelled text fields, each with its limit.
#include <QDialog>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/json.hpp"

class QLabel;
class QPlainTextEdit;

namespace vantero {

using SurveyFieldLabels = std::vector<std::pair<std::string, std::string>>;  // key, label in order
using SurveyFieldTexts = std::map<std::string, std::string>;

class SurveyFieldsDialog final : public QDialog {
    Q_OBJECT
public:
    SurveyFieldsDialog(QWidget* parent, const std::string& title, const SurveyFieldLabels& labels,
                       const Json& initial, const std::map<std::string, std::size_t>& limits);
    // Trimmed texts of every key once "Übernehmen" closed the dialog.
    const SurveyFieldTexts& result() const { return result_; }
    QPlainTextEdit* field(const std::string& key) const;
    QLabel* fieldError(const std::string& key) const;

private:
    struct Field {
        std::string key;
        std::size_t limit = 0;
        QPlainTextEdit* edit = nullptr;
        QLabel* counter = nullptr;
        QLabel* error = nullptr;
    };
    void accept() override;
    void updateCounter(Field& field);

    std::vector<Field> fields_;
    SurveyFieldTexts result_;
};

// The texts by key, or nothing when cancelled (also by a click beside it).
std::optional<SurveyFieldTexts> showSurveyFieldsDialog(QWidget* screen, const std::string& title,
                                                       const SurveyFieldLabels& labels, const Json& initial,
                                                       const std::map<std::string, std::size_t>& limits = {});

}  // namespace vantero
