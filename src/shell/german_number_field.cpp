#include "shell/german_number_field.hpp"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <utility>

#include "forms/field_refusal.hpp"
#include "shell/field_edit_span.hpp"
#include "shell/field_message.hpp"

namespace vantero {

namespace {

constexpr int kFieldWidth = 330;

}  // namespace

// The input of a number field. Entered by click, Tab or a dialog's opening,
// it holds its value selected, so typing replaces it; a second click places
// the caret, as in a spreadsheet (a text field selects on Tab only). Left,
// it shows its figure grouped.
class GermanNumberField::Input final : public QLineEdit {
public:
    Input(GermanNumberField* owner) : QLineEdit(owner), owner_(owner) {}

protected:
    void focusInEvent(QFocusEvent* event) override {
        owner_->showText(true);
        const Qt::FocusReason reason = event->reason();
        // A text field's click places the caret as usual; a figure is replaced whole.
        selectOnPress_ = reason == Qt::MouseFocusReason && owner_->config_.numberMode;
        QLineEdit::focusInEvent(event);
        // QLineEdit selects on Tab and shortcuts; a dialog's first field too.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
            selectAll();
        }
    }
    void focusOutEvent(QFocusEvent* event) override {
        selectOnPress_ = false;
        held_ = false;
        QLineEdit::focusOutEvent(event);
        owner_->state_.leave();
        owner_->showText(false);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (selectOnPress_ && event->button() == Qt::LeftButton) {
            selectOnPress_ = false;
            held_ = true;
            selectAll();
            event->accept();
            return;
        }
        selectOnPress_ = false;
        QLineEdit::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // The press that entered the field selected it all; its drag does not undo that.
        if (held_) return;
        QLineEdit::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (std::exchange(held_, false)) return;
        QLineEdit::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Keys sent without the focus edit the text for editing, never the grouped one.
        owner_->showText(true);
        QLineEdit::keyPressEvent(event);
    }

private:
    GermanNumberField* owner_;
    bool selectOnPress_ = false;
    bool held_ = false;
};

GermanNumberField::GermanNumberField(const Config& config, QWidget* parent)
    : QWidget(parent), config_(config), state_(config.value, config.numberMode, config.decimals, config.date) {
    state_.setDateName(refusalLabel(config.label.toStdString()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    label_ = new QLabel(this);
    edit_ = new Input(this);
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
    showText(false);
    connect(edit_, &QLineEdit::textEdited, this, &GermanNumberField::handleEdited);
    connect(edit_, &QLineEdit::editingFinished, this, &GermanNumberField::finishEdit);
    noteOwnerError();
    showState();
}

void GermanNumberField::noteOwnerError() {
    if (config_.errorText.isEmpty()) {
        errorGivenFor_.reset();
    } else if (!state_.pending()) {
        // Typing still under way is not what the owner judged.
        errorGivenFor_ = state_.text();
    }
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
    noteOwnerError();
    showText(edit_->hasFocus());
    showState();
}

void GermanNumberField::showOwnerError(const QString& sentence) {
    Config config = config_;
    config.errorText = sentence;
    configure(config);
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
    // The refusal was of another text: the owner, told the new one, says
    // again what it refuses, and an accepted value (the stored one typed
    // back, which changes nothing and redraws nothing) leaves no refusal.
    if (errorGivenFor_ && state_.parseMessage().empty() && state_.text() != *errorGivenFor_) {
        config_.errorText.clear();
        errorGivenFor_.reset();
        errorSettled_ = false;
        showState();
    }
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
    // The message line keeps its own room (in the margin below).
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

void GermanNumberField::showText(bool editing) {
    QString text = QString::fromStdString(state_.text());
    // A text being typed or refused stays as typed; a year is never grouped.
    const bool left = !editing && !state_.pending() && state_.parseMessage().empty();
    if (left && config_.numberMode && !labelNamesYear(config_.label.toStdString())) {
        text = QString::fromStdString(numberFieldLeftText(state_.text(), labelNamesMoney(config_.label.toStdString())));
    }
    if (edit_->text() == text) return;
    // A selection of the whole figure stays whole in its other form.
    const bool allSelected = !edit_->text().isEmpty() && edit_->selectedText() == edit_->text();
    edit_->setText(text);
    if (allSelected) edit_->selectAll();
}

QString GermanNumberField::text() const { return QString::fromStdString(state_.text()); }

QString GermanNumberField::shownError() const {
    if (!state_.parseMessage().empty()) return QString::fromStdString(state_.parseMessage());
    return errorSettled_ ? QString() : config_.errorText;
}

QString GermanNumberField::labelText() const { return label_->text(); }

}  // namespace vantero
