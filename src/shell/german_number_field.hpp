#pragma once
// The single-line input of every free number and text value of the forms.
// Number mode shows and reads German notation; the text being typed and
// its parse message survive every rebuild of the owner (configure()).
// A number field reports its value when the edit ends (Enter, focus
// leaving, a click elsewhere, a shortcut, closing the window), never the
// partial texts on the way ("4.8" while "4.800" is being typed); a text it
// refuses reports nothing, so the value from before the edit stays. The
// owner's refusal goes when an edit ends on another readable text, changed
// from the stored value or not; an owner that refuses that text gives its
// sentence again.
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "document/json.hpp"
#include "forms/number_field_state.hpp"

class QLabel;
class QLineEdit;

namespace vantero {

class FieldMessageLine;

class GermanNumberField final : public QWidget {
    Q_OBJECT
public:
    struct Config {
        QString label;
        Json value;
        bool numberMode = true;
        bool enabled = true;
        QString errorText;  // the owner's error, shown while there is no parse message
        QString helpText;
        QString identity;   // a new identity starts a fresh field
        // What the owner stores for an emptied number field (see
        // NumberFieldState::reconfigure).
        Json emptyMeans;
        // The decimals a stored real is shown with; nothing for the
        // significant digits of numberFieldDisplayText.
        std::optional<int> decimals;
        // A text field whose text is read when the edit ends (a date, a
        // month); other text fields report every change.
        bool reportOnFinish = false;
        // A date or month field (text mode): shows the stored date as
        // TT.MM.JJJJ (MM.JJJJ), reads it typed either way and reports it in
        // its stored form when the edit ends; a text that names no date is
        // refused at the field and reports nothing.
        std::optional<DateKind> date;
        // The owner's check of a value before it is reported: its refusal,
        // empty when the value would be taken. With it, the owner's error
        // goes as soon as the text being typed would pass.
        std::function<QString(const Json& value)> check;
    };

    explicit GermanNumberField(const Config& config, QWidget* parent = nullptr);
    ~GermanNumberField() override;

    // The owner's rebuild: keeps the typed text where the rules say so.
    void configure(const Config& config);
    // The owner's error for the value shown, given later than configure
    // (a rule between this value and another, said on saving); empty
    // drops it. It goes as that of configure does.
    void showOwnerError(const QString& sentence);

    // A number, null (emptied number field) or the text (text mode).
    std::function<void(const Json&)> onChanged;
    // At the end of an edit whose number text cannot be read; nothing is
    // reported as a value then.
    std::function<void()> onInvalid;

    // Ends the edit: reports the text typed since the last end, if any.
    void finishEdit();
    // True while typed text has not been reported yet.
    bool editPending() const;
    // The field that holds w (w or an ancestor), or null.
    static GermanNumberField* fieldOf(QWidget* w);
    // Ends the edit of the field that has keyboard focus, if any.
    static void finishFocusedEdit();

    // Narrows below the form's field width when its column is narrower;
    // the label then wraps when it is longer than the field.
    void fillColumnWidth();

    QLineEdit* lineEdit() const { return edit_; }
    // The text for editing (what was typed, or the value ungrouped); the
    // input shows it grouped while the field is not in edit.
    QString text() const;
    // The parse message, else the owner's error; empty for none.
    QString shownError() const;
    QString labelText() const;
    // A field of figures; a text field (a name, an id, a postal code) is not.
    bool numberMode() const { return config_.numberMode; }
    const QString& identity() const { return config_.identity; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Input;

    // Shows the text for editing, or, not editing and nothing typed or
    // refused, the figure grouped.
    void showText(bool editing);
    // Wrapped label, help and error lines hold the height their text needs at the
    // field's width, so a layout that sizes by hints never cuts them.
    void fitWrappedLines();
    void handleEdited(const QString& text);
    void report(const NumberFieldReport& report);
    bool reportsOnFinish() const { return config_.numberMode || config_.reportOnFinish || config_.date; }
    void showState();

    Config config_;
    NumberFieldState state_;
    QLabel* label_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QLabel* help_ = nullptr;
    FieldMessageLine* error_ = nullptr;
    bool fillsColumn_ = false;
    // What the wrapped lines were last fitted to: a refresh that changes
    // neither text, font nor width leaves their heights and the page's
    // layout alone.
    QString fittedTo_;
    // The text being typed passes the owner's check, so its error is not
    // shown until the edit ends.
    bool errorSettled_ = false;
    // The text the field held when the owner gave its error: an edit that
    // ends on another readable text ends that refusal.
    std::optional<std::string> errorGivenFor_;
    void noteOwnerError();
};

}  // namespace vantero
