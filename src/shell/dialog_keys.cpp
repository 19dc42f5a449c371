#include "shell/dialog_keys.hpp"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

#include "shell/feedback.hpp"
#include "shell/german_number_field.hpp"
#include "shell/page_place.hpp"

namespace vantero {

namespace {

constexpr const char* kAcceptingProperty = "vanteroAccepting";
constexpr const char* kWithoutAcceptingProperty = "vanteroWithoutAccepting";
constexpr const char* kKeepingProperty = "vanteroKeeping";
// Set once the dialog took its first focus; pages shown before belong to its opening.
constexpr const char* kOpenedProperty = "vanteroDialogOpened";
constexpr const char* kCancelRoutedProperty = "vanteroCancelRouted";
// The result a shown dialog holds until done() gives it one: a close that
// arrives with it comes from the window or close(), not from accept or reject.
constexpr int kNotDone = -0x5d1a;

// The dialog whose window holds w, or null.
QDialog* dialogAround(QWidget* w) {
    return w == nullptr ? nullptr : qobject_cast<QDialog*>(w->window());
}

bool isMultiLineEditor(QWidget* w) {
    for (; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return !plain->isReadOnly();
        if (auto* rich = qobject_cast<QTextEdit*>(w)) return !rich->isReadOnly();
    }
    return false;
}

QPushButton* keepingButtonOf(const QDialog& dialog) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->property(kKeepingProperty).toBool() && button->window() == &dialog) return button;
    }
    return nullptr;
}

// Nothing in a dialog defaults to a button that throws the input away:
// the accepting one carries the default (in a question whose yes loses
// data, the keeping one), and without one no button does until it has
// the focus.
void settleDefaultButton(QDialog& dialog) {
    QPushButton* keeping = keepingButtonOf(dialog);
    QPushButton* accepting = keeping != nullptr ? keeping : acceptingButtonOf(dialog);
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button != accepting && button->isDefault() && !button->hasFocus()) button->setDefault(false);
    }
    if (accepting != nullptr) accepting->setDefault(true);
}

bool isFieldOf(const QDialog& dialog, const QWidget* w) {
    if (w == nullptr || w->window() != &dialog || !w->isVisible() || !w->isEnabled() ||
        w->focusPolicy() == Qt::NoFocus) {
        return false;
    }
    if (const auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(w)) return !rich->isReadOnly();
    return qobject_cast<const QAbstractSpinBox*>(w) != nullptr || qobject_cast<const QComboBox*>(w) != nullptr;
}

// A dialog opens with its first field focused, so typing goes there: Qt
// would give the focus to whatever comes first in the chain (the scroll
// area around the fields, a button). A field the dialog focused itself
// keeps it.
void focusFirstField(QDialog& dialog) {
    if (!dialog.isVisible()) return;
    if (QWidget* focused = dialog.focusWidget(); isFieldOf(dialog, focused)) {
        // Its shown value is replaced by what is typed, as on Tab.
        if (auto* line = qobject_cast<QLineEdit*>(focused); line && !line->hasSelectedText()) line->selectAll();
        return;
    }
    QWidget* first = nullptr;
    for (QWidget* w = dialog.nextInFocusChain(); w != nullptr && w != &dialog; w = w->nextInFocusChain()) {
        if (isFieldOf(dialog, w)) {
            first = w;
            break;
        }
    }
    if (first == nullptr) {
        // A question without fields: Enter there must not answer yes
        // where yes loses data.
        first = keepingButtonOf(dialog);
        if (first == nullptr || !first->isVisible() || !first->isEnabled()) return;
    }
    // Without a window manager nobody activates the dialog.
    if (!dialog.isActiveWindow()) dialog.activateWindow();
    first->setFocus(Qt::TabFocusReason);
    // Selected here too: a dialog activated later gets its focus for the
    // window's activation, which selects nothing, and typing would append.
    if (auto* line = qobject_cast<QLineEdit*>(first)) line->selectAll();
}

