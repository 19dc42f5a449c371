/*
 * Edits one article as a JSON working copy that the input fields change through callbacks while
 * the user types. A change of category or of the electrical switch alters the working copy first
 * and then builds the whole content again from it, so the widgets hold no state that the rebuild
 * needs. Values lost by such a switch can be brought back from a copy taken before it. Saving
 * first finishes the number being typed, then looks for refusals already shown in the data sheet,
 * and validates the article last; a failure leads the focus to the field concerned where one can
 * be found.
 */
#include "catalog/ui/product_editor_dialog.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "catalog/catalog_article.hpp"
#include "catalog/datasheet_values.hpp"
#include "catalog/product_edit_rules.hpp"
#include "catalog/product_templates.hpp"
#include "catalog/ui/product_datasheet_editor.hpp"
#include "document/figure_text.hpp"
#include "document/trim_text.hpp"
#include "forms/cost_texts.hpp"
#include "forms/field_refusal.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/dialog_look.hpp"
#include "shell/feedback.hpp"
#include "shell/german_number_field.hpp"
#include "shell/labelled_combo.hpp"
#include "shell/page_place.hpp"

namespace vantero {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Holds pointers to string literals, which live as long as the program, so callbacks may keep
// them.
struct TextFieldSpec {
    const char* key;
    const char* label;
};

// The order here is the order on screen. The key names the entry in the article and the field's
// identity; the label is also what a refusal sentence is matched against, so both uses follow a
// change made here.
constexpr TextFieldSpec kTextFields[] = {
    {"name", "Produktname"}, {"manufacturer", "Hersteller"}, {"sku", "Artikelnummer"}, {"unit", "Einheit"},
    {"price", "Preis (€)"},  {"notes", "Interne Notizen"},
};

// The first text of each pair is stored in the article, the second is shown. "module" and
// "inverter" are also compared by name when the content is built, so changing them here alone
// would hide the electrical data.
const LabelledCombo::Entries kCategories = {
    {QStringLiteral("pv"), QStringLiteral("PV / Montage")},
    {QStringLiteral("module"), QStringLiteral("Modul")},
    {QStringLiteral("inverter"), QStringLiteral("Wechselrichter")},
    {QStringLiteral("battery"), QStringLiteral("Speicher")},
    {QStringLiteral("other"), QStringLiteral("Sonstiges")}};

// A source that is not a string leaves the middle line of the hint empty.
std::string capacityHintText(const Json& battery) {
    const Json& source = jsonAt(battery, "source");
    return formatKwhOrOpen(jsonAt(battery, "usableKwh"), "Nutzkapazität") + ".\n" +
           (source.is_string() ? source.get<std::string>() : std::string()) +
           "\nLade-/Entladeleistung und Wechselrichterkompatibilität anhand der konkreten Kombination prüfen.";
}

}  // namespace

// The deep copy keeps the caller's article untouched, which lets the caller use it afterwards as
// the state before the edit.
ProductEditorDialog::ProductEditorDialog(const std::optional<Json>& article, QWidget* parent)
    : ProductEditorDialog(article ? deepCopyJson(*article) : newCatalogArticleDraft(),
                          article ? QStringLiteral("Produkt prüfen und bearbeiten") : QStringLiteral("Produkt anlegen"),
                          parent) {}

// Takes the data over as they are, without a deep copy, since the wrapper was passed by value.
ProductEditorDialog::ProductEditorDialog(NewArticle article, QWidget* parent)
    : ProductEditorDialog(std::move(article.data), QStringLiteral("Produkt anlegen"), parent) {}

