#pragma once
// The dialogs of the catalog tools: "Geprüftes Katalogupdate",
// "Lieferantenpreise importieren" and "Preisänderungen prüfen", and the
// screen side of the catalog actions.
#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "catalog/catalog_actions.hpp"
#include "document/json.hpp"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

namespace vantero {

// Accepted means "Update übernehmen".
class CatalogUpdatePreviewDialog final : public QDialog {
    Q_OBJECT
public:
    CatalogUpdatePreviewDialog(const std::string& releasedAt, const Json& rows, QWidget* parent = nullptr);
    QListWidget* rowList() const { return rows_; }
    QPushButton* applyButton() const { return apply_; }

private:
    QListWidget* rows_ = nullptr;
    QPushButton* apply_ = nullptr;
};

// Accepted means "CSV auswählen"; saveTemplate runs for "Leere CSV-Vorlage
// speichern" while the dialog stays open.
class SupplierPriceOptionsDialog final : public QDialog {
    Q_OBJECT
public:
    SupplierPriceOptionsDialog(const std::string& catalogBasis, std::function<void()> saveTemplate,
                               QWidget* parent = nullptr);
    SupplierPriceChoice choice() const;
    QComboBox* basisSelector() const { return basis_; }
    QCheckBox* decimalCommaSwitch() const { return decimalComma_; }
    QPushButton* templateButton() const { return template_; }
    QPushButton* chooseButton() const { return choose_; }

private:
    QComboBox* basis_ = nullptr;
    QCheckBox* decimalComma_ = nullptr;
    QPushButton* template_ = nullptr;
    QPushButton* choose_ = nullptr;
};

// Accepted means "Preise übernehmen"; enabled only with at least one update.
class PriceUpdatePreviewDialog final : public QDialog {
    Q_OBJECT
public:
    explicit PriceUpdatePreviewDialog(const Json& preview, QWidget* parent = nullptr);
    QListWidget* entries() const { return entries_; }
    QPushButton* applyButton() const { return apply_; }

private:
    QListWidget* entries_ = nullptr;
    QPushButton* apply_ = nullptr;
};

// The catalog actions on a screen: Qt dialogs, the system file dialogs and
// the snack bar of the screen's window. Holds the screen weakly.
class ScreenCatalogActionHost final : public CatalogActionHost {
public:
    explicit ScreenCatalogActionHost(QWidget* screen) : screen_(screen) {}
    bool screenShown() const override { return !screen_.isNull(); }
    std::optional<std::string> pickTextFile(const std::string& typeLabel, const std::vector<std::string>& extensions,
                                            std::uintmax_t limitBytes) override;
    bool confirmAction(const std::string& message) override;
    bool confirmLoss(const std::string& message) override;
    bool confirmCatalogUpdate(const std::string& releasedAt, const Json& rows) override;
    std::optional<SupplierPriceChoice> askSupplierPriceOptions(const std::string& catalogBasis) override;
    bool confirmPriceUpdates(const Json& preview) override;
    void showSnackBar(const std::string& text) override;
    bool saveJsonWithDialog(const std::string& suggestedName, const Json& value) override;
    bool saveBytesWithDialog(const std::string& suggestedName, const std::string& bytes,
                             const std::string& mimeType) override;
    bool busy() const override { return busy_; }
    void setBusy(bool busy) override { busy_ = busy; }

    // Tests answer the dialogs instead of a user: called with each dialog
    // before it would be shown; its result is the dialog's answer.
    std::function<int(QDialog&)> runDialog;

private:
    int exec(QDialog& dialog);

    QPointer<QWidget> screen_;
    bool busy_ = false;
};

}  // namespace vantero
