#pragma once
// "Firmeneinstellungen": the editor of the installer's company profile (the
// seven texts and the logo that reports and documents name as their
// author). It stores only a profile the profile validation accepts, shows
// each refusal at its field, and never drops typed input without asking.
#include <QDialog>
#include <functional>
#include <map>
#include <string>

#include "document/json.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class WorkspaceModel;

inline constexpr const char* kDiscardCompanyChanges = "Die geänderten Firmendaten wurden nicht gespeichert. Verwerfen?";
inline constexpr const char* kLogoUnreadable = "Die Bilddatei kann nicht gelesen werden.";

class CompanyProfileEditor final : public QDialog {
    Q_OBJECT
public:
    // save stores the profile and throws the sentence of a refusal.
    using Save = std::function<void(const Json& profile)>;
    CompanyProfileEditor(const Json& profile, Save save, QWidget* parent = nullptr);

    // The profile as the fields show it now (texts not yet trimmed).
    Json editedProfile() const;
    // True while the fields differ from the profile the editor opened with.
    bool hasChanges() const;

    QLineEdit* field(const std::string& key) const;
    // The refusal shown under the field (empty when none).
    QString fieldError(const std::string& key) const;
    QLabel* fieldErrorLabel(const std::string& key) const;
    QLabel* logoPreview() const { return logoPreview_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* chooseLogoButton() const { return chooseLogo_; }
    QPushButton* removeLogoButton() const { return removeLogo_; }

    // "Speichern": checks every field; stores and closes only when all pass.
    void trySave();
    // "Logo wählen …": an image file through the file dialog.
    void chooseLogo();

private:
    void setLogo(const std::string& logo);
    // Shows the sentences of every field (or only key's); true when any field is refused.
    bool showFieldErrors(const Json& profile, bool onlyKey, const std::string& key);

    Save saveProfile_;
    Json original_;
    std::string logo_;
    std::map<std::string, QLineEdit*> fields_;
    std::map<std::string, QLabel*> errors_;
    QVBoxLayout* logoBox_ = nullptr;
    QLabel* logoPreview_ = nullptr;
    QLabel* general_ = nullptr;
    QPushButton* chooseLogo_ = nullptr;
    QPushButton* removeLogo_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Opens the editor over context with the workspace's current profile and
// stores through the workspace. True when a profile was stored.
bool showCompanyProfileEditor(QWidget* context, WorkspaceModel& model);

// The data URL of an image file (PNG, JPEG, GIF, WebP, SVG by its ending);
// throws a German sentence for a file too large or not readable as an
// image. The result still goes through the logo rule.
std::string logoDataUrlFromFile(const QString& path);

}  // namespace vantero