// A page switched to later (a wizard's next step, a tab) focuses its first
// field as the dialog did on opening: the focus stood on the button that
// switched, or on a field of the page now hidden, and typing would go
// nowhere. A user who stands in a field still shown (a choice that
// switched the page below it) keeps it.
void focusFirstFieldOfPage(QDialog& dialog, QWidget& page) {
    if (!dialog.isVisible() || !page.isVisible() || !dialog.property(kOpenedProperty).toBool()) return;
    if (isFieldOf(dialog, dialog.focusWidget())) return;
    for (QWidget* w = dialog.nextInFocusChain(); w != nullptr && w != &dialog; w = w->nextInFocusChain()) {
        if (!page.isAncestorOf(w) || !isFieldOf(dialog, w)) continue;
        w->setFocus(Qt::TabFocusReason);
        if (auto* line = qobject_cast<QLineEdit*>(w)) line->selectAll();
        return;
    }
}

// A dialog's own scroll area holds its page still under the hand as the
// window's page does.
void holdScrolledPages(QDialog& dialog) {
    for (QScrollArea* area : dialog.findChildren<QScrollArea*>()) {
        QScrollArea* around = enclosingScrollArea(area);
        if (area->window() == &dialog && (around == nullptr || around->window() != &dialog)) holdPagePlace(area);
    }
}

// The dialog's own question, a child of the dialog.
class DiscardQuestion final : public QObject {
public:
    DiscardQuestion(QDialog& dialog, QString text, std::function<bool()> test)
        : QObject(&dialog), sentence(std::move(text)), changed(std::move(test)) {
        setObjectName(QLatin1String(kName));
    }
    static constexpr const char* kName = "vanteroDiscardQuestion";
    QString sentence;
    std::function<bool()> changed;
};

DiscardQuestion* discardQuestionOf(const QDialog& dialog) {
    // Without a meta object of its own it is found by its name.
    QObject* named = dialog.findChild<QObject*>(QLatin1String(DiscardQuestion::kName), Qt::FindDirectChildrenOnly);
    return dynamic_cast<DiscardQuestion*>(named);
}

// The input a user event goes to: a spin box or drop-down as a whole, else
// the text or tick itself.
QWidget* inputAround(QWidget* w) {
    QWidget* input = nullptr;
    for (; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w)) return w;
        if (input == nullptr && (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                                 qobject_cast<QTextEdit*>(w) || qobject_cast<QCheckBox*>(w) ||
                                 qobject_cast<QRadioButton*>(w))) {
            input = w;
        }
    }
    return input;
}

QString inputValue(const QWidget* w) {
    if (const auto* line = qobject_cast<const QLineEdit*>(w)) return line->text();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return plain->toPlainText();
    if (const auto* rich = qobject_cast<const QTextEdit*>(w)) return rich->toPlainText();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) return spin->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
        return QString::number(combo->currentIndex()) + QLatin1Char('|') + combo->currentText();
    }
    if (const auto* tick = qobject_cast<const QAbstractButton*>(w)) return tick->isChecked() ? "1" : "0";
    return {};
}

// What each input of a shown dialog held when the user first touched it.
struct TouchedInputs {
    QPointer<QDialog> dialog;
    std::vector<std::pair<QPointer<QWidget>, QString>> inputs;
};

std::vector<TouchedInputs>& touchedDialogs() {
    static std::vector<TouchedInputs> touched;
    return touched;
}

void forgetTouches(const QDialog& dialog) {
    auto& touched = touchedDialogs();
    std::erase_if(touched, [&](const TouchedInputs& t) { return t.dialog == nullptr || t.dialog == &dialog; });
}

// Before a key, click or drop reaches an input of a dialog: its value as it
// was, the first time only.
void noteTouch(QObject* watched) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w == nullptr || w->isWindow()) return;
    auto* dialog = qobject_cast<QDialog*>(w->window());
    if (dialog == nullptr) return;
    QWidget* input = inputAround(w);
    if (input == nullptr) return;
    auto& touched = touchedDialogs();
    auto it = std::find_if(touched.begin(), touched.end(), [&](const TouchedInputs& t) { return t.dialog == dialog; });
    if (it == touched.end()) {
        touched.push_back({dialog, {}});
        it = touched.end() - 1;
    }
    for (const auto& [seen, value] : it->inputs) {
        if (seen == input) return;
    }
    it->inputs.emplace_back(input, inputValue(input));
}

