/*
 * Shows the offer folder view before an export and collects the extras it changes. The dialog
 * holds the inputs; the view, built by the caller's factory, reports through a callback that
 * replaces the held extras. The export button copies them into the result and accepts, while
 * cancelling leaves the result empty.
 */
#include "exports/ui/quotara_export_dialog.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/dialog_keys.hpp"
#include "shell/dialog_look.hpp"
#include "shell/icons.hpp"

namespace vantero {

QuotaraExportDialog::QuotaraExportDialog(QuotaraExportInputs inputs, const OfferFolderViewFactory& offerFolderView,
                                         QWidget* parent)
    : QDialog(parent), inputs_(std::move(inputs)) {
    // Keeps the extras an object from the start; the callback below applies the same rule to what
    // the view reports.
    if (!inputs_.extras.is_object()) inputs_.extras = Json::object();
    setWindowTitle(QStringLiteral("Für Quotara exportieren"));
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Für Quotara exportieren"), this);
    title->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 16px;"));
    column->addWidget(title);
    QWidget* content = addScrollingContent(column, 720);
    resize(760, 700);  // the scrolling area about 720 × 600
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    if (offerFolderView) {
        const QPointer<QuotaraExportDialog> self(this);
        view_ = offerFolderView(
            inputs_,
            [self](const Json& extras) {
                // The view's callback may be kept longer than the dialog lives, hence the guarded
                // pointer. A report that is not an object clears the extras.
                if (self) self->inputs_.extras = deepCopyJson(extras.is_object() ? extras : Json::object());
            },
            content);
        // The factory may return null, and the content then stays empty.
        if (view_) body->addWidget(view_);
    }
    body->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    export_ = new QPushButton(appIcon(AppIcon::CloudDownload), QStringLiteral("ZIP exportieren"), this);
    setAcceptingButton(export_);
    buttons->addWidget(cancel_);
    buttons->addWidget(export_);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(export_, &QPushButton::clicked, this, [this] {
        result_ = deepCopyJson(inputs_.extras);
        accept();
    });
}

std::optional<Json> showQuotaraExportDialog(QWidget* context, QuotaraExportInputs inputs,
                                            const OfferFolderViewFactory& offerFolderView) {
    QPointer<QuotaraExportDialog> dialog = new QuotaraExportDialog(std::move(inputs), offerFolderView, context);
    dialog->setModal(true);
    dialog->exec();
    // The dialog can be destroyed with its parent while exec() runs; that counts as closed without
    // an export.
    std::optional<Json> result = dialog ? dialog->result() : std::nullopt;
    if (dialog) dialog->deleteLater();
    return result;
}

}  // namespace vantero
