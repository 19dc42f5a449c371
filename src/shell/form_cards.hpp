#pragma once
// The building blocks the input forms stack: section cards, hint boxes
// whose text follows the document, and collapsible groups that keep their
// open state across refreshes.
#include <QFrame>
#include <QString>

class QBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace vantero {

class FieldMessageLine;

// A flat white card with a semi-bold title above its body.
class FormCard : public QFrame {
    Q_OBJECT
public:
    explicit FormCard(const QString& title, QWidget* parent = nullptr);
    QVBoxLayout* body() const { return body_; }
    void setTitle(const QString& title);
    QString title() const;

private:
    QLabel* title_ = nullptr;
    QVBoxLayout* body_ = nullptr;
};

// A tinted box with one wrapped text.
class HintBox final : public QFrame {
    Q_OBJECT
public:
    explicit HintBox(const QString& text = {}, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* label_ = nullptr;
};

// A header button that opens and closes the content below it.
class CollapsibleGroup final : public QWidget {
    Q_OBJECT
public:
    CollapsibleGroup(const QString& key, const QString& title, QWidget* content, bool open = false,
                     QWidget* parent = nullptr);
    const QString& key() const { return key_; }
    bool isOpen() const { return open_; }
    void setOpen(bool open);
    void setTitle(const QString& title);
    // A small line under the header, shown open or closed; empty hides it.
    void setSubtitle(const QString& subtitle);
    QString subtitle() const;
    QWidget* content() const { return content_; }
    QToolButton* header() const { return header_; }
    // The whole title, also where a narrow column cuts the header.
    const QString& title() const { return title_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitTitle();

    QString key_;
    QString title_;
    QToolButton* header_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QWidget* content_ = nullptr;
    bool open_ = false;
};

// A small grey explanatory text.
QLabel* makeSmallText(const QString& text, QWidget* parent = nullptr);
// A plain text that wraps at the width it is given.
QLabel* makeWrappedText(const QString& text, QWidget* parent = nullptr);
// A small red line at a dialog's foot, above its buttons, where it moves
// nothing typed in, or one that stands in place of content it replaces;
// hidden at first. A refusal at a control is a makeRefusalLineAfter line.
QLabel* makeRefusalText(QWidget* parent = nullptr);
// The refusal line of the control column holds last: it floats under that
// control (a FieldMessageLine) instead of taking room in column, so what
// follows stays where it is when the refusal comes and goes. Set its
// sentence with setMessage.
FieldMessageLine* makeRefusalLineAfter(QBoxLayout* column);
// Shows text on a refusal line of either kind (empty hides it) and reads
// the whole sentence it shows back.
void showRefusal(QLabel* line, const QString& text);
QString shownRefusal(const QLabel* line);

}  // namespace vantero
