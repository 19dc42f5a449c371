#pragma once
// The bifacial settings of a planner roof: switch, bifaciality, ground
// reflectance, rear-side losses, source and confirmation. It changes the
// roof's bifacial record in place (or replaces it) and then calls
// onChanged; the owner hands the roof again (rebind) after every change.
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "document/json.hpp"

class QCheckBox;
class QLabel;

namespace vantero {

class GermanNumberField;

class BifacialSettingsEditor final : public QWidget {
    Q_OBJECT
public:
    // identity: "<projectId>:<path of the roof>"; the fields are keyed by it.
    BifacialSettingsEditor(Json& roof, std::function<void()> onChanged, const QString& identity,
                           QWidget* parent = nullptr);

    void rebind(Json& roof, const QString& identity);

    QCheckBox* enabledSwitch() const { return enabled_; }
    // factor, albedo, rearLoss or source.
    GermanNumberField* field(const std::string& key) const;
    QCheckBox* confirmedBox() const { return confirmed_; }
    // A refusal of the switch or the check box, empty when none.
    QString message() const;

private:
    void render();
    void switchEnabled(bool on);
    void changeKey(const std::string& key, const Json& value, bool resetConfirmation);
    void store(Json bifacial, const std::string& control);

    Json* roof_;
    std::function<void()> onChanged_;
    QString identity_;
    Json shown_;
    std::map<std::string, std::string> refusals_;
    QCheckBox* enabled_ = nullptr;
    QWidget* details_ = nullptr;
    std::map<std::string, GermanNumberField*> fields_;
    QCheckBox* confirmed_ = nullptr;
    QLabel* message_ = nullptr;
};

}  // namespace vantero
