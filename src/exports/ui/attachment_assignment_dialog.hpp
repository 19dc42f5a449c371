#pragma once
// "Projektunterlage zuordnen": category, note and, for a data sheet, the
// planned products it belongs to, edited on a working copy of the record.
#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "exports/attachment_assignment.hpp"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace vantero {

class HintBox;
class LabelledCombo;

class AttachmentAssignmentDialog final : public QDialog {
    Q_OBJECT
public:
    // rows: listBindableProducts of the current plan.
    AttachmentAssignmentDialog(const Json& record, Json rows, QWidget* parent = nullptr);

    // The record, set by a successful "Zuordnen".
    const std::optional<Json>& result() const { return result_; }
    LabelledCombo* categoryChoice() const { return category_; }
    QLabel* summaryLine() const { return summary_; }
    // Shown only for the category datasheet.
    QWidget* datasheetBlock() const { return datasheets_; }
    QLabel* noProductsText() const { return noProducts_; }
    // One entry per bindable row, in row order.
    QCheckBox* productEntry(std::size_t row) const { return entries_.at(row).box; }
    // Its subtitle; empty text when it has none.
    QLabel* productSubtitle(std::size_t row) const { return entries_.at(row).subtitle; }
    QPlainTextEdit* noteField() const { return note_; }
    HintBox* errorBox() const { return error_; }
    QPushButton* assignButton() const { return assign_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    struct Entry {
        QCheckBox* box = nullptr;
        QLabel* subtitle = nullptr;
    };
    void refresh();
    void assign();

    Json record_;
    Json rows_;
    std::string categoryValue_;
    AttachmentBindings bindings_;
    std::optional<Json> result_;
    QLabel* summary_ = nullptr;
    LabelledCombo* category_ = nullptr;
    QWidget* datasheets_ = nullptr;
    QLabel* noProducts_ = nullptr;
    std::vector<Entry> entries_;
    QPlainTextEdit* note_ = nullptr;
    HintBox* error_ = nullptr;
    QPushButton* assign_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Modal over context on a deep copy of record; the assigned record, or
// nothing when cancelled.
std::optional<Json> openAttachmentAssignmentDialog(QWidget* context, const Json& record, const Json& rows);

}  // namespace vantero
