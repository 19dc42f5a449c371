#pragma once
// Controls built from the field definitions, each bound to its dotted path:
// a switch, a drop-down or a German number field. refresh() brings them up
// to date in place; a write is checked against the section's validation
// first and a refusal stays at the field instead of being stored.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "forms/form_field_definitions.hpp"
#include "shell/form_cards.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace vantero {

class FieldMessageLine;
class FlowLayout;
class FormSectionGroup;
class SectionAnchor;
class FormHost;
class GermanNumberField;

class DefinitionField final : public QWidget {
    Q_OBJECT
public:
    DefinitionField(FormHost& host, FormFieldDefinition definition, QWidget* parent = nullptr);

    void refresh();
    const FormFieldDefinition& definition() const { return definition_; }
    QString path() const { return QString::fromStdString(definition_.path); }

    // The control in use; the others are null.
    GermanNumberField* numberField() const { return number_; }
    QComboBox* comboBox() const { return combo_; }
    QCheckBox* switchBox() const { return switch_; }
    // The sentence of the last refused write, empty when none.
    const std::string& refusal() const { return refusal_; }

private:
    // The sentence refusing value at the field's path, empty when it may be written.
    std::string refusalOf(const Json& value);
    // sentence with its range bounds in the unit the field shows.
    std::string refusalInFieldUnit(const std::string& sentence, const Json& value) const;
    void write(const Json& value);
    void refreshSwitch(const Json& stored);
    void refreshCombo(const Json& project, const Json& stored);
    void refreshNumber(const Json& project, const Json& stored);

    FormHost& host_;
    FormFieldDefinition definition_;
    GermanNumberField* number_ = nullptr;
    QComboBox* combo_ = nullptr;
    QCheckBox* switch_ = nullptr;
    FieldMessageLine* message_ = nullptr;
    std::vector<Json> comboValues_;
    std::string refusal_;
    Json lastStored_;
    bool refreshing_ = false;
};

// The control for a definition, bound to its path.
DefinitionField* buildDefinitionField(FormHost& host, const FormFieldDefinition& definition,
                                      QWidget* parent = nullptr);
// The control inside a section anchor named by its path, so that a jump
// target naming the path scrolls to it.
SectionAnchor* anchoredDefinitionField(FormHost& host, const FormFieldDefinition& definition,
                                       QWidget* parent = nullptr);

// Definition fields flowing left to right; the set of paths may change
// between refreshes, and fields that stay are kept (focus, caret, text).
class DefinitionFieldFlow final : public QWidget {
    Q_OBJECT
public:
    explicit DefinitionFieldFlow(FormHost& host, QWidget* parent = nullptr);
    // Rearranges only when the list of paths changed, then refreshes.
    void setDefinitions(const std::vector<FormFieldDefinition>& definitions);
    void refresh();
    DefinitionField* field(const std::string& path) const;
    int fieldCount() const { return static_cast<int>(order_.size()); }
    // Widgets placed after the fields in the same flow (a delete button).
    void setTrailingWidget(QWidget* widget);

private:
    FormHost& host_;
    FlowLayout* flow_ = nullptr;
    std::map<std::string, DefinitionField*> fields_;
    std::map<std::string, SectionAnchor*> anchors_;
    std::vector<std::string> order_;
    QPointer<QWidget> trailing_;
};

// A section card of the definitions under a prefix: main fields, the
// extras, then the group "Weitere Einstellungen · <title>".
class DefinitionSection final : public QWidget {
    Q_OBJECT
public:
    DefinitionSection(FormHost& host, const QString& prefix, const QString& title, QWidget* parent = nullptr);

    // Extras stand between the main fields and the advanced group.
    void addExtra(QWidget* extra);
    void refresh();

    FormCard* card() const { return card_; }
    DefinitionField* field(const std::string& path) const;
    FormSectionGroup* advancedGroup() const { return advanced_; }
    DefinitionFieldFlow* mainFields() const { return main_; }

private:
    FormHost& host_;
    std::string prefix_;
    FormCard* card_ = nullptr;
    DefinitionFieldFlow* main_ = nullptr;
    QVBoxLayout* extras_ = nullptr;
    DefinitionFieldFlow* advancedFields_ = nullptr;
    FormSectionGroup* advanced_ = nullptr;
};

}  // namespace vantero