bool fieldsChanged(const QDialog& dialog) {
    for (const TouchedInputs& t : touchedDialogs()) {
        if (t.dialog != &dialog) continue;
        for (const auto& [input, value] : t.inputs) {
            // A touched input taken down was rebuilt by what the user did.
            if (input == nullptr || inputValue(input) != value) return true;
        }
    }
    return false;
}

// Whether the input of dialog may go: nothing changed, or the user said so.
bool mayDropInput(QDialog& dialog) {
    if (isWithoutAcceptingButton(dialog) || qobject_cast<QFileDialog*>(&dialog)) return true;
    // A number being typed counts as entered.
    if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && focus->window() == &dialog) {
        GermanNumberField::finishFocusedEdit();
    }
    const DiscardQuestion* own = discardQuestionOf(dialog);
    const bool changed = own != nullptr && own->changed ? own->changed() : fieldsChanged(dialog);
    if (!changed) return true;
    const QString sentence =
        own != nullptr && !own->sentence.isEmpty() ? own->sentence : QString::fromUtf8(kDiscardTypedInput);
    return askDiscardTypedInput(&dialog, sentence);
}

// "Abbrechen" (a button or a button box's reject) reaches reject() through
// the question. Only the plain connection to QDialog::reject is taken over:
// a button with its own slot does more than cancel.
void routeCancelThroughQuestion(QDialog& dialog) {
    if (dialog.property(kCancelRoutedProperty).toBool()) return;
    dialog.setProperty(kCancelRoutedProperty, true);
    const QPointer<QDialog> guarded(&dialog);
    const auto cancel = [guarded] {
        if (guarded && mayDropInput(*guarded)) guarded->reject();
    };
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (button->window() == &dialog && QObject::disconnect(button, &QAbstractButton::clicked, &dialog, &QDialog::reject)) {
            QObject::connect(button, &QAbstractButton::clicked, &dialog, cancel);
        }
    }
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>()) {
        if (box->window() == &dialog && QObject::disconnect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject)) {
            QObject::connect(box, &QDialogButtonBox::rejected, &dialog, cancel);
        }
    }
}

class DialogKeys final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog != nullptr && dialog->isWindow()) {
                settleDefaultButton(*dialog);
                rememberOpener(*dialog);
                holdScrolledPages(*dialog);
                forgetTouches(*dialog);
                routeCancelThroughQuestion(*dialog);
                dialog->setResult(kNotDone);
                // After the dialog laid itself out and took the focus Qt gives it.
                QTimer::singleShot(0, dialog, [shown = QPointer<QDialog>(dialog)] {
                    if (!shown) return;
                    focusFirstField(*shown);
                    shown->setProperty(kOpenedProperty, true);
                });
            } else if (auto* page = qobject_cast<QWidget*>(watched);
                       page != nullptr && qobject_cast<QStackedWidget*>(page->parentWidget()) != nullptr) {
                if (QDialog* around = dialogAround(page); around != nullptr && around->property(kOpenedProperty).toBool()) {
                    // After the switch settled, as on opening.
                    QTimer::singleShot(0, page, [shown = QPointer<QDialog>(around), switched = QPointer<QWidget>(page)] {
                        if (shown && switched) focusFirstFieldOfPage(*shown, *switched);
                    });
                }
            }
            return false;
        }
        if (event->type() == QEvent::Hide) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog != nullptr && dialog->isWindow()) {
                dialog->setProperty(kOpenedProperty, false);
                // Hidden without done(): closed as not accepted.
                if (dialog->result() == kNotDone) dialog->setResult(QDialog::Rejected);
                forgetTouches(*dialog);
                returnFocusToOpener(*dialog);
            }
            return false;
        }
        if (event->type() == QEvent::Close) {
            // The window's close or close(); done() has given its result before.
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog == nullptr || !dialog->isVisible() || dialog->result() != kNotDone || mayDropInput(*dialog)) {
                return false;
            }
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick ||
            event->type() == QEvent::InputMethod || event->type() == QEvent::Drop) {
            noteTouch(watched);
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        noteTouch(watched);
        if (key->matches(QKeySequence::Cancel)) {
            // Where QDialog takes Esc as reject(): the question first.
            auto* dialog = qobject_cast<QDialog*>(watched);
            return dialog != nullptr && dialog->isWindow() && !mayDropInput(*dialog);
        }
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (w == nullptr || w != QApplication::focusWidget()) return false;
        QDialog* dialog = dialogAround(w);
        if (dialog == nullptr || !isMultiLineEditor(w)) return false;
        if (!(key->modifiers() & Qt::ControlModifier)) return false;  // a new line
        QPushButton* accepting = acceptingButtonOf(*dialog);
        if (accepting == nullptr || !accepting->isVisible() || !accepting->isEnabled()) return false;
        GermanNumberField::finishFocusedEdit();
        accepting->click();
        return true;
    }

