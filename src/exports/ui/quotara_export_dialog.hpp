#pragma once
// "Für Quotara exportieren": the last look at the offer folder before the
// plan package is built. The dialog holds the configuration extras the
// offer folder view may change and hands them back on "ZIP exportieren".
#include <QDialog>
#include <functional>
#include <optional>

#include "document/json.hpp"

class QPushButton;
class QVBoxLayout;

namespace vantero {

// What the export prepared for the dialog.
struct QuotaraExportInputs {
    Json planningRecord;
    Json projectCopy;
    // The workspace's map sources.
    Json mapSources = Json::array();
    // {aerialSource, meterKinds}
    Json extras = Json::object();
};

// Builds the offer folder view into the dialog's scrolling content. The
// view reports changed extras through onChange and keeps itself up to date.
using OfferFolderViewFactory = std::function<QWidget*(const QuotaraExportInputs& inputs,
                                                      std::function<void(const Json& extras)> onChange,
                                                      QWidget* parent)>;

class QuotaraExportDialog final : public QDialog {
    Q_OBJECT
public:
    // An empty factory leaves the content empty.
    QuotaraExportDialog(QuotaraExportInputs inputs, const OfferFolderViewFactory& offerFolderView,
                        QWidget* parent = nullptr);

    // The extras as they stand, set by "ZIP exportieren".
    const std::optional<Json>& result() const { return result_; }
    const Json& extras() const { return inputs_.extras; }
    QWidget* offerFolderView() const { return view_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    QuotaraExportInputs inputs_;
    std::optional<Json> result_;
    QWidget* view_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Shows the dialog modally; the extras on "ZIP exportieren", nothing on
// "Abbrechen" or any other way of closing.
std::optional<Json> showQuotaraExportDialog(QWidget* context, QuotaraExportInputs inputs,
                                            const OfferFolderViewFactory& offerFolderView);

}  // namespace vantero
