#pragma once
// Small keyed building blocks of the planner's cards: each call hands back
// the widget of its key from the last refresh (updated) or a new one.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "document/json.hpp"
#include "shell/german_number_field.hpp"

class QCheckBox;
class QLabel;
class QPushButton;

namespace vantero {

class HintBox;
class KeyedColumn;
class LabelledCombo;

struct RowButton {
    QString text;
    bool enabled = true;
    std::function<void()> action;
    bool flat = false;
};

HintBox* keyedHint(KeyedColumn& column, const QString& key, const QString& text);
QLabel* keyedText(KeyedColumn& column, const QString& key, const QString& text, bool small = false);
// A wrapping row of buttons; the row is built again when its texts change.
QWidget* keyedButtonRow(KeyedColumn& column, const QString& key, const std::vector<RowButton>& buttons,
                        int spacing = 8);
QPushButton* keyedButton(KeyedColumn& column, const QString& key, const QString& text, bool enabled,
                         const std::function<void()>& action, bool flat = false);
// A part shown while open holds (made once by create): once it goes, its
// room stays (the part hidden) for as long as the column asks for its key
// again, so nothing below it moves; one not shown when first asked for
// takes no room. Null while it takes none.
QWidget* keyedKeptRoom(KeyedColumn& column, const QString& key, bool open, const std::function<QWidget*()>& create,
                       Qt::Alignment alignment = {});
// A confirming button shown while open holds: once done under the hand its
// room stays (the button hidden) for as long as the column shows it again,
// so nothing below it moves; one already done when first asked for takes
// no room. Null while it takes none.
QPushButton* keyedConfirmation(KeyedColumn& column, const QString& key, const QString& text, bool open,
                               const std::function<void()>& action);
// What keyedNumber configures its field with.
GermanNumberField::Config keyedNumberConfig(const QString& key, const QString& label, const Json& value,
                                            const QString& errorText = {});
// A number field: a value, none for an emptied field; onInvalid for text
// that is no number (none when not given: the same as emptied).
GermanNumberField* keyedNumber(KeyedColumn& column, const QString& key, const QString& label, const Json& value,
                               const std::function<void(std::optional<double>)>& onChanged,
                               const QString& errorText = {}, const std::function<void()>& onInvalid = {});
GermanNumberField* keyedTextField(KeyedColumn& column, const QString& key, const QString& label,
                                  const std::string& value, const std::function<void(const std::string&)>& onChanged,
                                  bool reportOnFinish = false);
// A date field: shows the stored JJJJ-MM-TT as TT.MM.JJJJ, reads either
// form and reports the stored form ("" when emptied); refuses at the field
// a text that names no day.
GermanNumberField* keyedDateField(KeyedColumn& column, const QString& key, const QString& label,
                                  const std::string& value, const std::function<void(const std::string&)>& onChanged);
LabelledCombo* keyedCombo(KeyedColumn& column, const QString& key, const QString& caption,
                          const std::vector<std::pair<QString, QString>>& entries, const QString& value,
                          const std::function<void(const QString&)>& onChosen, bool enabled = true);
// A check box (or switch) with an optional small line under it.
QCheckBox* keyedCheck(KeyedColumn& column, const QString& key, const QString& text, bool checked, bool enabled,
                      const std::function<void(bool)>& onToggled, const QString& line = {});
// A fixed gap.
void keyedGap(KeyedColumn& column, const QString& key, int height);

}  // namespace vantero
