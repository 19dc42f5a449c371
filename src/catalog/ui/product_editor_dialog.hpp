#pragma once
// The dialog "Produkt anlegen" / "Produkt prüfen und bearbeiten": the article's
// texts, price, cost category, storage capacity and, for modules and
// inverters, the data-sheet editor, all on a deep copy of the article. It
// writes nothing: accepted means "Speichern" passed validateCatalogArticle,
// and working() is the article to store. Category and electrical switches
// rebuild the content; typing does not.
#include <QDialog>
#include <optional>

#include "document/json.hpp"

class QCheckBox;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class GermanNumberField;
class HintBox;
class LabelledCombo;
class ProductDatasheetEditor;

// Asked before Esc, "Abbrechen" or the window's close throws away what was
// entered (the dialogs' discard question).
inline constexpr const char* kDiscardProductInput =
    "Die Eingaben zu diesem Produkt wurden nicht gespeichert. Verwerfen?";

class ProductEditorDialog final : public QDialog {
    Q_OBJECT
public:
    explicit ProductEditorDialog(const std::optional<Json>& article, QWidget* parent = nullptr);
    // A new article that starts with these data, titled like an empty one.
    struct NewArticle {
        Json data;
    };
    explicit ProductEditorDialog(NewArticle article, QWidget* parent = nullptr);

    const Json& working() const { return working_; }
    // "Als eigenes Produkt anlegen" closed the dialog without saving: the
    // caller opens an own copy of working() instead.
    bool ownCopyRequested() const { return ownCopyRequested_; }

    // --- for tests
    // The field of "name", "manufacturer", "sku", "unit", "price" or "notes".
    GermanNumberField* field(const char* key) const;
    LabelledCombo* categoryChoice() const { return category_; }
    GermanNumberField* capacityField() const { return capacity_; }
    QWidget* capacityHint() const { return capacityHint_; }
    QWidget* importHint() const { return importHint_; }
    QCheckBox* electricalSwitch() const { return electrical_; }
    ProductDatasheetEditor* datasheetEditor() const { return datasheet_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    // "Speichern": validation, then accept or the error snack bar.
    void trySave();

private:
    ProductEditorDialog(Json working, const QString& title, QWidget* parent);
    void rebuild();
    // Data-sheet values a switch dropped are said with "Rückgängig", which
    // brings them back with the category; acted takes the focus again then.
    void sayDroppedValues(const Json& before, const QString& action, QWidget* acted);
    // Focuses field (when known), in view, and says sentence beside the buttons.
    void refuseAt(GermanNumberField* field, const QString& sentence);

    Json working_;
    Json atOpen_;
    QVBoxLayout* column_ = nullptr;
    QWidget* content_ = nullptr;
    std::vector<std::pair<const char*, GermanNumberField*>> fields_;
    LabelledCombo* category_ = nullptr;
    GermanNumberField* capacity_ = nullptr;
    QWidget* capacityHint_ = nullptr;
    QWidget* importHint_ = nullptr;
    QCheckBox* electrical_ = nullptr;
    ProductDatasheetEditor* datasheet_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool ownCopyRequested_ = false;
    bool makerAtOpen_ = false;
};

}  // namespace vantero
