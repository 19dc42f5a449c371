#pragma once
// A drop-down with its caption above, refreshed in place: the entries are
// replaced only when they changed, the shown value is set without reporting
// a choice, and only a user's choice reaches onChosen.
#include <QString>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;

namespace vantero {

class LabelledCombo final : public QWidget {
    Q_OBJECT
public:
    // value, label
    using Entries = std::vector<std::pair<QString, QString>>;

    explicit LabelledCombo(const QString& caption, QWidget* parent = nullptr);

    void setEntries(const Entries& entries);
    // Shows the entry of value, or none when no entry has it.
    void setCurrentValue(const QString& value);
    QString currentValue() const;
    QComboBox* comboBox() const { return combo_; }
    const Entries& entries() const { return entries_; }

    std::function<void(const QString& value)> onChosen;

private:
    QLabel* caption_ = nullptr;
    QComboBox* combo_ = nullptr;
    Entries entries_;
};

}  // namespace vantero
