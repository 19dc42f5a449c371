/*
 * Shows short notices inside a window, asks yes or no questions, saves bytes to a chosen file and
 * builds small shared widgets. Every new notice passes through showHeldSnackBar, which retires the
 * window's current bar and hangs helpers on the new one as its children: one places it, one
 * settles an open field edit before its action is pressed, one shows or hides an undo button. A
 * bar counts as current by its object name alone, so each path that retires a bar clears the name
 * first. Label shortening is separate: it keeps the full text in a label property and lays it out
 * again on resize.
 */
#include "shell/feedback.hpp"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QStyle>
#include <QSvgRenderer>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <stdexcept>

#include "document/base64.hpp"
#include "document/format_error.hpp"
#include "document/trim_text.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/dialog_look.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/german_number_field.hpp"
#include "shell/icons.hpp"
#include "shell/page_place.hpp"

namespace vantero {
namespace {

constexpr const char* kSnackBarName = "snackBar";

// The first visible widget with the property wins. A marked area that is hidden is passed over,
// and null sends place() to the foot of the window.
QWidget* snackBarArea(QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->property(kSnackBarAreaProperty).toBool() && w->isVisible()) return w;
    }
    return nullptr;
}

// Keeps the snack bar in its place in its window.
class SnackBarPlacer final : public QObject {
public:
    // As a child of the bar the placer is destroyed with it, which also ends the event filter on
    // the window. It places the bar here, before showHeldSnackBar shows it, so the bar does not
    // first appear in the window's corner.
    SnackBarPlacer(QWidget* window, QFrame* bar) : QObject(bar), window_(window), bar_(bar) {
        window->installEventFilter(this);
        place();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Resize) {
            place();
            // Again once the window's layout has followed the new size.
            QTimer::singleShot(0, this, [this]() { place(); });
        }
        // False lets the resize go on to the window itself; the placer only listens.
        return false;
    }
    void place() {
        if (!window_ || !bar_) return;
        // Over the window's status line when it has one, so no field and
        // no button is covered; else at the foot of the window.
        if (QWidget* area = snackBarArea(window_); area && area->width() >= 240) {
            // A dialog's area belongs to its button row and may have to grow or the text be cut,
            // so it takes its own path. The other branches only move and size the bar.
            if (qobject_cast<QDialog*>(window_)) {
                placeInDialog(area);
                return;
            }
            // Across the status line, within the bar that holds it.
            const QWidget* band = area->parentWidget() ? area->parentWidget() : area;
            const QRect r(area->mapTo(window_, QPoint(0, 0)), area->size());
            const QRect b(band->mapTo(window_, QPoint(0, 0)), band->size());
            // The width is fixed first, because the wrapped height follows from it and the move
            // below needs that height.
            fitWidth(std::min(640, r.width()));
            // The bar's foot stays near the band's foot and a taller bar grows upwards. With a
            // band from y 700 and 40 high, bottom() is 739, so a bar 36 high lands at 739 - 3 - 36
            // = 700. The lower bound of 0 keeps the top of a very tall bar in the window.
            bar_->move(r.left(), std::max(0, b.bottom() - 3 - bar_->height()));
        } else {
            // The bar leaves 24 px free on each side, within 240 to 640 px. A window 1000 wide
            // gives 640 at x 180; one 260 wide gives the minimum of 240 at x 10.
            const int width = std::min(640, std::max(240, window_->width() - 48));
            fitWidth(width);
            bar_->move((window_->width() - width) / 2, window_->height() - bar_->height() - 16);
        }
        bar_->raise();
    }

