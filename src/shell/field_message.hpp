#pragma once
// The message line under a field (a refusal, a parse message, a hint that
// comes and goes with the value). It stands just below the control it
// belongs to, whole, in room reserved for it below the control: the
// control's own layout grows by its height (a field made of label and
// input), else a gap opens after the control in its column. So the line
// covers nothing that follows, nothing above or beside the field moves when
// it comes or goes, and only what stands below the field makes way.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Re-hosts the line when the control moved to another page and puts it
    // under the control, shown while the control is.
    void follow();
    void watchChain();
    // Keeps height free below the control (0: none).
    void reserve(int height);

    QPointer<QWidget> under_;
    QPointer<QWidget> widthSource_;
    QVector<QPointer<QWidget>> watched_;
    QString message_;
    bool following_ = false;
    // The room held below the control: in its own layout's bottom margin
    // (over the margin it had), or as a gap after it in its column.
    int reserved_ = 0;
    int ownBottom_ = 0;
    QPointer<QBoxLayout> column_;
    QSpacerItem* gap_ = nullptr;
};

}  // namespace vantero
