/*
 * Shows a caption over a combo box and keeps entries_ in step with the box's items, so that an
 * index in one is valid in the other. New entries and values are set with the box's signals
 * blocked; a choice made by the user goes to onChosen with the entry's value, not its label.
 */
#include "shell/labelled_combo.hpp"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vantero {

LabelledCombo::LabelledCombo(const QString& caption, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    caption_ = new QLabel(caption, this);
    combo_ = new QComboBox(this);
    // Read by its caption; the page's place also finds a rebuilt one by it.
    combo_->setAccessibleName(caption);
    // Long article names are cut with an ellipsis instead of widening the page.
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_->setMinimumContentsLength(12);
    combo_->view()->setTextElideMode(Qt::ElideRight);
    layout->addWidget(caption_);
    layout->addWidget(combo_);
    // Qt sends activated for a choice by the user, even of the entry already shown, and not for
    // setCurrentIndex.
    connect(combo_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(entries_.size()) && onChosen) onChosen(entries_[index].first);
    });
}

void LabelledCombo::setEntries(const Entries& entries) {
    if (entries == entries_) return;
    // Read before entries_ is replaced, since currentValue looks the index up in the old list.
    const QString shown = currentValue();
    const QSignalBlocker block(combo_);
    combo_->clear();
    entries_ = entries;
    for (const auto& [value, label] : entries_) combo_->addItem(label, value);
    // Qt selects the first item added to an empty box; this puts the earlier value back, or shows
    // none when it is gone.
    setCurrentValue(shown);
}

void LabelledCombo::setCurrentValue(const QString& value) {
    int index = -1;
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
        if (entries_[i].first == value) {
            index = i;
            break;
        }
    }
    if (combo_->currentIndex() == index) return;
    const QSignalBlocker block(combo_);
    combo_->setCurrentIndex(index);
}

QString LabelledCombo::currentValue() const {
    const int index = combo_->currentIndex();
    return index >= 0 && index < static_cast<int>(entries_.size()) ? entries_[index].first : QString();
}

}  // namespace vantero
