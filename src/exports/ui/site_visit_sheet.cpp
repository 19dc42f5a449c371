#include "exports/ui/site_visit_sheet.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "document/error_sentence.hpp"
#include "exports/handoff_section.hpp"
#include "exports/site_visit.hpp"
#include "shell/dialog_look.hpp"
#include "shell/form_cards.hpp"

namespace vantero {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

bool multiLine(const std::string& key) {
    return key == "roofCondition" || key == "measurements" || key == "photoNotes" || key == "openNotes";
}

}  // namespace

SiteVisitSheet::SiteVisitSheet(const Json& site, QWidget* parent)
    : QDialog(parent), working_(site.is_object() ? deepCopyJson(site) : Json::object()) {
    setWindowTitle(QStringLiteral("Aufmaß- und Baustellenblatt"));
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Aufmaß- und Baustellenblatt"), this);
    title->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 16px;"));
    column->addWidget(title);
    QWidget* content = addScrollingContent(column, 680);
    resize(720, 760);  // the scrolling area about 680 × 650
    auto* body = new QVBoxLayout(content);
    body->addWidget(makeWrappedText(
        QStringLiteral("Angaben können vorab erfasst oder im ausgedruckten Blatt handschriftlich ergänzt werden."),
        content));
    body->addSpacing(14);
    for (const HandoffLabel& check : kSiteChecks) {
        auto* box = new QCheckBox(QString::fromUtf8(check.label), content);
        box->setChecked(jsonAt(working_, check.key) == Json(true));
        const std::string key = check.key;
        connect(box, &QCheckBox::toggled, this, [this, key](bool on) { working_[key] = on; });
        body->addWidget(box);
        checks_.emplace_back(key, box);
    }
    body->addSpacing(28);
    for (const HandoffLabel& detail : kSiteDetails) {
        body->addWidget(new QLabel(QString::fromUtf8(detail.label), content));
        auto* edit = new QPlainTextEdit(content);
        edit->setPlainText(qt(siteVisitInputText(jsonAt(working_, detail.key))));
        const int lines = multiLine(detail.key) ? 3 : 1;
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 14);
        if (!multiLine(detail.key)) edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        body->addWidget(edit);
        body->addSpacing(12);
        texts_.emplace_back(detail.key, edit);
    }
    error_ = new HintBox(QString(), content);
    error_->setVisible(false);
    body->addWidget(error_);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    save_ = new QPushButton(QStringLiteral("Angaben speichern"), this);
    save_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
}

QCheckBox* SiteVisitSheet::checkBox(const std::string& key) const {
    for (const auto& [k, box] : checks_) {
        if (k == key) return box;
    }
    return nullptr;
}

QPlainTextEdit* SiteVisitSheet::textInput(const std::string& key) const {
    for (const auto& [k, edit] : texts_) {
        if (k == key) return edit;
    }
    return nullptr;
}

void SiteVisitSheet::save() {
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& [key, edit] : texts_) texts.emplace_back(key, edit->toPlainText().toStdString());
    try {
        result_ = completeSiteVisit(working_, texts);
    } catch (...) {
        error_->setText(qt(errorSentence(std::current_exception())));
        error_->setVisible(true);
        return;
    }
    accept();
}

std::optional<Json> editSiteHandoffDetails(QWidget* context, const Json& site) {
    QPointer<SiteVisitSheet> sheet = new SiteVisitSheet(site, context);
    sheet->setModal(true);
    sheet->exec();
    std::optional<Json> result = sheet ? sheet->result() : std::nullopt;
    // The inputs go a moment after the sheet closed, as its closing animation ends.
    if (sheet) QTimer::singleShot(300, sheet, [sheet] { if (sheet) sheet->deleteLater(); });
    return result;
}

}  // namespace vantero
