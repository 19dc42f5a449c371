/*
 * Builds the modal dialogs that put a catalog update or a price import before the user, and runs
 * them to answer the questions a catalog action asks. The confirming methods make their dialog on
 * the stack, run it through exec and compare the result with Accepted, so cancelling or closing
 * counts as a refusal. The dialogs display the JSON they are given and write no prices or articles
 * themselves. The remaining questions, messages and file choices are converted to Qt types and
 * passed to free functions with the screen as parent.
 */
#include "catalog/ui/catalog_dialogs.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

#include "catalog/supplier_price_list.hpp"
#include "document/figure_text.hpp"
#include "document/trim_text.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Plain text format keeps Qt from detecting rich text, so a "<" or "&" in the text appears as
// written.
QLabel* wrapped(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// "Abbrechen" and a filled confirm button at the bottom right.
QPushButton* addButtons(QDialog& dialog, QVBoxLayout* layout, const QString& confirm) {
    // Made without a parent: addLayout below hands it to the dialog's layout, which then owns it.
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), &dialog);
    auto* apply = new QPushButton(confirm, &dialog);
    setAcceptingButton(apply);
    apply->setProperty("filled", true);
    row->addWidget(cancel);
    row->addWidget(apply);
    layout->addLayout(row);
    // Both buttons end the dialog through QDialog's own slots, so the result alone carries the
    // answer and the work follows in the caller.
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(apply, &QPushButton::clicked, &dialog, &QDialog::accept);
    return apply;
}

// Title and subtitle share one item, parted by a line break; an empty subtitle adds no break, so
// the item stays one line high.
void addEntry(QListWidget* list, const std::string& title, const std::string& subtitle) {
    list->addItem(qt(subtitle.empty() ? title : title + "\n" + subtitle));
}

}  // namespace

CatalogUpdatePreviewDialog::CatalogUpdatePreviewDialog(const std::string& releasedAt, const Json& rows,
                                                       QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Geprüftes Katalogupdate"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* content = new QWidget(this);
    // The fixed size makes a long update scroll inside the list instead of stretching the dialog.
    content->setFixedSize(800, 450);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    // The sentence about the signature is fixed text and nothing is checked here, so the caller
    // must have verified the update before it builds this dialog.
    column->addWidget(wrapped(qt("Herausgebersignatur gültig · Stand " + germanDateOrTimeText(releasedAt)), content));
    column->addSpacing(12);
    column->addWidget(wrapped(QStringLiteral("Vor der Übernahme wird eine Sicherung erstellt. Eigene Preise und "
                                             "Notizen bleiben erhalten."),
                              content));
    column->addSpacing(12);
    rows_ = new QListWidget(content);
    rows_->setSpacing(3);
    // An update without rows can still be accepted, since the confirm button is not disabled here
    // as it is in the price preview.
    if (rows.empty()) {
        rows_->addItem(QStringLiteral("Keine inhaltlichen Änderungen."));
    } else {
        for (const Json& row : rows) {
            addEntry(rows_, valueText(jsonAt(row, "action")) + ": " + valueText(jsonAt(row, "name")),
                     valueText(jsonAt(row, "detail")));
        }
    }
    column->addWidget(rows_, 1);
    layout->addWidget(content);
    apply_ = addButtons(*this, layout, QStringLiteral("Update übernehmen"));
}

SupplierPriceOptionsDialog::SupplierPriceOptionsDialog(const std::string& catalogBasis,
                                                       std::function<void()> saveTemplate, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Lieferantenpreise importieren"));
    setModal(true);
    setMinimumWidth(580);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrapped(QStringLiteral("CSV mit ID;Preis oder Hersteller;Artikelnummer;Preis. Nur eindeutig "
                                             "zugeordnete Artikel werden aktualisiert. Bestehende Projektpreise "
                                             "bleiben erhalten."),
                              this));
    layout->addWidget(new QLabel(QStringLiteral("Preisbasis in der Datei"), this));
    basis_ = new QComboBox(this);
    // The second argument is the item's data, which choice() returns; the visible label can change
    // without touching the values "gross" and "net".
    basis_->addItem(QStringLiteral("Brutto"), QStringLiteral("gross"));
    basis_->addItem(QStringLiteral("Netto"), QStringLiteral("net"));
    // Refers to the items by position: 1 is Netto, and every basis other than "net" selects Brutto
    // at 0. Reordering the addItem calls must change this line too.
    basis_->setCurrentIndex(catalogBasis == "net" ? 1 : 0);
    layout->addWidget(basis_);
    decimalComma_ = new QCheckBox(QStringLiteral("Dezimalkomma (1.234,56)"), this);
    decimalComma_->setChecked(true);
    layout->addWidget(decimalComma_);
    layout->addWidget(wrapped(QStringLiteral("Ausgeschaltet: Dezimalpunkt (1234.56)"), this));
    template_ = new QPushButton(QStringLiteral("Leere CSV-Vorlage speichern"), this);
    template_->setFlat(true);
    layout->addWidget(template_, 0, Qt::AlignLeft);
    // The callback moves into the lambda, which lives as long as the connection. An exception must
    // not leave a slot and run through Qt's event loop, so it is caught here and shown in the
    // snack bar while the dialog stays open. An empty callback makes the click do nothing.
    connect(template_, &QPushButton::clicked, this, [this, saveTemplate = std::move(saveTemplate)] {
        try {
            if (saveTemplate) saveTemplate();
        } catch (const std::exception& error) {
            showErrorSnackBar(this, error);
        }
    });
    choose_ = addButtons(*this, layout, QStringLiteral("CSV auswählen"));
}