private:
    // The widget that had the focus when the dialog opened: mostly the
    // button that opened it.
    void rememberOpener(QDialog& dialog) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr && dialog.parentWidget() != nullptr) focus = dialog.parentWidget()->window()->focusWidget();
        if (focus == nullptr || focus->window() == &dialog) return;
        for (Opener& o : openers_) {
            if (o.dialog == &dialog) {
                o.widget = focus;
                o.window = focus->window();
                return;
            }
        }
        openers_.push_back({&dialog, focus, focus->window()});
    }

    // After the dialog closed and its caller wrote what it returned, the
    // window below is active again and the focus is where the user was: on
    // the opener while it is still shown, unless code placed the focus in
    // that window meanwhile (a jump to the field to mend, a row built anew).
    void returnFocusToOpener(QDialog& dialog) {
        Opener closed;
        for (auto it = openers_.begin(); it != openers_.end();) {
            if (it->dialog == &dialog) closed = *it;
            it = it->dialog == nullptr || it->dialog == &dialog ? openers_.erase(it) : it + 1;
        }
        if (!closed.window) return;
        const QPointer<QWidget> focusAtClose = closed.window->focusWidget();
        QTimer::singleShot(0, this, [closed, focusAtClose] {
            QWidget* window = closed.window;
            if (window == nullptr || !window->isVisible()) return;
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr && modal != window) return;
            // Without a window manager nobody activates the window below.
            if (!window->isActiveWindow()) window->activateWindow();
            QWidget* opener = closed.widget;
            if (opener == nullptr || !opener->isVisible() || !opener->isEnabled()) return;
            if (window->focusWidget() != focusAtClose.data()) return;
            opener->setFocus(Qt::ActiveWindowFocusReason);
        });
    }

    struct Opener {
        QPointer<QDialog> dialog;
        QPointer<QWidget> widget;
        QPointer<QWidget> window;
    };
    std::vector<Opener> openers_;
};

}  // namespace

void setAcceptingButton(QPushButton* button) {
    button->setProperty(kAcceptingProperty, true);
    button->setDefault(true);
}

void setKeepingButton(QPushButton* keep) {
    keep->setProperty(kKeepingProperty, true);
    keep->setDefault(true);
}

void setWithoutAcceptingButton(QDialog& dialog) { dialog.setProperty(kWithoutAcceptingProperty, true); }

bool isWithoutAcceptingButton(const QDialog& dialog) { return dialog.property(kWithoutAcceptingProperty).toBool(); }

QPushButton* acceptingButtonOf(const QDialog& dialog) {
    const auto buttons = dialog.findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        if (button->property(kAcceptingProperty).toBool() && button->window() == &dialog) return button;
    }
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>()) {
        if (box->window() != &dialog) continue;
        for (QAbstractButton* button : box->buttons()) {
            const auto role = box->buttonRole(button);
            if (role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole) {
                if (auto* push = qobject_cast<QPushButton*>(button)) return push;
            }
        }
    }
    return nullptr;
}

void setDiscardQuestion(QDialog& dialog, const QString& sentence, std::function<bool()> changed) {
    delete discardQuestionOf(dialog);
    new DiscardQuestion(dialog, sentence, std::move(changed));
}

bool askDiscardTypedInput(QWidget* context, const QString& sentence) {
    return confirmLoss(context, sentence, QStringLiteral("Verwerfen"));
}

void installDialogKeys() {
    static QPointer<DialogKeys> keys;
    if (keys || qApp == nullptr) return;
    keys = new DialogKeys(qApp);
    qApp->installEventFilter(keys);
}

}  // namespace vantero
