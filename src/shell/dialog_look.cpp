#include "shell/dialog_look.hpp"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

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
            // Before the dialog's own show, which centres it with this size.
            if (!event->spontaneous()) fitDialogToScreen(*dialog);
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

void fitDialogToScreen(QDialog& dialog) {
    const QScreen* shown = dialog.screen();
    if (shown == nullptr) return;
    // A window manager tells its frame only once it drew one: until then a
    // title bar's worth stays free. A few pixels more show where it ends.
    QMargins frame(4, 32, 4, 4);
    if (const QWindow* window = dialog.windowHandle()) {
        if (!window->frameMargins().isNull()) frame = window->frameMargins();
    }
    constexpr int kScreenMargin = 8;
    const QSize room = shown->availableGeometry().size() -
                       QSize(frame.left() + frame.right() + 2 * kScreenMargin,
                             frame.top() + frame.bottom() + 2 * kScreenMargin);
    const QSize size = dialog.size();
    if (size.width() <= room.width() && size.height() <= room.height()) return;
    dialog.setMinimumSize(dialog.minimumSize().boundedTo(room));
    dialog.resize(size.boundedTo(room));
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

namespace {

// Asks for its content's size, so a dialog opens showing its fields rather
// than a scroll area's small default; the height is cut to part of the
// screen, where the bar takes over. Its minimum is part of it too: a window
// is otherwise held to two thirds of the screen when it first shows.
class FittingScrollArea final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override { return fitted(3, 4); }
    QSize minimumSizeHint() const override { return fitted(1, 2); }

    void watchContent(QWidget* content) { content->installEventFilter(this); }

protected:
    // Content that flows its fields learns its height only once it has its
    // width, after the window took its size: the window grows once by what
    // the first layout lacks.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!grown_ && watched == widget() && event->type() == QEvent::Resize && isVisible()) {
            const int lacking = widget()->height() - viewport()->height();
            QWidget* shownWindow = window();
            if (lacking > 0 && shownWindow != this) {
                grown_ = true;
                int height = shownWindow->height() + lacking;
                if (const QScreen* shown = screen()) {
                    height = std::min(height, shown->availableGeometry().height() * 3 / 4);
                }
                if (height > shownWindow->height()) shownWindow->resize(shownWindow->width(), height);
            }
        }
        return QScrollArea::eventFilter(watched, event);
    }

private:
    QSize fitted(int numerator, int denominator) const {
        const QWidget* content = widget();
        if (content == nullptr) return QScrollArea::sizeHint();
        // A flowing layout's hint is all its fields in one row: the
        // content's own width bounds it, and its height is the one at
        // that width.
        QSize wanted = content->sizeHint().expandedTo(content->minimumSize()).boundedTo(content->maximumSize());
        if (content->hasHeightForWidth()) {
            wanted.setHeight(std::max(content->heightForWidth(wanted.width()), content->minimumHeight()));
        }
        int height = wanted.height();
        if (const QScreen* shown = screen()) {
            height = std::min(height, shown->availableGeometry().height() * numerator / denominator);
        }
        // The vertical bar gets its room always, so it never pushes the
        // content under a horizontal one.
        return {wanted.width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent), height};
    }

    bool grown_ = false;
};

}  // namespace

QWidget* addScrollingContent(QVBoxLayout* dialogColumn, int width) {
    auto* scroll = new FittingScrollArea(dialogColumn->parentWidget());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setFixedWidth(width);
    scroll->setWidget(content);
    scroll->watchContent(content);
    dialogColumn->addWidget(scroll);
    return content;
}

}  // namespace vantero
