#pragma once
// The frame around the page of the current section: the choice between
// guided input and open expert options, the hint banner of the last jump
// (floating at the foot of the visible page, so opening and closing it
// moves no field), and the page itself inside the anchor "route.<index>". It owns the
// workspace's jump target, which outlives section and project switches.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <string>

#include "shell/workspace_page.hpp"

class QLabel;
class QPushButton;
class QVBoxLayout;
class QFrame;

namespace vantero {

class JumpTarget;
class JumpTargetScope;
class SectionAnchor;
class WorkspaceModel;

class WorkspacePageFrame final : public QWidget {
    Q_OBJECT
public:
    WorkspacePageFrame(WorkspaceModel& model, OpenSection openSection, QWidget* parent = nullptr);
    ~WorkspacePageFrame() override;
    // Shows the section's page: a new page when the section or the page's
    // key changed, else the shown page refreshes in place.
    void showSection(int index);
    void refresh();
    // After "Fortsetzen" (or a step of the overview) opened a section.
    void showNextStep();
    // "Fortsetzen" or a step of the overview: opens the step's section and,
    // where its reason names a field, lands on that field's card with the
    // reason as hint; else on the step's own place (target, a field path
    // or a card's mark), its first field focused; without either the page
    // shows its next step.
    void openPlanningStep(int route, const std::string& reason, const std::string& target = {});

    JumpTarget* jumpTarget() const { return jumpTarget_; }
    WorkspacePage* page() const { return page_; }
    int sectionIndex() const { return index_; }

private:
    WorkspacePage* buildSectionPage(int index);
    void buildPage(int index, const std::string& key);
    std::string pageKey(int index);
    void updateJumpWidgets();
    void placeBanner();
    // After a new jump: the place it names on the shown page, when no
    // anchor of that name brings itself into view.
    void revealJump();
    bool eventFilter(QObject* watched, QEvent* event) override;

    WorkspaceModel& model_;
    OpenSection openSection_;
    JumpTarget* jumpTarget_ = nullptr;
    JumpTargetScope* scope_ = nullptr;
    QPushButton* guided_ = nullptr;
    QPushButton* expert_ = nullptr;
    QPointer<QFrame> banner_;
    QPointer<QWidget> bannerHost_;
    QLabel* bannerText_ = nullptr;
    QPointer<SectionAnchor> anchor_;
    QPointer<WorkspacePage> page_;
    int index_ = -1;
    std::string key_;
    int revealedJump_ = 0;
    std::uint64_t listener_ = 0;
};

}  // namespace vantero
