/*
 * Edits a site record in a modal sheet whose check boxes and texts are laid out from the tables
 * kSiteChecks and kSiteDetails. The two kinds reach the result by different paths: a toggled box
 * writes into the working copy at once, while texts stay in their inputs until save() collects
 * them. completeSiteVisit() then takes both and gives the result, or throws, which keeps the sheet
 * open with the error shown. The free function at the end runs the sheet and returns that result.
 */
#include "exports/ui/site_visit_sheet.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "document/error_sentence.hpp"
#include "exports/handoff_section.hpp"
#include "exports/site_visit.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/dialog_look.hpp"
#include "shell/form_cards.hpp"

namespace vantero {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Decides which input a key gets, and so whether texts_ or lines_ holds it.
bool multiLine(const std::string& key) {
    return key == "roofCondition" || key == "measurements" || key == "photoNotes" || key == "openNotes";
}

// A one-line field never stores a line break: one pasted into it reads as a blank.
std::string oneLine(const QString& text) {
    QString flat = text;
    // Each break character becomes a blank of its own, so "a\r\nb" ends up with two blanks between
    // a and b.
    for (const QChar c : {QChar(u'\n'), QChar(u'\r'), QChar(0x2028), QChar(0x2029)}) flat.replace(c, QLatin1Char(' '));
    return flat.toStdString();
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
        // Only a boolean true ticks the box. It is set before the signal is connected, so filling
        // the sheet writes nothing: a box that is never toggled leaves its key as it was, and a
        // missing key stays missing.
        box->setChecked(jsonAt(working_, check.key) == Json(true));
        const std::string key = check.key;
        connect(box, &QCheckBox::toggled, this, [this, key](bool on) { working_[key] = on; });
        body->addWidget(box);
        checks_.emplace_back(key, box);
    }
    body->addSpacing(28);
    for (const HandoffLabel& detail : kSiteDetails) {
        body->addWidget(new QLabel(QString::fromUtf8(detail.label), content));
        const QString value = qt(siteVisitInputText(jsonAt(working_, detail.key)));
        if (multiLine(detail.key)) {
            auto* edit = new QPlainTextEdit(value, content);
            // The height follows the font: with a line spacing of 16 pixels it is 16 * 3 + 14 =
            // 62.
            edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 3 + 14);
            body->addWidget(edit);
            texts_.emplace_back(detail.key, edit);
        } else {
            auto* edit = new QLineEdit(value, content);
            body->addWidget(edit);
            lines_.emplace_back(detail.key, edit);
        }
        body->addSpacing(12);
    }
    error_ = new HintBox(QString(), content);
    error_->setVisible(false);
    body->addWidget(error_);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    save_ = new QPushButton(QStringLiteral("Angaben speichern"), this);
    setAcceptingButton(save_);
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

// Null for a one-line key is part of the contract, as save() tells the two kinds apart by it; the
// same holds for lineInput().
QPlainTextEdit* SiteVisitSheet::textInput(const std::string& key) const {
    for (const auto& [k, edit] : texts_) {
        if (k == key) return edit;
    }
    return nullptr;
}

QLineEdit* SiteVisitSheet::lineInput(const std::string& key) const {
    for (const auto& [k, edit] : lines_) {
        if (k == key) return edit;
    }
    return nullptr;
}

void SiteVisitSheet::save() {
    std::vector<std::pair<std::string, std::string>> texts;
    for (const HandoffLabel& detail : kSiteDetails) {
        // The constructor gave each detail one kind of input, so just one of the two lookups finds
        // it and the texts keep the order of the table.
        if (QLineEdit* line = lineInput(detail.key)) texts.emplace_back(detail.key, oneLine(line->text()));
        if (QPlainTextEdit* edit = textInput(detail.key))
            texts.emplace_back(detail.key, edit->toPlainText().toStdString());
    }
    try {
        // When this throws, the assignment does not happen and result_ stays empty, so closing the
        // sheet afterwards returns nothing.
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
    // The sheet may be destroyed with its parent while exec() runs; the guarded pointer is then
    // null and nothing is returned.
    std::optional<Json> result = sheet ? sheet->result() : std::nullopt;
    // The inputs go a moment after the sheet closed, as its closing animation ends.
    if (sheet) QTimer::singleShot(300, sheet, [sheet] { if (sheet) sheet->deleteLater(); });
    return result;
}

}  // namespace vantero
