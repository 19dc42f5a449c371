/*
 * Mirrors the registry's export progress text in a thin row with a bar and a cancel button. The
 * constructor subscribes a listener to that text, which calls refresh; refresh fills the label and
 * shows the row only while the text is not empty.
 */
#include "shell/export_progress_banner.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include "workspace/background_job_registry.hpp"

namespace vantero {

ExportProgressBanner::ExportProgressBanner(BackgroundJobRegistry& registry, QWidget* parent)
    : QFrame(parent), registry_(registry) {
    setObjectName(QStringLiteral("exportBanner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 4);
    auto* bar = new QProgressBar(this);
    // A range of 0 to 0 makes the bar run endlessly, since only a text is read here, no fraction.
    bar->setRange(0, 0);
    bar->setFixedWidth(80);
    bar->setMaximumHeight(8);
    bar->setTextVisible(false);
    text_ = new QLabel(this);
    auto* cancel = new QPushButton(QStringLiteral("Export abbrechen"), this);
    cancel->setFlat(true);
    row->addWidget(bar);
    row->addWidget(text_, 1);
    row->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, [this]() { cancelAllBackgroundJobs(registry_); });
    listener_ = registry_.exportProgressText.addListener([self = QPointer<ExportProgressBanner>(this)]() {
        if (self) self->refresh();
    });
    refresh();
}

// The registry is held by reference, so it must outlive the banner.
ExportProgressBanner::~ExportProgressBanner() { registry_.exportProgressText.removeListener(listener_); }

void ExportProgressBanner::refresh() {
    const std::string& value = registry_.exportProgressText.value();
    text_->setText(QString::fromStdString(value));
    setVisible(!value.empty());
}

}  // namespace vantero
