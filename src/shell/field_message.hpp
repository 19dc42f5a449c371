#pragma once
// The message line under a field (a refusal, a parse message, a hint that
// comes and goes with the value). It takes no room in the layout: it floats
// just below the control it belongs to, over what follows, so that nothing
// below or beside the field moves when it comes or goes, and clicks go
// through it to the field underneath. While the focus is elsewhere it
// shrinks to its first line, so that it covers no more than the gap to the
// next row (the whole sentence is the control's tooltip then); back in the
// field, the whole sentence shows again.
#include <QLabel>
#include <QPointer>
#include <QVector>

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Re-hosts the line when the control moved to another page and puts it
    // under the control, shown while the control is.
    void follow();
    void watchChain();
    bool focusInside() const;

    QPointer<QWidget> under_;
    QPointer<QWidget> widthSource_;
    QVector<QPointer<QWidget>> watched_;
    QString message_;
    // The control's tooltip is the shortened sentence's, set here.
    bool tipSet_ = false;
    bool following_ = false;
};

}  // namespace vantero
