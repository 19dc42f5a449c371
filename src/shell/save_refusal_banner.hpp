#pragma once
// The refusal of the last save, below every page until a save succeeds:
// its sentence with the way out, and "Zum Feld" when the sentence names the
// field that mends it.
#include <QFrame>
#include <functional>
#include <string>

#include "document/refusal_place.hpp"

class QLabel;
class QPushButton;

namespace vantero {

class SaveRefusalBanner final : public QFrame {
    Q_OBJECT
public:
    using Jump = std::function<void(const RefusalPlace& place)>;
    SaveRefusalBanner(Jump jump, QWidget* parent = nullptr);
    // Shows sentence, or hides the banner for an empty one.
    void showRefusal(const std::string& sentence);

    QLabel* text() const { return text_; }
    QPushButton* jumpButton() const { return jumpButton_; }

private:
    Jump jump_;
    std::string shown_;
    QLabel* text_ = nullptr;
    QPushButton* jumpButton_ = nullptr;
};

}  // namespace vantero
