#pragma once
// The card "Elektrische Infrastruktur & Vermarktung" of a ground project:
// a summary of the park model, the button that opens the park form, and
// the park's open points.
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "document/json.hpp"
#include "shell/form_host_card.hpp"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantero {

// How the park form is shown: the previewed project, or nothing.
using GroundParkEditorRunner =
    std::function<std::optional<Json>(const Json& project, std::int64_t editRevision, QWidget* parent)>;

// Remembers the edit revision and project id, shows the park form on the
// current project and takes its result while card is still shown and the
// project neither changed nor was switched meanwhile ("Projekt inzwischen
// geändert. Parkplanung erneut öffnen."); the result is validated as a
// whole document first. A failure goes to the snack bar and leaves the
// project as it was.
void openGroundParkEditor(FormHost& host, QWidget* card, const GroundParkEditorRunner& runner = {});

class GroundParkInfrastructureCard final : public FormHostCard {
    Q_OBJECT
public:
    explicit GroundParkInfrastructureCard(FormHost& host, QWidget* parent = nullptr);
    void refresh() override;

    // Tests show the form through their own runner.
    void setEditorRunner(GroundParkEditorRunner runner) { runner_ = std::move(runner); }
    QLabel* summaryLabel() const { return summary_; }
    QPushButton* openButton() const { return open_; }
    QStringList openPoints() const { return shownPoints_; }

private:
    QLabel* summary_ = nullptr;
    QPushButton* open_ = nullptr;
    QVBoxLayout* points_ = nullptr;
    QStringList shownPoints_;
    GroundParkEditorRunner runner_;
};

}  // namespace vantero
