#pragma once
// "Angebot für diese Planung": one option per quote Quotara prepared for
// the open project, in the order of the list; choosing one closes it.
#include <QDialog>

#include <optional>

#include "document/json.hpp"

class QListWidget;

namespace vantero {

class QuoteChoiceDialog final : public QDialog {
    Q_OBJECT
public:
    explicit QuoteChoiceDialog(Json summaries, QWidget* parent = nullptr);

    // After a choice: that summary.
    const std::optional<Json>& chosen() const { return chosen_; }
    void choose(int index);
    QListWidget* options() const { return options_; }

private:
    const Json summaries_;
    std::optional<Json> chosen_;
    QListWidget* options_ = nullptr;
};

// Opens the dialog modally; none when it was dismissed.
std::optional<Json> showQuoteChoiceDialog(QWidget* parent, const Json& summaries);

}  // namespace vantero
