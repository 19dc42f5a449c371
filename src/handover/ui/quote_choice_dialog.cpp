/*
 * Lists one text entry per quote summary and lets a click or an activation choose one. The list
 * row doubles as the index into summaries_, so the entries must stay in the order of the
 * summaries. A valid choice is stored and accepts the dialog; the function at the end runs it
 * modally and returns that choice.
 */
#include "handover/ui/quote_choice_dialog.hpp"

#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

#include "handover/quote_costs.hpp"
#include "shell/dialog_keys.hpp"

namespace vantero {

QuoteChoiceDialog::QuoteChoiceDialog(Json summaries, QWidget* parent)
    : QDialog(parent), summaries_(std::move(summaries)) {
    setWindowTitle(QStringLiteral("Angebot für diese Planung"));
    setModal(true);
    setWithoutAcceptingButton(*this);  // Enter in the list chooses the entry
    auto* column = new QVBoxLayout(this);
    options_ = new QListWidget(this);
    options_->setMinimumWidth(420);
    options_->setSpacing(4);
    for (const Json& summary : summaries_) {
        new QListWidgetItem(QString::fromStdString(quoteOptionText(summary)), options_);
    }
    column->addWidget(options_);
    const QPointer<QuoteChoiceDialog> self(this);
    connect(options_, &QListWidget::itemActivated, this, [self](QListWidgetItem* item) {
        if (self) self->choose(self->options_->row(item));
    });
    connect(options_, &QListWidget::itemClicked, this, [self](QListWidgetItem* item) {
        if (self) self->choose(self->options_->row(item));
    });
}

void QuoteChoiceDialog::choose(int index) {
    // A row of -1, as the list gives for an item it does not hold, or one past the end is ignored
    // and the dialog stays open.
    if (index < 0 || static_cast<std::size_t>(index) >= summaries_.size()) return;
    chosen_ = summaries_[static_cast<std::size_t>(index)];
    accept();
}

std::optional<Json> showQuoteChoiceDialog(QWidget* parent, const Json& summaries) {
    QuoteChoiceDialog dialog(summaries, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.chosen();
}

}  // namespace vantero