ProductEditorDialog::ProductEditorDialog(Json working, const QString& title, QWidget* parent)
    : QDialog(parent), working_(std::move(working)) {
    // Recorded now because typing adds the key; later the working copy could no longer tell
    // whether the article came with a manufacturer.
    makerAtOpen_ = working_.contains("manufacturer");
    // The state that the discard question compares with. It must be taken before the fields exist,
    // as their callbacks write to the working copy.
    atOpen_ = deepCopyJson(working_);
    setWindowTitle(title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    QWidget* scrolled = addScrollingContent(layout, 520);
    column_ = new QVBoxLayout(scrolled);
    column_->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    // The dialog's notices ("Rückgängig", refusals) stand beside its buttons, never over them.
    addDialogNoticeArea(buttons, this);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    save_ = new QPushButton(QStringLiteral("Speichern"), this);
    setAcceptingButton(save_);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The button goes through trySave and not straight to accept, so the dialog is accepted only
    // with an article that passed validation.
    connect(save_, &QPushButton::clicked, this, &ProductEditorDialog::trySave);
    // Its fields are rebuilt: the article tells whether anything changed.
    // The own copy takes what was typed along.
    setDiscardQuestion(*this, QString::fromUtf8(kDiscardProductInput),
                       [this] { return !ownCopyRequested_ && !jsonEquals(working_, atOpen_); });
    resize(560, 720);
    rebuild();
}

// Compares the characters, not the pointers, so a key from elsewhere in the program is found too.
// Knows only the fields of kTextFields; the storage capacity is not among them, and an unknown key
// gives nullptr.
GermanNumberField* ProductEditorDialog::field(const char* key) const {
    for (const auto& [name, input] : fields_) {
        if (std::string_view(name) == key) return input;
    }
    return nullptr;
}

// A null field is allowed: the sentence is then shown without moving the focus.
void ProductEditorDialog::refuseAt(GermanNumberField* field, const QString& sentence) {
    if (field) {
        // A field inside the data sheet is left to that editor, which does its own focusing; the
        // others are focused and scrolled into view here.
        if (datasheet_ && datasheet_->isAncestorOf(field)) {
            datasheet_->focusField(field);
        } else {
            field->lineEdit()->setFocus(Qt::OtherFocusReason);
            if (QScrollArea* area = enclosingScrollArea(field)) area->ensureWidgetVisible(field);
        }
    }
    showErrorSnackBar(this, FormatError(sentence.toStdString()));
}

void ProductEditorDialog::trySave() {
    // A number being typed counts as entered.
    GermanNumberField::finishFocusedEdit();
    // A value refused at its field is not in the article: saving would store
    // the one from before it.
    // What the planner confirmed before a refusal stays confirmed while the
    // refused value is corrected.
    const auto keepConfirmation = [this] {
        // Only a literal true counts as confirmed; a missing value or any other type leaves
        // nothing to keep.
        if (datasheet_ && jsonAt(jsonAt(working_, "electrical"), "reviewed") == Json(true)) {
            datasheet_->keepConfirmationThroughCorrections();
        }
    };
    if (datasheet_) {
        // A refusal already on show ends the attempt before validation, because the article itself
        // may look valid while the field shows something else.
        if (const auto refused = datasheet_->shownRefusal()) {
            keepConfirmation();
            refuseAt(refused->field, refused->sentence);
            return;
        }
    }
    try {
        // Validation reports by throwing, so accept is reached only when no rule was broken.
        validateCatalogArticle(working_);
        accept();
    } catch (const FormatError& error) {
        keepConfirmation();
        // The article's rules name its texts by their keys; the dialog by their labels.
        std::vector<FieldLabel> labels;
        for (const TextFieldSpec& entry : kTextFields) labels.push_back({entry.key, entry.label});
        // The data-sheet values by the labels of this article's kind; a key
        // both kinds know keeps the label its own kind shows.
        const bool module = textIs(jsonAt(working_, "category"), "module");
        const auto own = module ? std::vector{moduleDatasheetFields()}
                                : std::vector{inverterDatasheetFields(), trackerDatasheetFields(), backupDatasheetFields()};
        for (const auto fields : own) {
            for (const DatasheetField& entry : fields) labels.push_back({entry.key, entry.label});
        }
        const std::string sentence = labelledRefusal(error.what(), labels);
        // The field the sentence is about takes the focus, its tracker named.
        if (datasheet_) {
            // The data sheet is asked first, since its answer brings both the field and the
            // sentence to show; the texts above it are tried only when it does not claim the
            // sentence.
            if (const auto refused = datasheet_->refuseOnSaving(sentence)) {
                refuseAt(refused->field, refused->sentence);
                return;
            }
        }
        GermanNumberField* named = nullptr;
        for (const TextFieldSpec& entry : kTextFields) {
            // Searching backwards from position 0 tests for a prefix. A sentence that starts with
            // the refusal label of "Hersteller" and a colon picks the "manufacturer" field;
            // without a match named stays null and only the sentence is shown.
            if (sentence.rfind(refusalLabel(entry.label) + ":", 0) == 0) named = field(entry.key);
        }
        refuseAt(named, QString::fromStdString(sentence));
    } catch (const std::exception& error) {
        showErrorSnackBar(this, error);
    }
}

// Call it after the working copy was changed and the content rebuilt: the count compares before
// with the present state, and acted must be the new widget, not the one about to be deleted.
void ProductEditorDialog::sayDroppedValues(const Json& before, const QString& action, QWidget* acted) {
    const std::size_t values = droppedDatasheetValues(before, working_);
    // A switch that cost no data-sheet values gives no notice and so offers no undo.
    if (values == 0) return;
    const QString text = QStringLiteral("%1: %2 %3 entfernt.")
                             .arg(action, QString::fromStdString(figureText(Json(values), Figure::Count)),
                                  values == 1 ? QStringLiteral("Datenblattwert") : QStringLiteral("Datenblattwerte"));
    // The undo action can be triggered later, so it must not rely on the dialog still being there.
    const QPointer<ProductEditorDialog> self(this);
    // Whatever was typed since stays; the category and the data come back.
    const QString actedName = acted ? acted->objectName() : QString();
    // before is captured by value, as the caller's copy ends with its handler. The name is kept
    // instead of the widget, because any rebuild replaces the widget.
    showUndoSnackBar(this, text, QStringLiteral("Rückgängig"), [self, before, actedName] {
        if (!self) return;
        // Only these three entries go back; the rest of before is ignored. One that before did not
        // have is erased: if the switch added a "batterySpec", undoing removes it again.
        for (const char* key : {"category", "electrical", "batterySpec"}) {
            if (before.contains(key)) {
                self->working_[key] = before[key];
            } else {
                self->working_.erase(key);
            }
        }
        self->rebuild();
        // findChild with a null name accepts any child, so the name is tested as well before the
        // focus moves.
        if (auto* again = self->findChild<QWidget*>(actedName); again && !actedName.isEmpty())
            again->setFocus(Qt::OtherFocusReason);
    }, [self] { return !self.isNull(); });
}

void ProductEditorDialog::rebuild() {
    // The switch or choice that rebuilds keeps the focus in the content
    // made anew, at its place on screen, and Tab goes on from it in the
    // order shown; without this the focus would drop down the window's
    // chain to "Abbrechen".
    const KeepPagePlace place(column_->parentWidget());
    // A rebuild is often started by a widget inside the old content, whose handler is still
    // running. Deleting it at once would destroy that widget under its own call, so it is hidden,
    // which frees its room in the layout, and deleted later.
    if (content_) {
        releaseFocusFrom(content_);
        content_->hide();
        content_->deleteLater();
    }
    // The old widgets are still waiting for deletion, so pointers to them must go now. Some parts
    // are not made for every article, and null is how trySave and refuseAt see that there is no
    // data sheet.
    fields_.clear();
    capacity_ = nullptr;
    capacityHint_ = importHint_ = nullptr;
    electrical_ = nullptr;
    datasheet_ = nullptr;

    // Has no parent until it is added to the column at the end, which hands over ownership.
    content_ = new QWidget;
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (const std::optional<std::string> hint = deviceImportHint(working_)) {
        importHint_ = buildHintBox(qs(*hint), content_);
        column->addWidget(importHint_);
        column->addSpacing(14);
    }
    for (const TextFieldSpec& entry : kTextFields) {
        const std::string_view key = entry.key;
        GermanNumberField::Config config;
        config.label = QString::fromUtf8(entry.label);
        config.value = jsonAt(working_, entry.key);
        config.numberMode = key == "price";
        config.identity = QString::fromUtf8(entry.key);
        auto* input = new GermanNumberField(config, content_);
        if (key == "price") {
            // The price goes through its own rule instead of a plain assignment. An entry that
            // cannot be read is passed as no value at all, so the last valid price is not mistaken
            // for the one shown.
            input->onChanged = [this](const Json& value) { setArticlePriceEntry(working_, value); };
            input->onInvalid = [this] { setArticlePriceEntry(working_, std::nullopt); };
        } else {
            input->onChanged = [this, key, name = entry.key](const Json& text) {
                // Anything that is not a string counts as blank and is stored as an empty text.
                const bool blank = !text.is_string() || text.get_ref<const std::string&>().empty();
                // An article stored without a maker keeps none when the field is left empty.
                if (blank && key == "manufacturer" && !makerAtOpen_) {
                    // Erasing puts the article back as it came: with no "manufacturer" at opening,
                    // typing "A" and clearing it leaves no key, so this edit alone raises no
                    // discard question. With one at opening, an empty text is stored.
                    working_.erase(name);
                } else {
                    working_[name] = text.is_string() ? text : Json("");
                }
            };
        }
        fields_.emplace_back(entry.key, input);
        column->addWidget(input);
        column->addSpacing(14);
    }

    category_ = new LabelledCombo(QStringLiteral("Kostenkategorie"), content_);
    category_->comboBox()->setObjectName(QStringLiteral("productCategory"));
    category_->setEntries(kCategories);
    // Set before onChosen is assigned, so showing the stored category cannot run the switch below.
    category_->setCurrentValue(qs(valueText(jsonAt(working_, "category"))));
    // An article with certificate register data keeps its category.
    category_->setEnabled(!isPresent(working_, "registry"));
    category_->onChosen = [this](const QString& value) {
        // A full copy, because the switch changes the working copy in place and the undo needs the
        // state before it.
        const Json before = working_;
        // False means the switch was not made, so the content stays and nothing is announced.
        if (!switchArticleCategory(working_, value.toStdString())) return;
        // Replaces category_, so the lines after it already speak of the new combo box, which
        // shows the new category.
        rebuild();
        sayDroppedValues(before, QStringLiteral("„%1“ gewählt").arg(category_->comboBox()->currentText()),
                         category_->comboBox());
    };
    column->addWidget(category_);

    if (isPresent(working_, "batterySpec")) {
        // This reference serves only while the content is built; the callbacks go through working_
        // again.
        const Json& battery = working_["batterySpec"];
        column->addSpacing(14);
        GermanNumberField::Config config;
        config.label = QStringLiteral("Nutzbare Speicherkapazität (kWh)");
        config.value = jsonAt(battery, "usableKwh");
        config.identity = QStringLiteral("usableKwh");
        capacity_ = new GermanNumberField(config, content_);
        capacity_->onChanged = [this](const Json& value) { setUsableCapacity(working_, value); };
        // An unreadable capacity is set to null rather than left at the last valid number.
        capacity_->onInvalid = [this] { setUsableCapacity(working_, Json()); };
        column->addWidget(capacity_);
        capacityHint_ = buildHintBox(qs(capacityHintText(battery)), content_);
        column->addWidget(capacityHint_);
    }

    const Json& category = jsonAt(working_, "category");
    if (textIs(category, "module") || textIs(category, "inverter")) {
        column->addSpacing(18);
        electrical_ = new QCheckBox(QStringLiteral("Elektrische Daten für Verschaltung pflegen"), content_);
        electrical_->setObjectName(QStringLiteral("productElectricalData"));
        electrical_->setChecked(isPresent(working_, "electrical"));
        // clicked comes only from the user, unlike toggled, so setChecked above cannot start a
        // rebuild.
        connect(electrical_, &QCheckBox::clicked, this, [this](bool on) {
            const Json before = working_;
            setElectricalDataEnabled(working_, on);
            rebuild();
            // Switching on drops nothing, so only switching off is announced. electrical_ is the
            // new check box by now.
            if (!on) sayDroppedValues(before, QStringLiteral("Elektrische Daten ausgeschaltet"), electrical_);
        });
        column->addWidget(electrical_);
        if (isPresent(working_, "electrical")) {
            // Looked up afresh: a key added to the working copy moves its entries.
            std::optional<ProductDatasheetEditor::ReviewLock> lock;
            // With a reason the data sheet gets a lock whose action asks for an own copy. The flag
            // is set before the reject, so the discard question stays away and openProductEditor
            // can tell this from a cancel.
            if (const std::optional<std::string> reason = localReviewRefusal(working_)) {
                lock = ProductDatasheetEditor::ReviewLock{qs(*reason), [this] {
                                                              ownCopyRequested_ = true;
                                                              QDialog::reject();
                                                          }};
            }
            datasheet_ = new ProductDatasheetEditor([this]() -> Json& { return working_["electrical"]; }, content_,
                                                    std::move(lock));
            column->addWidget(datasheet_);
        }
    }
    // The parts stand at the top at the column's full width; a wrapped
    // hint gets the height its text needs at that width.
    column->addStretch(1);
    column_->addWidget(content_);
}

}  // namespace vantero
