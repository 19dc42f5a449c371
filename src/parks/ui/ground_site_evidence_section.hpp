#pragma once
// The card "Grundstück & Nachweise" of a ground project: origin, source and
// date of the area data, the use and grid references, the three stamped
// confirmations, then the agri-PV editor. It reads the project on every
// refresh and writes through the host; it keeps no copy.
#include <map>
#include <string>

#include "shell/form_host_card.hpp"

class QCheckBox;
class QComboBox;
class QLabel;

namespace vantero {

class AgriPvEditor;
class GermanNumberField;

class GroundSiteEvidenceSection final : public FormHostCard {
    Q_OBJECT
public:
    explicit GroundSiteEvidenceSection(FormHost& host, QWidget* parent = nullptr);
    void refresh() override;

    QComboBox* sourceKindChoice() const { return sourceKind_; }
    GermanNumberField* field(const std::string& key) const;
    // The confirmation of "boundary", "use" or "grid" and its subtitle.
    QCheckBox* confirmation(const std::string& kind) const;
    QLabel* confirmationSubtitle(const std::string& kind) const;
    AgriPvEditor* agriPvEditor() const { return agri_; }

private:
    struct Confirmation {
        QCheckBox* box = nullptr;
        QLabel* subtitle = nullptr;
    };
    void addField(const char* key, const char* label);
    void addConfirmation(const char* kind, const char* title);
    void confirm(const std::string& kind, bool on);

    QComboBox* sourceKind_ = nullptr;
    std::map<std::string, GermanNumberField*> fields_;
    std::map<std::string, Confirmation> confirmations_;
    std::map<std::string, QString> refusals_;
    AgriPvEditor* agri_ = nullptr;
};

}  // namespace vantero
