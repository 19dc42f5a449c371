/*
 * Builds a window of its own, without a parent, holding one fixed sentence and the given error;
 * the caller has to show it and owns it.
 */
#include "shell/startup_error_page.hpp"

#include <QLabel>
#include <QVBoxLayout>

namespace vantero {

QWidget* buildStartupErrorPage(const QString& errorText) {
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("startupErrorPage"));
    page->setWindowTitle(QStringLiteral("Vantero"));
    auto* layout = new QVBoxLayout(page);
    auto* text = new QLabel(QStringLiteral("Vantero konnte nicht gestartet werden.\n") + errorText, page);
    text->setObjectName(QStringLiteral("startupErrorText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    // As plain text, an error containing angle brackets appears as written instead of being read
    // as HTML.
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addStretch(1);
    layout->addWidget(text);
    layout->addStretch(1);
    page->resize(720, 420);
    return page;
}

}  // namespace vantero