private:
    // In a dialog the notice stands inside its area beside the buttons. A
    // notice taller than the area makes it grow, so it covers no field or
    // button above; the room stays while the dialog is open, so nothing
    // moves back when the notice goes.
    void placeInDialog(QWidget* area) {
        fitWidth(std::min(640, area->width()));
        // A notice longer than the room kept for it is shortened to that room.
        if (area->minimumHeight() > 0 && bar_->height() > area->height()) shortenTo(area->height());
        // An area without a minimum height comes here with its first notice that is too tall. The
        // minimum set here then makes a later, still taller notice go through shortenTo instead of
        // growing the area again.
        if (area->height() < bar_->height() && area->minimumHeight() < bar_->height()) {
            area->setMinimumHeight(bar_->height());
            // Applies the new minimum at once; otherwise the area's position read below would
            // still be the one from before it grew.
            if (QLayout* layout = window_->layout()) layout->activate();
            // The field in use stays in view above the grown area.
            if (QWidget* focus = window_->focusWidget()) {
                if (QScrollArea* scroll = enclosingScrollArea(focus)) scroll->ensureWidgetVisible(focus);
            }
        }
        const QRect r(area->mapTo(window_, QPoint(0, 0)), area->size());
        // Centred in the area: one 60 high with a bar 40 high leaves 10 above it. A bar taller
        // than the area starts at the area's top.
        bar_->move(r.left(), r.top() + std::max(0, (r.height() - bar_->height()) / 2));
        bar_->raise();
    }
    void shortenTo(int height) {
        auto* label = bar_->findChild<QLabel*>(QStringLiteral("snackBarText"));
        if (!label || !bar_->layout()) return;
        // LinesFit wraps at the label's current width, so the layout must first pass on the width
        // fitWidth has just set.
        bar_->layout()->activate();
        const QMargins margins = bar_->layout()->contentsMargins();
        // Whole lines that fit between the margins, at least one: a height of 52 less 8 and 8
        // leaves 36, and at a line spacing of 17 that is 2 lines.
        const int lines = std::max(1, (height - margins.top() - margins.bottom()) / label->fontMetrics().lineSpacing());
        // Starts from the whole text, not from the label's, so a bar shortened before and placed
        // again in a wider dialog can win words back.
        showWithinLines(label, wholeText(label), lines);
        // The shorter text needs less height, so the bar is measured again at the same width.
        fitWidth(bar_->width());
    }
    // As tall as the wrapped text needs at this width, not at a guessed one.
    void fitWidth(int width) {
        bar_->setFixedWidth(width);
        bar_->setFixedHeight(bar_->hasHeightForWidth() ? bar_->heightForWidth(width) : bar_->sizeHint().height());
    }

    QPointer<QWidget> window_;
    QPointer<QFrame> bar_;
};

constexpr const char* kWholeTextProperty = "wholeText";

// text in at most `lines` lines of width: the lines that fit, the last one
// ending in "…" when more would follow.
QString fittedLines(const QString& text, const QFont& font, int width, int lines, bool& shortened) {
    // lines must be at least 1, which showWithinLines ensures: the test for the last line compares
    // the count so far plus one with it, and 0 would never match.
    shortened = false;
    const QFontMetrics metrics(font);
    // QTextLayout handles one paragraph and does not break at a line feed, so each paragraph gets
    // a layout of its own.
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    QStringList shown;
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString& paragraph = paragraphs[p];
        QTextLayout layout(paragraph, font);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            const qsizetype end = line.textStart() + line.textLength();
            // Text is left over when this paragraph goes on or another follows. For "a\nb" in one
            // line, "a" ends its own paragraph, but p + 1 is 1 of 2, so there is more.
            const bool more = end < paragraph.size() || p + 1 < paragraphs.size();
            if (shown.size() + 1 == lines && more) {
                // The last line is cut from all that remains, this paragraph's rest and the later
                // ones joined by spaces, so it fills the width instead of stopping at the natural
                // break.
                QStringList rest{paragraph.mid(line.textStart())};
                rest += paragraphs.mid(p + 1);
                shown << metrics.elidedText(rest.join(QLatin1Char(' ')).simplified(), Qt::ElideRight, width);
                shortened = true;
                layout.endLayout();
                return shown.join(QLatin1Char('\n'));
            }
            shown << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        if (paragraph.isEmpty()) shown << QString();
    }
    return shown.join(QLatin1Char('\n'));
}

// Lays the whole text of its label out again whenever the label's width changes.
class LinesFit final : public QObject {
public:
    // Owned by its label and created at most once for it by showWithinLines; two of them would
    // overwrite each other's text on a resize.
    explicit LinesFit(QLabel* label) : QObject(label), label_(label) { label->installEventFilter(this); }
    void show(const QString& text, int lines) {
        whole_ = text;
        lines_ = lines;
        // Kept on the label so that wholeText can read it without looking for this object.
        label_->setProperty(kWholeTextProperty, text);
        fit();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == label_ && event->type() == QEvent::Resize) fit();
        return false;
    }