// Reads the widgets at the moment of the call, so it needs the dialog to be alive and gives the
// defaults if the user changed nothing.
SupplierPriceChoice SupplierPriceOptionsDialog::choice() const {
    return SupplierPriceChoice{basis_->currentData().toString().toStdString(), decimalComma_->isChecked()};
}

PriceUpdatePreviewDialog::PriceUpdatePreviewDialog(const Json& preview, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Preisänderungen prüfen"));
    setModal(true);
    resize(700, 440);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrapped(qt(describePricePreview(preview)), this));
    layout->addWidget(wrapped(QStringLiteral("Vor der Übernahme wird eine Sicherung erstellt. Unbekannte Artikel "
                                             "werden ausgelassen. Die Datei muss die gewünschten Katalogpreise "
                                             "enthalten; es wird kein Verkaufsaufschlag ergänzt."),
                              this));
    entries_ = new QListWidget(this);
    entries_->setSpacing(3);
    for (const Json& update : jsonAt(preview, "updates")) {
        addEntry(entries_, valueText(jsonAt(update, "name")), describePriceChange(update));
    }
    // Unmatched entries follow the updates in the same list, so the user sees what is left out
    // before confirming.
    for (const Json& text : jsonAt(preview, "unmatched")) {
        entries_->addItem(qt("Nicht übernommen: " + valueText(text)));
    }
    layout->addWidget(entries_, 1);
    apply_ = addButtons(*this, layout, QStringLiteral("Preise übernehmen"));
    // Without updates there is nothing to write: a preview with 0 updates and 3 unmatched entries
    // can be read, but its confirm button stays disabled.
    apply_->setEnabled(!jsonAt(preview, "updates").empty());
}

// A set runDialog replaces the modal loop and its return value is taken as the dialog code, so it
// must return QDialog::Accepted to agree. Otherwise the call blocks until the dialog is closed.
int ScreenCatalogActionHost::exec(QDialog& dialog) { return runDialog ? runDialog(dialog) : dialog.exec(); }

std::optional<std::string> ScreenCatalogActionHost::pickTextFile(const std::string& typeLabel,
                                                                 const std::vector<std::string>& extensions,
                                                                 std::uintmax_t limitBytes) {
    QStringList list;
    for (const auto& e : extensions) list << qt(e);
    // The vantero:: prefix is needed here and in the methods below: inside the class the plain
    // name finds the member and hides the free function. The limit becomes a signed 64-bit number,
    // which holds a value such as kPriceListMaxBytes with ease.
    return vantero::pickTextFile(screen_, list, static_cast<qint64>(limitBytes), qt(typeLabel));
}

bool ScreenCatalogActionHost::confirmAction(const std::string& message) {
    // screen_ turns null once the widget is destroyed; a question that can no longer be shown then
    // counts as declined.
    return screen_ && vantero::confirmAction(screen_, qt(message));
}

bool ScreenCatalogActionHost::confirmLoss(const std::string& message) {
    return screen_ && vantero::confirmLoss(screen_, qt(message));
}

bool ScreenCatalogActionHost::confirmCatalogUpdate(const std::string& releasedAt, const Json& rows) {
    CatalogUpdatePreviewDialog dialog(releasedAt, rows, screen_);
    return exec(dialog) == QDialog::Accepted;
}

// Returns nothing when the user cancels, which differs from a choice left at its defaults. The
// template callback captures this host and is kept by the dialog, which ends with this call; the
// choice is copied out before that.
std::optional<SupplierPriceChoice> ScreenCatalogActionHost::askSupplierPriceOptions(const std::string& catalogBasis) {
    SupplierPriceOptionsDialog dialog(catalogBasis, [this] { savePriceTemplate(*this); }, screen_);
    if (exec(dialog) != QDialog::Accepted) return std::nullopt;
    return dialog.choice();
}

bool ScreenCatalogActionHost::confirmPriceUpdates(const Json& preview) {
    PriceUpdatePreviewDialog dialog(preview, screen_);
    return exec(dialog) == QDialog::Accepted;
}

void ScreenCatalogActionHost::showSnackBar(const std::string& text) { vantero::showSnackBar(screen_, qt(text)); }

bool ScreenCatalogActionHost::saveJsonWithDialog(const std::string& suggestedName, const Json& value) {
    return vantero::saveJsonWithDialog(screen_, qt(suggestedName), value);
}

bool ScreenCatalogActionHost::saveBytesWithDialog(const std::string& suggestedName, const std::string& bytes,
                                                  const std::string& mimeType) {
    return vantero::saveBytesWithDialog(screen_, qt(suggestedName), bytes, qt(mimeType));
}

}  // namespace vantero
