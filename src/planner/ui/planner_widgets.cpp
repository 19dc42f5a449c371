/*
 * Builds the labels, buttons, fields and boxes of a keyed column so that a refresh can run over
 * them again and again. Each helper hands the column a key and a lambda that makes the widget,
 * then brings what may have changed, such as text, value or enabled state, up to date on the
 * widget it gets back. What is set only inside the lambda, callbacks above all, stays as it was
 * when the widget was made. Callbacks should therefore read current state when they run instead of
 * relying on values captured for one refresh.
 */
#include "planner/ui/planner_widgets.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStringList>
#include <QStyle>
#include <QVBoxLayout>

#include "planner/ui/keyed_column.hpp"
#include "shell/feedback.hpp"
#include "shell/flow_layout.hpp"
#include "shell/form_cards.hpp"
#include "shell/wrapping_check_box.hpp"
#include "shell/german_number_field.hpp"
#include "shell/labelled_combo.hpp"
#include "shell/page_place.hpp"

namespace vantero {

namespace {

void setTextIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}


}  // namespace

HintBox* keyedHint(KeyedColumn& column, const QString& key, const QString& text) {
    auto* hint = column.widget<HintBox>(key, [&] { return new HintBox(text); });
    if (hint->text() != text) hint->setText(text);
    return hint;
}

// The choice between small and wrapped text counts only when the label is made; a later call under
// the same key changes just the words.
QLabel* keyedText(KeyedColumn& column, const QString& key, const QString& text, bool small) {
    auto* label = column.widget<QLabel>(key, [&] { return small ? makeSmallText(text) : makeWrappedText(text); });
    setTextIfChanged(label, text);
    return label;
}

QWidget* keyedButtonRow(KeyedColumn& column, const QString& key, const std::vector<RowButton>& buttons, int spacing) {
    // The button texts are part of the key: key "edit" with "A" and "B" gives "edit|A|B". Another
    // caption or order therefore asks for a new row, while a changed enabled state keeps the row
    // and is applied below. A changed action or flat flag alone does not replace the row.
    QString signature = key;
    for (const RowButton& b : buttons) signature += QStringLiteral("|") + b.text;
    auto* row = column.widget<QWidget>(signature, [&] {
        auto* w = new QWidget;
        auto* flow = new FlowLayout(w, spacing);
        for (const RowButton& b : buttons) {
            auto* button = new QPushButton(buttonText(b.text), w);
            button->setFlat(b.flat);
            QObject::connect(button, &QPushButton::clicked, button, [action = b.action] {
                if (action) action();
            });
            flow->addWidget(button);
        }
        return w;
    });
    // Direct children come back in the order they were created, which is the order of the list, so
    // the index pairs each button with its entry. Another kind of push button put into the row
    // would shift that pairing.
    const QList<QPushButton*> shown = row->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (int i = 0; i < shown.size() && i < static_cast<int>(buttons.size()); ++i) {
        shown[i]->setEnabled(buttons[static_cast<std::size_t>(i)].enabled);
    }
    return row;
}

QPushButton* keyedButton(KeyedColumn& column, const QString& key, const QString& text, bool enabled,
                         const std::function<void()>& action, bool flat) {
    auto* button = column.widget<QPushButton>(key, [&] {
        auto* b = new QPushButton(buttonText(text));
        b->setFlat(flat);
        QObject::connect(b, &QPushButton::clicked, b, [action] {
            if (action) action();
        });
        return b;
    });
    // Compared after buttonText, since the button holds the converted caption and not the raw one.
    if (button->text() != buttonText(text)) button->setText(buttonText(text));
    button->setEnabled(enabled);
    return button;
}

// Returns the part, not its host, and null as long as it has never been open. Once made, the part
// stays and is only hidden, so closing it does not move what stands below.
QWidget* keyedKeptRoom(KeyedColumn& column, const QString& key, bool open, const std::function<QWidget*()>& create,
                       Qt::Alignment alignment) {
    // Nothing is created for a part not yet needed, so it takes up no room before its first
    // opening.
    if (!open && !column.find(key)) return nullptr;
    // The column shows the host; the part inside it is what goes.
    auto* host = column.widget<QWidget>(key, [&] {
        auto* w = new QWidget;
        auto* layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget* part = create();
        part->setParent(w);
        QSizePolicy keepRoom = part->sizePolicy();
        // A hidden widget normally gives up its place in the layout; this flag makes the layout go
        // on reserving it.
        keepRoom.setRetainSizeWhenHidden(true);
        part->setSizePolicy(keepRoom);
        layout->addWidget(part, 0, alignment);
        return w;
    });
    // Relies on the part being the only item in the host's layout.
    QWidget* part = host->layout()->itemAt(0)->widget();
    // Comes before hiding, because Qt passes the focus of a widget being hidden on to another one.
    if (!open) releaseFocusFrom(part);
    part->setVisible(open);
    return part;
}

// The cast holds because the lambda creates a QPushButton; the key must not be shared with a
// keyedKeptRoom call that makes another kind of part. The result is null until the first opening,
// and callers have to allow for that.
QPushButton* keyedConfirmation(KeyedColumn& column, const QString& key, const QString& text, bool open,
                               const std::function<void()>& action) {
    auto* button = static_cast<QPushButton*>(keyedKeptRoom(column, key, open, [&] {
        auto* b = new QPushButton(buttonText(text));
        b->setFlat(true);
        QObject::connect(b, &QPushButton::clicked, b, [action] {
            if (action) action();
        });
        return b;
    }, Qt::AlignLeft));
    if (button && button->text() != buttonText(text)) button->setText(buttonText(text));
    return button;
}

