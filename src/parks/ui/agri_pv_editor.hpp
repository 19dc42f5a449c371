#pragma once
// The card "Landwirtschaftliche Doppelnutzung": the agri-PV switch, texts
// and clearances of groundSite.agri, its open points and its confirmation.
// It reads the project on every refresh and writes through the host.
#include <map>
#include <string>

#include "shell/form_host_card.hpp"

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace vantero {

class GermanNumberField;

class AgriPvEditor final : public FormHostCard {
    Q_OBJECT
public:
    explicit AgriPvEditor(FormHost& host, QWidget* parent = nullptr);
    void refresh() override;

    QCheckBox* enabledSwitch() const { return enabled_; }
    QCheckBox* reviewBox() const { return review_; }
    GermanNumberField* field(const std::string& key) const;
    // The open points shown, in order.
    QStringList openPoints() const;

private:
    void switchAgri(bool on);
    void confirm(bool on);

    QCheckBox* enabled_ = nullptr;
    QWidget* details_ = nullptr;
    std::map<std::string, GermanNumberField*> fields_;
    std::map<std::string, QString> refusals_;
    QVBoxLayout* points_ = nullptr;
    QStringList shownPoints_;
    QCheckBox* review_ = nullptr;
};

}  // namespace vantero
