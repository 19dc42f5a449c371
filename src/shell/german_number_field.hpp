#pragma once
// The single-line input of every free number and text value of the forms.
// Number mode shows and reads German notation; the text being typed and
// its parse message survive every rebuild of the owner (configure()).
#include <QString>
#include <QWidget>
#include <functional>

#include "document/json.hpp"
#include "forms/number_field_state.hpp"

class QLabel;
class QLineEdit;

namespace vantero {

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
    };

    explicit GermanNumberField(const Config& config, QWidget* parent = nullptr);

    // The owner's rebuild: keeps the typed text where the rules say so.
    void configure(const Config& config);

    // A number, null (emptied number field) or the text (text mode).
    std::function<void(const Json&)> onChanged;
    // Instead of onChanged(null) when the number text cannot be read.
    std::function<void()> onInvalid;

    QLineEdit* lineEdit() const { return edit_; }
    QString text() const;
    // The parse message, else the owner's error; empty for none.
    QString shownError() const;
    QString labelText() const;
    const QString& identity() const { return config_.identity; }

private:
    void handleEdited(const QString& text);
    void showState();

    Config config_;
    NumberFieldState state_;
    QLabel* label_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QLabel* help_ = nullptr;
    QLabel* error_ = nullptr;
};

}  // namespace vantero
