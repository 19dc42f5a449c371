/*
 * Offers two chips for the report version and describes the chosen one below them. The owner
 * decides the state: a click goes to choose, which puts the chips back to the kept state and
 * passes the wish to the callback, and the display changes only when the owner calls setState.
 * setDetailedContents changes the wording for the detailed report and redraws through setState as
 * well.
 */
#include "results/ui/report_version_chooser.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/feedback.hpp"

namespace vantero {

namespace {

// The style rules select by the object name choiceChip, and the :checked rule works only on a
// checkable button, so all three settings belong together.
QPushButton* buildChip(const QString& text, QWidget* parent) {
    auto* chip = new QPushButton(buttonText(text), parent);
    chip->setObjectName(QStringLiteral("choiceChip"));
    chip->setCheckable(true);
    chip->setStyleSheet(QStringLiteral(
        "#choiceChip{border:1px solid #c9d0d5;border-radius:14px;padding:5px 14px;background:#ffffff;}"
        "#choiceChip:checked{background:#dcefe9;border-color:#16655D;color:#102E38;}"));
    return chip;
}

// The description of the chosen version, as tall as the longest of the two,
// so that choosing the other one moves nothing below it.
class VersionDescription final : public QLabel {
public:
    explicit VersionDescription(QWidget* parent) : QLabel(parent) { setWordWrap(true); }
    // The height also depends on other_, which QLabel does not know about, so the layout has to be
    // told to ask for the size again.
    void setTexts(const QString& shown, const QString& other) {
        other_ = other;
        setText(shown);
        updateGeometry();
    }
    // Measures the hidden text at the same inner width as the shown one and returns the larger
    // height. If the shown text needs 48 px and the other 64, the label takes 64 in both states.
    int heightForWidth(int width) const override {
        const int own = QLabel::heightForWidth(width);
        if (other_.isEmpty()) return own;
        const QMargins m = contentsMargins();
        // The lower bound of 1 keeps the width positive when the margins exceed it: width 10 with
        // margins of 8 on both sides would give -6. The great height keeps the measured text from
        // being limited by the box.
        const QRect room(0, 0, std::max(1, width - m.left() - m.right()), 100000);
        const int other = fontMetrics().boundingRect(room, Qt::TextWordWrap | int(alignment()), other_).height() +
                          m.top() + m.bottom();
        return std::max(own, other);
    }
    QSize sizeHint() const override {
        const QSize own = QLabel::sizeHint();
        return {own.width(), heightForWidth(own.width())};
    }
    // Keeps a tight layout from squeezing the label below the height of the longer text, which
    // would bring back the jump between versions.
    QSize minimumSizeHint() const override {
        const QSize own = QLabel::minimumSizeHint();
        return {own.width(), std::max(own.height(), heightForWidth(own.width()))};
    }

private:
    QString other_;
};

}  // namespace

ReportVersionChooser::ReportVersionChooser(bool shortChosen, bool enabled, std::function<void(bool)> changed,
                                           QWidget* parent)
    : QWidget(parent), changed_(std::move(changed)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* question = new QLabel(QStringLiteral("Welche Fassung möchten Sie dem Kunden geben?"), this);
    question->setWordWrap(true);
    layout->addWidget(question);
    auto* chips = new QHBoxLayout();
    chips->setSpacing(8);
    shortChip_ = buildChip(QStringLiteral("Kurz & verständlich"), this);
    detailedChip_ = buildChip(QStringLiteral("Ausführlich mit Nachweisen"), this);
    chips->addWidget(shortChip_);
    chips->addWidget(detailedChip_);
    chips->addStretch(1);
    layout->addLayout(chips);
    description_ = new VersionDescription(this);
    layout->addWidget(description_);
    auto* note = new QLabel(QStringLiteral("Gleicher Planstand, gleiche Zahlen. Das vollständige Planungspaket enthält "
                                           "beide Fassungen und die Installationsunterlagen."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    // A click only reports the wish; the owner sets the state it keeps.
    connect(shortChip_, &QPushButton::clicked, this, [this] { choose(true); });
    connect(detailedChip_, &QPushButton::clicked, this, [this] { choose(false); });
    setState(shortChosen, enabled);
}

// Sets the chips as exact opposites and fills both descriptions. setChecked does not emit clicked,
// so calling this from the owner's callback does not start another round. The enabled flag is only
// kept here; choose reads it to decide whether a click is reported.
void ReportVersionChooser::setState(bool shortChosen, bool enabled) {
    enabled_ = enabled;
    shortChosen_ = shortChosen;
    shortChip_->setChecked(shortChosen);
    detailedChip_->setChecked(!shortChosen);
    QString detailed;
    switch (contents_) {
        case DetailedReportContents::PaymentPlan:
            detailed = QStringLiteral("Verlinkter Wegweiser und PDF-Lesezeichen führen zu Berechnungsgrundlagen, "
                                      "technischen Angaben, Jahreswerten, Zahlungsplänen und Prüfpunkten.");
            break;
        case DetailedReportContents::NoPaymentPlan:
            detailed = QStringLiteral("Verlinkter Wegweiser und PDF-Lesezeichen führen zu Berechnungsgrundlagen, "
                                      "technischen Angaben, Jahreswerten und Prüfpunkten.");
            break;
        case DetailedReportContents::SharedSupply:
            detailed = QStringLiteral("Verlinkter Wegweiser und PDF-Lesezeichen führen zu Gebäudeversorgung, "
                                      "Zuteilung, Betreiber und Teilnehmern, Berechnungsgrundlagen, technischen "
                                      "Angaben und Prüfpunkten.");
            break;
    }
    const QString brief = QStringLiteral(
        "Anlage und Kosten auf einen Blick, Stromgrafik, Belegungsbild und nächste Schritte – meist drei Seiten. "
        "Größere Flächen und längere Quellenangaben können weitere Seiten benötigen.");
    // The cast holds because the constructor assigns description_ a VersionDescription and nothing
    // else replaces it. Both texts are passed each time, the shown one first, so the height stays
    // equal for either choice.
    static_cast<VersionDescription*>(description_)->setTexts(shortChosen ? brief : detailed,
                                                             shortChosen ? detailed : brief);
}

// A change while the short version is shown still matters: the hidden detailed text sets the
// reserved height.
void ReportVersionChooser::setDetailedContents(DetailedReportContents contents) {
    if (contents == contents_) return;
    contents_ = contents;
    setState(shortChosen_, enabled_);
}

QString ReportVersionChooser::description() const { return description_->text(); }

// With the short version kept, a click on the detailed chip leaves both chips checked for a
// moment; setState unchecks the detailed one and the callback gets false. A click on the chip
// already chosen is reported too, so the owner must accept a repeated value.
void ReportVersionChooser::choose(bool shortChosen) {
    // Checkable buttons toggle themselves; the chips show the kept state.
    setState(shortChosen_, enabled_);
    if (enabled_ && changed_) changed_(shortChosen);
}

}  // namespace vantero
