#pragma once
// The cost parts of the input form: the card "Preisstatus der Anlage", and
// the two dialogs of applying a catalog draft: which costs to use, and the
// confirmed storage values of an all-in-one device.
#include <QDialog>
#include <optional>

#include "document/json.hpp"
#include "shell/form_cards.hpp"

class QCheckBox;
class QLabel;
class QPushButton;

namespace vantero {

class FormHost;
class GermanNumberField;

// The price confirmation switch "Anlagenpreise vollständig erfasst und
// geprüft": ticked stores the current cost fingerprint in
// economics.priceReview (refused while a price is missing), cleared stores
// "". Then the project is marked changed with recalculation.
void togglePriceConfirmation(FormHost& host, bool ticked);

class PriceStatusCard final : public FormCard {
    Q_OBJECT
public:
    explicit PriceStatusCard(FormHost& host, QWidget* parent = nullptr);
    void refresh();

    QLabel* statusLabel() const { return status_; }
    QCheckBox* includedBox() const { return included_; }
    QCheckBox* confirmedBox() const { return confirmed_; }
    HintBox* openHint() const { return openHint_; }
    QLabel* missingLabel() const { return missing_; }

private:
    void setIncluded(bool on);
    void setConfirmed(bool on);

    FormHost& host_;
    QLabel* status_ = nullptr;
    QWidget* includedRow_ = nullptr;
    QCheckBox* included_ = nullptr;
    QLabel* includedError_ = nullptr;
    QCheckBox* confirmed_ = nullptr;
    HintBox* openHint_ = nullptr;
    QLabel* missing_ = nullptr;
};

// "Welche Produktkosten verwenden?"
enum class DraftCostChoice { Keep, Apply };

class CatalogDraftCostDialog final : public QDialog {
    Q_OBJECT
public:
    // project: the open project with its catalogDraft.
    explicit CatalogDraftCostDialog(const Json& project, QWidget* parent = nullptr);
    // Set once a button was pressed; nothing for "Zurück" or a close.
    const std::optional<DraftCostChoice>& choice() const { return choice_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* keepButton() const { return keep_; }
    QPushButton* backButton() const { return back_; }

private:
    std::optional<DraftCostChoice> choice_;
    QPushButton* back_ = nullptr;
    QPushButton* keep_ = nullptr;
    QPushButton* apply_ = nullptr;
};

// Shows the dialog; nothing when the user goes back.
std::optional<DraftCostChoice> chooseCatalogDraftCosts(QWidget* context, const Json& project);

// "Integrierten Speicher übernehmen": the result is the project copy with
// the confirmed values.
class IntegratedStorageDialog final : public QDialog {
    Q_OBJECT
public:
    IntegratedStorageDialog(const Json& projectCopy, const Json& deviceItem, QWidget* parent = nullptr);
    const std::optional<Json>& result() const { return result_; }
    GermanNumberField* capacityField() const { return capacity_; }
    GermanNumberField* powerField() const { return power_; }
    QLabel* errorLabel() const { return error_; }
    QPushButton* acceptButton() const { return accept_; }

private:
    void tryAccept();

    Json project_;
    Json item_;
    Json values_;
    std::optional<Json> result_;
    GermanNumberField* capacity_ = nullptr;
    GermanNumberField* power_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* accept_ = nullptr;
};


}  // namespace vantero
