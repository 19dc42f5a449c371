#include "results/ui/report_version_chooser.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/feedback.hpp"

namespace vantero {

namespace {

QPushButton* buildChip(const QString& text, QWidget* parent) {
    auto* chip = new QPushButton(buttonText(text), parent);
    chip->setObjectName(QStringLiteral("choiceChip"));
    chip->setCheckable(true);
    chip->setStyleSheet(QStringLiteral(
        "#choiceChip{border:1px solid #c9d0d5;border-radius:14px;padding:5px 14px;background:#ffffff;}"
        "#choiceChip:checked{background:#dcefe9;border-color:#16655D;color:#102E38;}"));
    return chip;
}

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
    description_ = new QLabel(this);
    description_->setWordWrap(true);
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
    description_->setText(shortChosen
                              ? QStringLiteral("Anlage und Kosten auf einen Blick, Stromgrafik, Belegungsbild und "
                                               "nächste Schritte – meist drei Seiten. Größere Flächen und längere "
                                               "Quellenangaben können weitere Seiten benötigen.")
                              : detailed);
}

void ReportVersionChooser::setDetailedContents(DetailedReportContents contents) {
    if (contents == contents_) return;
    contents_ = contents;
    setState(shortChosen_, enabled_);
}

QString ReportVersionChooser::description() const { return description_->text(); }

void ReportVersionChooser::choose(bool shortChosen) {
    // Checkable buttons toggle themselves; the chips show the kept state.
    setState(shortChosen_, enabled_);
    if (enabled_ && changed_) changed_(shortChosen);
}

}  // namespace vantero
