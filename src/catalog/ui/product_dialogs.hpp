#pragma once
// The read-only dialogs of the catalog screen ("Technische Daten und
// Quelle", "Produkte vergleichen") and the package dialogs ("Systempakete",
// "Eigenes Systempaket speichern").
#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "document/json.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace vantero {

class ProductDetailsDialog final : public QDialog {
    Q_OBJECT
public:
    // healthFile: assets/manufacturer_source_health.json, null when unreadable.
    ProductDetailsDialog(const Json& article, const Json& healthFile, QWidget* parent = nullptr);
    // Every text of the content column, top to bottom.
    QStringList lines() const;

private:
    QVBoxLayout* column_ = nullptr;
};

class ProductComparisonDialog final : public QDialog {
    Q_OBJECT
public:
    ProductComparisonDialog(const Json& articles, const std::string& priceBasis, QWidget* parent = nullptr);
    QTableWidget* table() const { return table_; }

private:
    QTableWidget* table_ = nullptr;
};

// "Systempakete": own packages first, then the ready-made ones. Accepted
// with the resolved positions of the package chosen.
class SystemPackagesDialog final : public QDialog {
    Q_OBJECT
public:
    struct Source {
        std::function<Json()> ownPackages;          // read anew on every rebuild
        Json readyMade;                             // the asset's list
        Json catalog;                               // {products, priceBasis, …}
        std::function<bool(const std::string&)> deletePackage;  // true when deleted
    };
    SystemPackagesDialog(Source source, QWidget* parent = nullptr);
    const Json& chosen() const { return chosen_; }
    // The card of the package id, null when not listed.
    QWidget* card(const std::string& id) const;
    QPushButton* addButton(const std::string& id) const;
    QPushButton* deleteButton(const std::string& id) const;
    QString subtitle(const std::string& id) const;

private:
    void rebuild();
    QWidget* buildCard(const Json& package, QWidget* parent);

    Source source_;
    Json chosen_;
    QWidget* list_ = nullptr;
};

// "Eigenes Systempaket speichern": accepted with the entered name.
class PackageNameDialog final : public QDialog {
    Q_OBJECT
public:
    explicit PackageNameDialog(QWidget* parent = nullptr);
    QLineEdit* nameField() const { return name_; }
    QString name() const;
    // The check of the name before the dialog closes: throws the sentence
    // that keeps it open with the name as typed.
    void setCheck(std::function<void(const std::string& name)> check) { check_ = std::move(check); }
    QLabel* refusalLabel() const { return refusal_; }

private:
    void tryAccept();

    std::function<void(const std::string&)> check_;
    QLineEdit* name_ = nullptr;
    QLabel* refusal_ = nullptr;
};

}  // namespace vantero
