#pragma once
// The message line under a field (a refusal, a parse message, a hint that
// comes and goes with the value). It stands whole in room reserved for it:
// under a field made of label and input the field's own layout grows by
// its height, under a bare control in a column a spacer right below the
// control holds it; so the line covers nothing that follows, nothing above
// or beside the field moves when it comes or goes, and only what stands
// below makes way. Under a bare control outside a column (a grid cell) it
// floats over what follows, whole while the control is in use and its
// first line otherwise (the whole sentence is the control's tooltip then).
// Once the line goes (or shortens), its room stays empty while the control
// is shown, so nothing around the place the user works at closes up; it
// goes when the control is hidden or its page is shown anew.
// Clicks go through it to what lies underneath.
#include <QLabel>
#include <QPointer>
#include <QVector>

class QBoxLayout;
class QSpacerItem;

namespace vantero {

class FieldMessageLine final : public QLabel {
    Q_OBJECT
public:
    // under: the control the line stands below; the line is as wide as
    // widthSource (the field), or as under when none is given.
    explicit FieldMessageLine(QWidget* under, QWidget* widthSource = nullptr);
    ~FieldMessageLine() override;

    // Empty hides the line.
    void setMessage(const QString& text);
    // The whole sentence, also while the line shows it shortened.
    const QString& message() const { return message_; }
    // Floats over what follows even under a bare control in a column: for
    // a card whose inputs stay where they were seen while the line comes
    // and goes as the user types.
    void floatOverWhatFollows();
    // The room kept for a line that went or shortened goes: the page is
    // shown anew, so nothing moves under the hand.
    void letKeptRoomGo();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Re-hosts the line when the control moved to another page and puts it
    // under the control, shown while the control is.
    void follow();
    void watchChain();
    bool focusInside() const;
    // Whether room can be kept for the line: the control's own layout, or
    // the column that holds the control.
    bool hasRoom() const;
    // Keeps height free below the control (0: none).
    void reserve(int height);
    bool spacerHeld() const;
    void dropSpacer();

    QPointer<QWidget> under_;
    QPointer<QWidget> widthSource_;
    QVector<QPointer<QWidget>> watched_;
    QString message_;
    bool following_ = false;
    // The control's tooltip is the shortened sentence's, set here.
    bool tipSet_ = false;
    // The room held in the control's own layout's bottom margin, over the
    // margin it had.
    int reserved_ = 0;
    int ownBottom_ = 0;
    // The spacer holding the room below a bare control, in column_.
    QSpacerItem* spacer_ = nullptr;
    QPointer<QBoxLayout> column_;
    bool floats_ = false;
    bool lettingRoomGo_ = false;
};

// letKeptRoomGo for every message line on page.
void letKeptMessageRoomGo(QWidget* page);

}  // namespace vantero
