#pragma once
// A flat button for a list entry: its title and small subtitle wrap at the
// button's width, even inside a long run without blanks, so a long text
// makes the entry taller, never the page wider.
#include <QPushButton>

class QLabel;

namespace vantero {

class WrappingButton final : public QPushButton {
    Q_OBJECT
public:
    explicit WrappingButton(QWidget* parent = nullptr);

    // An empty subtitle hides its line.
    void setTexts(const QString& title, const QString& subtitle);
    QString title() const;
    QString subtitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

private:
    QString titleText_;
    QString subtitleText_;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
};

}  // namespace vantero
