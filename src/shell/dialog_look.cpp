#include "shell/dialog_look.hpp"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantero {
namespace {

constexpr const char* kDimProperty = "vanteroDimLayer";

// A translucent layer over a window, following its size.
class DimLayer final : public QWidget {
public:
    explicit DimLayer(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("dialogDim"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        window->installEventFilter(this);
        setGeometry(window->rect());
        raise();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(20, 24, 31, 96));
    }
};

class DialogLook final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Paint) return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow()) return false;
        if (type == QEvent::Paint) {
            // Drawn before the dialog's own painting; the content margins
            // keep the children off this line.
            QPainter painter(dialog);
            painter.setPen(QColor("#aeb4bd"));
            painter.drawRect(dialog->rect().adjusted(0, 0, -1, -1));
        } else if (type == QEvent::Show) {
            showDim(dialog);
        } else {
            hideDim(dialog);
        }
        return false;
    }

private:
    static void showDim(QDialog* dialog) {
        const bool modal = dialog->isModal() || dialog->testAttribute(Qt::WA_ShowModal);
        QWidget* behind = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        if (!modal || !behind || !behind->isVisible() || dialogDimLayer(dialog)) return;
        auto* layer = new DimLayer(behind);
        layer->show();
        dialog->setProperty(kDimProperty, QVariant::fromValue<QObject*>(layer));
    }
    static void hideDim(QDialog* dialog) {
        if (QWidget* layer = dialogDimLayer(dialog)) layer->deleteLater();
        dialog->setProperty(kDimProperty, QVariant());
    }
};

}  // namespace

void installDialogLook(QApplication& app) {
    static QPointer<DialogLook> installed;
    if (installed) return;
    installed = new DialogLook(&app);
    app.installEventFilter(installed);
}

QWidget* dialogDimLayer(const QDialog* dialog) {
    if (!dialog) return nullptr;
    return qobject_cast<QWidget*>(dialog->property(kDimProperty).value<QObject*>());
}

void fitDialogToText(QDialog& dialog, int width) {
    QLayout* layout = dialog.layout();
    if (!layout) return;
    layout->activate();
    const int w = std::max(width, layout->minimumSize().width());
    const int h = dialog.hasHeightForWidth() ? dialog.heightForWidth(w) : dialog.sizeHint().height();
    dialog.setMinimumSize(w, std::max(h, layout->minimumSize().height()));
    dialog.resize(dialog.minimumSize());
}

QWidget* addScrollingContent(QVBoxLayout* dialogColumn, int width) {
    auto* scroll = new QScrollArea(dialogColumn->parentWidget());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setFixedWidth(width);
    scroll->setWidget(content);
    dialogColumn->addWidget(scroll);
    return content;
}

}  // namespace vantero