GermanNumberField::Config keyedNumberConfig(const QString& key, const QString& label, const Json& value,
                                            const QString& errorText) {
    GermanNumberField::Config config;
    config.label = label;
    // Anything but a number, a string for instance, goes in as null.
    config.value = value.is_number() ? value : Json();
    config.identity = key;
    config.errorText = errorText;
    return config;
}

GermanNumberField* keyedNumber(KeyedColumn& column, const QString& key, const QString& label, const Json& value,
                               const std::function<void(std::optional<double>)>& onChanged, const QString& errorText,
                               const std::function<void()>& onInvalid) {
    const GermanNumberField::Config config = keyedNumberConfig(key, label, value, errorText);
    auto* field = column.widget<GermanNumberField>(key, [&] {
        auto* f = new GermanNumberField(config);
        f->fillColumnWidth();
        // A number arrives as a double, any other value as nullopt, so the caller can tell an
        // emptied field from 0.
        f->onChanged = [onChanged](const Json& v) {
            onChanged(v.is_number() ? std::optional<double>(v.get<double>()) : std::nullopt);
        };
        // Without an onInvalid handler, unreadable input is reported like an empty field, as
        // nullopt. With one, onChanged is not called here and the caller decides what happens to
        // the stored value.
        f->onInvalid = [onChanged, onInvalid] {
            if (onInvalid) {
                onInvalid();
            } else {
                onChanged(std::nullopt);
            }
        };
        return f;
    });
    field->configure(config);
    return field;
}

namespace {

// Shared base of the text and date fields: the number field with number mode off. A date kind also
// changes the label through dateFieldLabel.
GermanNumberField* keyedLineField(KeyedColumn& column, const QString& key, const QString& label,
                                  const std::string& value, const std::function<void(const std::string&)>& onChanged,
                                  bool reportOnFinish, std::optional<DateKind> date) {
    GermanNumberField::Config config;
    config.label = date ? QString::fromStdString(dateFieldLabel(label.toStdString(), *date)) : label;
    config.value = value;
    config.numberMode = false;
    config.identity = key;
    config.reportOnFinish = reportOnFinish;
    config.date = date;
    auto* field = column.widget<GermanNumberField>(key, [&] {
        auto* f = new GermanNumberField(config);
        f->fillColumnWidth();
        // A value that is not a string is reported as an empty string, so the callback needs no
        // case for null.
        f->onChanged = [onChanged](const Json& v) { onChanged(v.is_string() ? v.get<std::string>() : std::string()); };
        return f;
    });
    field->configure(config);
    return field;
}

}  // namespace

GermanNumberField* keyedTextField(KeyedColumn& column, const QString& key, const QString& label,
                                  const std::string& value, const std::function<void(const std::string&)>& onChanged,
                                  bool reportOnFinish) {
    return keyedLineField(column, key, label, value, onChanged, reportOnFinish, std::nullopt);
}

GermanNumberField* keyedDateField(KeyedColumn& column, const QString& key, const QString& label,
                                  const std::string& value, const std::function<void(const std::string&)>& onChanged) {
    // Dates are always reported on finishing, so the callback is not handed a half-typed day.
    return keyedLineField(column, key, label, value, onChanged, true, DateKind::Day);
}

LabelledCombo* keyedCombo(KeyedColumn& column, const QString& key, const QString& caption,
                          const std::vector<std::pair<QString, QString>>& entries, const QString& value,
                          const std::function<void(const QString&)>& onChosen, bool enabled) {
    auto* combo = column.widget<LabelledCombo>(key, [&] {
        auto* c = new LabelledCombo(caption);
        // Long entries (module names) must not widen the side column.
        c->comboBox()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // With this size policy the width hint follows these 12 characters, not the longest entry.
        c->comboBox()->setMinimumContentsLength(12);
        c->onChosen = onChosen;
        return c;
    });
    // The entries go in before the value, so that the value is set against the new list.
    combo->setEntries(entries);
    combo->setCurrentValue(value);
    combo->setEnabled(enabled);
    return combo;
}

// Returns the box, while the column holds a host with the box and, if given, the small line below
// it. The text and line are fixed when the host is made; changing them takes a new key.
QCheckBox* keyedCheck(KeyedColumn& column, const QString& key, const QString& text, bool checked, bool enabled,
                      const std::function<void(bool)>& onToggled, const QString& line) {
    auto* host = column.widget<QWidget>(key, [&] {
        auto* w = new QWidget;
        auto* layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        auto* box = new WrappingCheckBox(text, w);
        // Ignored makes the layout disregard the box's own width hint, so a long text does not
        // widen the column.
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Qt emits clicked for user action but not for setChecked, so a refresh does not report
        // back as a change.
        QObject::connect(box, &QCheckBox::clicked, box, [onToggled](bool on) { onToggled(on); });
        layout->addWidget(box);
        if (!line.isEmpty()) layout->addWidget(makeSmallText(line, w));
        return w;
    });
    auto* box = host->findChild<QCheckBox*>();
    // Keeps setChecked from emitting toggled to anyone connected to the returned box.
    const QSignalBlocker block(box);
    box->setChecked(checked);
    box->setEnabled(enabled);
    return box;
}

// The height applies when the gap is made; the same key with another height keeps the first one.
void keyedGap(KeyedColumn& column, const QString& key, int height) {
    column.widget<QWidget>(key, [&] {
        auto* w = new QWidget;
        w->setFixedHeight(height);
        return w;
    });
}

}  // namespace vantero
