#include "shell/german_number_field.hpp"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "forms/field_refusal.hpp"
#include "shell/field_edit_span.hpp"
#include "shell/field_message.hpp"

namespace vantero {

namespace {

constexpr int kFieldWidth = 330;

}  // namespace

GermanNumberField::GermanNumberField(const Config& config, QWidget* parent)
    : QWidget(parent), config_(config), state_(config.value, config.numberMode, config.decimals, config.date) {
    state_.setDateName(refusalLabel(config.label.toStdString()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    label_ = new QLabel(this);
    edit_ = new QLineEdit(this);
    help_ = new QLabel(this);
    help_->setWordWrap(true);
    help_->setStyleSheet(QStringLiteral("color: #5f6b7a; font-size: 11px;"));
    layout->addWidget(label_);
    layout->addWidget(edit_);
    layout->addWidget(help_);
    // The parse message and the owner's error float under the input, so
    // nothing below or beside the field moves when they come or go.
    error_ = new FieldMessageLine(this);
    setFixedWidth(kFieldWidth);
    edit_->setText(QString::fromStdString(state_.text()));
    connect(edit_, &QLineEdit::textEdited, this, &GermanNumberField::handleEdited);
    connect(edit_, &QLineEdit::editingFinished, this, &GermanNumberField::finishEdit);
    showState();
}

GermanNumberField::~GermanNumberField() {
    dropFieldEditSpan(this);
}

void GermanNumberField::configure(const Config& config) {
    const bool fresh = config.identity != config_.identity;
    // A new error of the owner is shown until the text passes its check again.
    if (config.errorText != config_.errorText) errorSettled_ = false;
    config_ = config;
    if (fresh) {
        state_ = NumberFieldState(config.value, config.numberMode, config.decimals, config.date);
    } else {
        state_.reconfigure(config.value, config.numberMode, config.emptyMeans, config.decimals, config.date);
    }
    state_.setDateName(refusalLabel(config.label.toStdString()));
    if (!state_.pending()) errorSettled_ = false;
    const QString text = QString::fromStdString(state_.text());
    if (edit_->text() != text) edit_->setText(text);
    showState();
}

void GermanNumberField::handleEdited(const QString& text) {
    // The keystrokes until the edit ends are judged as one edit.
    beginFieldEditSpan(this);
    const NumberFieldReport edited = state_.edit(text.toStdString());
    if (config_.check && !config_.errorText.isEmpty()) {
        errorSettled_ = edited.valid && config_.check(edited.value).isEmpty();
    }
    showState();
    if (!reportsOnFinish()) {
        state_.finish();
        const FieldEditSpanReport reporting(this);
        report(edited);
    }
}

void GermanNumberField::finishEdit() {
    const auto finished = state_.finish();
    if (finished) {
        const FieldEditSpanReport reporting(this);
        report(*finished);
    }
    endFieldEditSpan(this);
}

bool GermanNumberField::editPending() const { return state_.pending(); }

void GermanNumberField::report(const NumberFieldReport& result) {
    if (!result.valid) {
        if (onInvalid) onInvalid();
    } else if (onChanged) {
        onChanged(result.value);
    }
}

GermanNumberField* GermanNumberField::fieldOf(QWidget* w) {
    for (; w != nullptr; w = w->parentWidget()) {
        if (auto* field = qobject_cast<GermanNumberField*>(w)) return field;
        if (w->isWindow()) return nullptr;
    }
    return nullptr;
}

void GermanNumberField::finishFocusedEdit() {
    if (GermanNumberField* field = fieldOf(QApplication::focusWidget())) field->finishEdit();
}

void GermanNumberField::fillColumnWidth() {
    fillsColumn_ = true;
    setMinimumWidth(0);
    setMaximumWidth(kFieldWidth);
    label_->setWordWrap(true);
}

void GermanNumberField::showState() {
    if (label_->text() != config_.label) {
        label_->setText(config_.label);
        // Only a label too long for the field wraps; a short one keeps its
        // one-line height.
        label_->setWordWrap(fillsColumn_ || label_->fontMetrics().horizontalAdvance(config_.label) > kFieldWidth);
    }
    edit_->setEnabled(config_.enabled);
    edit_->setInputMethodHints(config_.numberMode ? Qt::ImhFormattedNumbersOnly : Qt::ImhNone);
    help_->setText(config_.helpText);
    help_->setVisible(!config_.helpText.isEmpty());
    fitWrappedLines();
    error_->setMessage(shownError());
}

void GermanNumberField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitWrappedLines();
}

void GermanNumberField::fitWrappedLines() {
    const int w = width() > 0 ? width() : kFieldWidth;
    QString fitting = QString::number(w);
    // The message line floats over the layout: it asks for no room.
    for (const QLabel* line : {label_, help_}) {
        fitting += QChar(u'\x1f') + (line->wordWrap() ? line->text() : QString()) + QChar(u'\x1e') +
                   line->font().key();
    }
    if (fitting == fittedTo_) return;
    fittedTo_ = fitting;
    // A label long enough to wrap too: a layout giving it one line's height
    // would show only the middle of its lines.
    for (QLabel* line : {label_, help_}) {
        int needed = 0;
        if (!line->text().isEmpty() && line->wordWrap()) {
            // A label's height for a width is never below its minimum: measured without it.
            line->setMinimumHeight(0);
            needed = line->heightForWidth(w);
        }
        if (line->minimumHeight() != needed) line->setMinimumHeight(needed);
    }
}

QString GermanNumberField::text() const { return edit_->text(); }

QString GermanNumberField::shownError() const {
    if (!state_.parseMessage().empty()) return QString::fromStdString(state_.parseMessage());
    return errorSettled_ ? QString() : config_.errorText;
}

QString GermanNumberField::labelText() const { return label_->text(); }

}  // namespace vantero
