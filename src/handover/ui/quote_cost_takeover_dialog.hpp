#pragma once
// "Angebotskosten übernehmen": the quote's category sums on the chosen
// price basis, the costs outside the offer, the one-time costs before and
// after, and the confirmation. The preview (applyQuoteCosts on a copy) is
// rebuilt on every change, typing debounced; the main button waits for a
// fresh preview.
#include <QDialog>

#include <optional>
#include <string>

#include "document/json.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace vantero {

struct QuoteCostTakeover {
    Json project;
    // Nothing was missing: prices confirmed, the report follows.
    bool report = false;
};

class QuoteCostTakeoverDialog final : public QDialog {
    Q_OBJECT
public:
    QuoteCostTakeoverDialog(Json project, std::string projectId, Json envelope, QWidget* parent = nullptr);

    // After acceptance.
    const std::optional<QuoteCostTakeover>& takeover() const { return takeover_; }

    // The preview now (the debounce timer calls it after typing).
    void updatePreview();
    bool previewPending() const;
    const std::optional<Json>& preview() const { return preview_; }
    QString errorText() const { return errorText_; }

    QComboBox* priceBasisBox() const { return basis_; }
    QLineEdit* furtherCostsField() const { return further_; }
    QCheckBox* confirmBox() const { return confirm_; }
    QPushButton* mainButton() const { return main_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The right-hand amounts of the four categories.
    QLabel* categorySum(int index) const { return sums_[index]; }
    QLabel* previousCostsLabel() const { return previous_; }
    QLabel* newCostsLabel() const { return newCosts_; }
    QLabel* missingLabel() const { return missing_; }
    QLabel* errorLabel() const { return error_; }

private:
    void takeOver();
    void refresh();

    const Json project_;
    const std::string projectId_;
    const Json envelope_;
    std::optional<Json> preview_;
    std::vector<std::string> missingPrices_;
    QString errorText_;
    std::optional<QuoteCostTakeover> takeover_;

    QComboBox* basis_ = nullptr;
    QLabel* sums_[4] = {};
    QLineEdit* further_ = nullptr;
    QLabel* previous_ = nullptr;
    QLabel* newCosts_ = nullptr;
    QLabel* missing_ = nullptr;
    QCheckBox* confirm_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* main_ = nullptr;
    QTimer* debounce_ = nullptr;
};

// Opens the dialog modally; none when it was cancelled.
std::optional<QuoteCostTakeover> showQuoteCostTakeoverDialog(QWidget* parent, const Json& project,
                                                             const std::string& projectId, const Json& envelope);

}  // namespace vantero