private:
    void fit() {
        // A little short of the width, so the label's own wrapping breaks where this did.
        const int width = label_->contentsRect().width() - 2 * label_->margin() - 2;
        bool shortened = false;
        // A label not laid out yet may have no width; it keeps the whole text until its first real
        // resize runs fit again.
        const QString shown = width > 0 ? fittedLines(whole_, label_->font(), width, lines_, shortened) : whole_;
        // Setting a text can make the layout resize the label, which runs fit again. Writing only
        // a changed text lets that come to rest.
        if (shown != label_->text()) label_->setText(shown);
        const QString tip = shortened ? whole_ : QString();
        if (tip != label_->toolTip()) label_->setToolTip(tip);
    }

    QLabel* label_;
    QString whole_;
    int lines_ = 1;
};

// Eight rays at steps of 45 degrees around a disc of radius 13. The rays run from 19 to 28 from
// the centre, and their round caps add 2, so they end at 30, inside the half width of 32.
QPixmap sunPixmap() {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor amber("#f5a623");
    painter.setPen(QPen(amber, 4, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
        // Restored after each ray, so the rotations do not add up and the disc is drawn in plain
        // pixmap coordinates.
        painter.save();
        painter.translate(32, 32);
        painter.rotate(i * 45.0);
        painter.drawLine(0, 19, 0, 28);
        painter.restore();
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(amber);
    painter.drawEllipse(QPointF(32, 32), 13, 13);
    return pixmap;
}

// Bytes and MIME type of an RFC 2397 data URI, or nothing.
bool readDataUri(const std::string& text, std::string& mime, std::string& bytes) {
    if (text.rfind("data:", 0) != 0) return false;
    const auto comma = text.find(',');
    if (comma == std::string::npos) return false;
    // The header lies between "data:" and the first comma: "data:image/png;base64,AAAA" gives
    // "image/png;base64", and the suffix cut off below leaves "image/png".
    std::string header = text.substr(5, comma - 5);
    const std::string data = text.substr(comma + 1);
    bool base64 = false;
    const std::string suffix = ";base64";
    if (header.size() >= suffix.size() && header.compare(header.size() - suffix.size(), suffix.size(), suffix) == 0) {
        base64 = true;
        header.erase(header.size() - suffix.size());
    }
    // Parameters after a semicolon are dropped, so "image/svg+xml;charset=utf-8" still compares
    // equal to "image/svg+xml" in the logo preview. With nothing before the comma the type falls
    // back to plain text, the default for data URIs.
    mime = header.substr(0, header.find(';'));
    if (mime.empty()) mime = "text/plain";
    if (base64) {
        auto decoded = decodeBase64Strict(data);
        if (!decoded) return false;
        bytes = std::move(*decoded);
    } else {
        // Without the base64 mark the data is percent-encoded: "%3Csvg" becomes "<svg".
        bytes = QByteArray::fromPercentEncoding(QByteArray::fromStdString(data)).toStdString();
    }
    return true;
}

// A press on a snack bar's action ends a field edit still open first, as
// any press elsewhere does, but at once: the notice that edit may show takes
// this bar's place before the release, and the click would be lost. The
// press then answers the notice now shown.
class SnackBarActionPress final : public QObject {
public:
    SnackBarActionPress(QPushButton* button, QFrame* bar) : QObject(button), bar_(bar) {
        button->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress || !bar_) return QObject::eventFilter(watched, event);
        // Read before the edit is finished, since that may show another notice and retire this
        // bar.
        QWidget* window = bar_->window();
        GermanNumberField::finishFocusedEdit();
        QFrame* shown = window ? currentSnackBar(window) : nullptr;
        // With this bar still current the press goes on to the button and the click follows as
        // usual.
        if (!bar_ || shown == bar_.data()) return false;
        if (shown != nullptr) {
            // The button pressed belongs to a retired bar, so the action of the notice that
            // replaced it is clicked instead. A replacement without an action leaves the press
            // without effect.
            if (auto* action = shown->findChild<QPushButton*>(QStringLiteral("snackBarAction"))) action->click();
        }
        // Swallows the press, so the old button does not react to it as well.
        return true;
    }

private:
    QPointer<QFrame> bar_;
};

// An offer to undo shows its button only while it can be taken up: after
// each input of the user (the edit it may have made is done by then) and
// each second it is asked again, so the notice never offers what it cannot
// do. The text stays for its time either way.
class UndoOfferWatch final : public QObject {
public:
    UndoOfferWatch(QFrame* bar, SnackBarPlacer* placer, QPushButton* button, std::function<bool()> offered)
        : QObject(bar), bar_(bar), placer_(placer), button_(button), offered_(std::move(offered)) {
        auto* poll = new QTimer(this);
        poll->setObjectName(QStringLiteral("undoOfferPoll"));
        poll->setInterval(kUndoSnackBarRecheckMs);
        QObject::connect(poll, &QTimer::timeout, this, [this] { stillOffered(); });
        poll->start();
        // On the application the filter sees the events of all its widgets, wherever the user's
        // input goes. It therefore only queues a check and leaves asking offered_ to stillOffered.
        qApp->installEventFilter(this);
    }

    // Whether the offer can still be taken up; its button shows just then.
    bool stillOffered() {
        queued_ = false;
        bool offered = false;
        try {
            offered = offered_();
        } catch (...) {
            // A check that fails counts as an offer gone, so the button hides and no error leaves
            // a timer call.
            offered = false;
        }
        // isHidden tells the button's own flag, whereas isVisible would also be false while the
        // window is not shown. Equality means the two disagree: offered and hidden shows the
        // button, not offered and not hidden hides it.
        if (button_ && bar_ && button_->isHidden() == offered) {
            button_->setVisible(offered);
            // The text takes the button's room, or gives it back; the bar keeps its place.
            if (QLayout* layout = bar_->layout()) layout->activate();
            if (placer_) placer_->place();
        }
        return offered;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
        case QEvent::FocusIn:
            if (!queued_) {
                // One input can bring several of these events, such as a key press and a focus
                // change; the flag folds them into one check. The zero timer is needed because a
                // filter runs before the receiver has handled the event.
                queued_ = true;
                QTimer::singleShot(0, this, [this] { stillOffered(); });
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QFrame> bar_;
    QPointer<SnackBarPlacer> placer_;
    QPointer<QPushButton> button_;
    std::function<bool()> offered_;
    bool queued_ = false;
};

void showHeldSnackBar(QWidget* context, const QString& text, const QString& actionLabel,
                      std::function<void()> action, int durationMs, std::function<bool()> offered);

}  // namespace

QString stripFormatPrefix(const QString& text) {
    static const QString prefix = QStringLiteral("FormatException: ");
    QString result = text;
    // Looks anywhere in the text, not just at its start, and removes one occurrence: "Import:
    // FormatException: x" becomes "Import: x".
    const int at = result.indexOf(prefix);
    if (at >= 0) result.remove(at, prefix.size());
    return result;
}

QString errorSnackBarText(const std::exception& error) {
    return stripFormatPrefix(QString::fromUtf8(error.what()));
}

QString errorSnackBarText(std::exception_ptr error) {
    if (!error) return QString();
    try {
        // An exception_ptr shows its type only when thrown again. Something not derived from
        // std::exception has no message and gets the fixed sentence below.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorSnackBarText(e);
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler.");
    }
}

void showSnackBar(QWidget* context, const QString& text, int durationMs) {
    // The empty action makes showHeldSnackBar leave out the button.
    showSnackBarWithAction(context, text, QString(), {}, durationMs);
}

void showSnackBarWithAction(QWidget* context, const QString& text, const QString& actionLabel,
                            std::function<void()> action, int durationMs) {
    // Without an offered function no watch is made, so the bar goes at its first timeout.
    showHeldSnackBar(context, text, actionLabel, std::move(action), durationMs, {});
}

void showWithinLines(QLabel* label, const QString& text, int lines) {
    if (!label) return;
    LinesFit* fit = nullptr;
    for (QObject* child : label->children()) {
        // LinesFit has no Q_OBJECT macro, so qobject_cast cannot tell it apart and dynamic_cast is
        // used.
        if ((fit = dynamic_cast<LinesFit*>(child))) break;
    }
    if (!fit) fit = new LinesFit(label);
    fit->show(text, std::max(1, lines));
}

QString wholeText(const QLabel* label) {
    if (!label) return {};
    const QVariant whole = label->property(kWholeTextProperty);
    // The property decides by being set, not by its content, so an empty text given to
    // showWithinLines comes back empty.
    return whole.isValid() ? whole.toString() : label->text();
}

QWidget* addDialogNoticeArea(QBoxLayout* buttonRow, QWidget* dialog) {
    auto* area = new QWidget(dialog);
    area->setProperty(kSnackBarAreaProperty, true);
    // The height of a notice of two lines with its "Rückgängig", as the
    // snack bar is built and styled.
    {
        // Never shown and gone at the end of this block. Its margins and the names of its text and
        // button must stay the same as in showHeldSnackBar, or the measured height no longer fits
        // the real bar. Its own name differs, so currentSnackBar does not take it for a notice.
        QFrame probe(dialog);
        probe.setObjectName(QStringLiteral("snackBarProbe"));
        auto* layout = new QHBoxLayout(&probe);
        layout->setContentsMargins(16, 8, 16, 8);
        auto* label = new QLabel(QStringLiteral("Ä\nÄ"), &probe);
        label->setObjectName(QStringLiteral("snackBarText"));
        layout->addWidget(label, 1);
        auto* button = new QPushButton(QStringLiteral("Rückgängig"), &probe);
        button->setObjectName(QStringLiteral("snackBarAction"));
        button->setFlat(true);
        layout->addWidget(button, 0, Qt::AlignVCenter);
        probe.ensurePolished();
        // A minimum above 0 is also what makes placeInDialog shorten a long notice instead of
        // growing the row.
        area->setMinimumHeight(probe.sizeHint().height());
    }
    buttonRow->addWidget(area, 1);
    return area;
}

void showUndoSnackBar(QWidget* context, const QString& text, const QString& actionLabel, std::function<void()> action,
                      std::function<bool()> offered) {
    showHeldSnackBar(context, text, actionLabel, std::move(action), kUndoSnackBarMs, std::move(offered));
}

namespace {

void showHeldSnackBar(QWidget* context, const QString& text, const QString& actionLabel,
                      std::function<void()> action, int durationMs, std::function<bool()> offered) {
    if (!context) return;
    QWidget* window = context->window();
    if (!window) return;
    if (QFrame* old = currentSnackBar(window)) {
        // deleteLater leaves the old bar in the window until the event loop runs again. Without
        // its name currentSnackBar no longer finds it and returns the new bar.
        old->setObjectName(QString());
        old->deleteLater();
    }
    auto* bar = new QFrame(window);
    bar->setObjectName(kSnackBarName);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 8, 16, 8);
    auto* label = new QLabel(text, bar);
    label->setObjectName(QStringLiteral("snackBarText"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label, 1);
    QPushButton* actionButton = nullptr;
    if (action) {
        auto* button = new QPushButton(actionLabel, bar);
        actionButton = button;
        button->setObjectName(QStringLiteral("snackBarAction"));
        button->setFlat(true);
        layout->addWidget(button, 0, Qt::AlignVCenter);
        new SnackBarActionPress(button, bar);
        QObject::connect(button, &QPushButton::clicked, bar, [bar, action = std::move(action)]() {
            // The bar is retired before action runs, so a notice that action shows does not meet
            // it as the current one. It is hidden as well, because the deletion waits for the
            // event loop.
            bar->setObjectName(QString());
            bar->hide();
            bar->deleteLater();
            try {
                action();
            } catch (const std::exception& error) {
                showErrorSnackBar(bar->window(), error);
            } catch (...) {
                // The snack bar never lets an error out of a click.
            }
        });
    }
    auto* placer = new SnackBarPlacer(window, bar);
    bar->show();
    // A watch needs both a condition and a button to hide. The button is visible from the start;
    // the condition is first asked after the next input or the first second.
    UndoOfferWatch* watch =
        offered && actionButton ? new UndoOfferWatch(bar, placer, actionButton, std::move(offered)) : nullptr;
    auto* timer = new QTimer(bar);
    timer->setObjectName(QStringLiteral("snackBarTimer"));
    timer->setSingleShot(true);
    timer->setInterval(durationMs);
    QObject::connect(timer, &QTimer::timeout, bar, [bar, timer, watch]() {
        // A held offer stays while it can still be taken up and while the
        // pointer rests on it (the planner reads it, reaching for the button).
        const bool held = watch && (watch->stillOffered() || bar->underMouse());
        // An undo offer first gets here after 30 s and then once a second, so it closes within
        // about a second of both conditions ending. A plain notice has no watch and closes even
        // under the pointer.
        if (held) {
            timer->start(kUndoSnackBarRecheckMs);
            return;
        }
        bar->setObjectName(QString());
        bar->deleteLater();
    });
    timer->start();
}

}  // namespace

void showErrorSnackBar(QWidget* context, const std::exception& error) {
    showSnackBar(context, errorSnackBarText(error));
}

void showErrorSnackBar(QWidget* context, std::exception_ptr error) {
    // Nothing to report: the text would be empty and the bar blank.
    if (!error) return;
    showSnackBar(context, errorSnackBarText(error));
}

QFrame* currentSnackBar(QWidget* widget) {
    if (!widget) return nullptr;
    // Only direct children are searched, because a dialog opened over the window is its child too
    // and may hold a bar of its own under the same name.
    return widget->window()->findChild<QFrame*>(kSnackBarName, Qt::FindDirectChildrenOnly);
}

void dropNoticeOfLeftProject(QWidget* widget) {
    QFrame* bar = currentSnackBar(widget);
    // findChild also returns a button that UndoOfferWatch has hidden, so a stale offer counts as a
    // notice with an action.
    if (!bar || !bar->findChild<QPushButton*>(QStringLiteral("snackBarAction"))) return;
    bar->setObjectName(QString());
    bar->hide();
    bar->deleteLater();
}

namespace {

bool askToConfirm(QWidget* context, const QString& message, bool yesLosesData, const QString& yes) {
    QDialog dialog(context ? context->window() : nullptr);
    dialog.setObjectName(QStringLiteral("confirmDialog"));
    dialog.setWindowTitle(QStringLiteral("Bitte bestätigen"));
    dialog.setModal(true);
    auto* layout = new QVBoxLayout(&dialog);
    auto* title = new QLabel(QStringLiteral("Bitte bestätigen"), &dialog);
    title->setObjectName(QStringLiteral("sectionCardTitle"));
    layout->addWidget(title);
    auto* text = new QLabel(message, &dialog);
    text->setWordWrap(true);
    text->setMinimumWidth(360);
    layout->addWidget(text);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), &dialog);
    auto* proceed = new QPushButton(yes, &dialog);
    // Enter answers yes only where nothing is lost by it; the button Enter
    // presses is the one drawn as the default.
    if (yesLosesData) {
        setKeepingButton(cancel);
    } else {
        cancel->setFlat(true);
        proceed->setProperty("primary", true);
        setAcceptingButton(proceed);
    }
    buttons->addWidget(cancel);
    buttons->addWidget(proceed);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(proceed, &QPushButton::clicked, &dialog, &QDialog::accept);
    fitDialogToText(dialog, 440);
    // exec runs its own event loop, so timers and queued calls go on while the question is open,
    // and callers may find their state changed afterwards.
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

bool confirmAction(QWidget* context, const QString& message) {
    return askToConfirm(context, message, false, QStringLiteral("Fortfahren"));
}

bool confirmLoss(QWidget* context, const QString& message, const QString& yes) {
    return askToConfirm(context, message, true, yes);
}

bool saveBytesWithDialog(QWidget* context, const QString& suggestedName, const std::string& bytes,
                         const QString& mimeType) {
    // The context may be destroyed while the file dialog is open; the guard then leaves out the
    // notice at the end.
    const QPointer<QWidget> shown(context);
    const auto path = fileDialogs().saveFile(context, suggestedName, mimeType);
    if (!path) return false;
    const QString name = QFileInfo(*path).fileName();
    // Written beside the target and renamed over it at the end: a failed
    // write leaves an existing file as it was and no half file behind.
    QSaveFile file(*path);
    // The order matters: commit, which puts the new file in place, runs only after every byte was
    // taken. A short count fails as an error of -1 does.
    const bool saved = file.open(QIODevice::WriteOnly) &&
                       file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                           static_cast<qint64>(bytes.size()) &&
                       file.commit();
    if (!saved) {
        throw FormatError("Datei konnte nicht gespeichert werden: " + name.toStdString());
    }
    if (shown) showSnackBar(shown, QStringLiteral("Gespeichert: ") + name);
    return true;
}

bool saveJsonWithDialog(QWidget* context, const QString& suggestedName, const Json& value) {
    return saveBytesWithDialog(context, suggestedName, writeJsonIndented(value), QStringLiteral("application/json"));
}

QFrame* buildHintBox(const QString& text, QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("hintBox"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 8, 12, 8);
    auto* label = new QLabel(text, box);
    label->setObjectName(QStringLiteral("hintText"));
    label->setWordWrap(true);
    layout->addWidget(label);
    return box;
}

QFrame* buildSectionCard(const QString& title, const std::vector<QWidget*>& children, QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("sectionCard"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    auto* heading = new QLabel(title, card);
    heading->setObjectName(QStringLiteral("sectionCardTitle"));
    heading->setWordWrap(true);
    layout->addWidget(heading);
    layout->addSpacing(4);
    for (QWidget* child : children) {
        // A null child is skipped, so a caller can leave out an optional part in place. The layout
        // makes the others children of the card, which then owns them.
        if (child) layout->addWidget(child);
    }
    return card;
}

QLabel* buildCompanyLogoPreview(const Json& logo, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFixedSize(128, 64);
    label->setAlignment(Qt::AlignCenter);
    // A logo that is missing or not a string is treated like an empty one and shows the sun, not
    // the warning mark.
    const std::string text = logo.is_string() ? logo.get<std::string>() : std::string();
    if (text.empty()) {
        label->setPixmap(sunPixmap());
        label->setProperty("logoState", "sun");
        return label;
    }
    std::string mime;
    std::string bytes;
    if (readDataUri(text, mime, bytes)) {
        const QByteArray data = QByteArray::fromStdString(bytes);
        // SVG is drawn by its own renderer straight at the target size, so it stays sharp instead
        // of being scaled as an image.
        if (mime == "image/svg+xml") {
            QSvgRenderer renderer(data);
            if (renderer.isValid()) {
                QPixmap pixmap(128, 64);
                pixmap.fill(Qt::transparent);
                QPainter painter(&pixmap);
                QSizeF size = renderer.defaultSize();
                // Scaled to fit and centred: a drawing of 200 by 50 becomes 128 by 32 and is drawn
                // from y 16.
                size.scale(128, 64, Qt::KeepAspectRatio);
                renderer.render(&painter, QRectF(QPointF((128 - size.width()) / 2, (64 - size.height()) / 2), size));
                label->setPixmap(pixmap);
                label->setProperty("logoState", "image");
                return label;
            }
        } else {
            QImage image;
            // The image format is recognised from the bytes, so a wrong MIME type other than the
            // SVG one does no harm here.
            if (image.loadFromData(data)) {
                label->setPixmap(QPixmap::fromImage(image).scaled(128, 64, Qt::KeepAspectRatio,
                                                                  Qt::SmoothTransformation));
                label->setProperty("logoState", "image");
                return label;
            }
        }
    }
    // Reached by a text that is no readable data URI, by an invalid SVG and by bytes that hold no
    // known image.
    label->setPixmap(appIconPixmap(AppIcon::Warning, 48));
    label->setProperty("logoState", "broken");
    return label;
}

bool isNotBlankText(std::string_view text) { return !isBlankText(text); }

QString buttonText(const QString& label) {
    QString text = label;
    // Qt reads a single "&" as the mark of a shortcut key and a double one as the sign: "A & B"
    // becomes "A && B".
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void runBusyPageAction(QWidget* page, bool& busy, const std::function<void()>& refresh,
                       const std::function<void()>& action) {
    QPointer<QWidget> alive(page);
    // Set before the refresh, so the page is already drawn as busy when action starts.
    busy = true;
    refresh();
    try {
        action();
    } catch (...) {
        if (alive) showErrorSnackBar(page, std::current_exception());
    }
    // busy is a reference that may live in the page, so once the page is gone neither it nor
    // refresh may be touched.
    if (!alive) return;
    busy = false;
    refresh();
}

}  // namespace vantero
