#pragma once
// A check box whose text breaks into lines at its width instead of being
// cut or widening a narrow column past its edge; the box grows by the lines.
#include <QCheckBox>

namespace vantero {

class WrappingCheckBox final : public QCheckBox {
    Q_OBJECT
public:
    explicit WrappingCheckBox(const QString& text, QWidget* parent = nullptr);

    // The text as given, without the breaks put in for the width.
    const QString& fullText() const { return full_; }
    void setFullText(const QString& text);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rewrap(int width);

    QString full_;
};

}  // namespace vantero
