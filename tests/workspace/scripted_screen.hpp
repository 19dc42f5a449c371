/*
 * Stands in for the screen and its file dialog, so that menu actions run without a window. A test
 * sets the answer fields first, runs an action, then reads the counters and lists to see what was
 * asked. Nothing resets the records between actions, so they add up over the life of the object.
 */
#pragma once
// Scripted answers for the project menu's dialogs: what the user picks,
// confirms or cancels, and a record of what the actions asked.
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "workspace/project_menu_actions.hpp"
#include "workspace/workspace_actions.hpp"

namespace vantero::test {

class ScriptedFileDialog final : public TextFileDialog {
public:
    // Empty means the user cancelled. The same answer is given on every call until the test
    // changes it.
    std::optional<std::filesystem::path> answer;
    std::string askedLabel;
    std::vector<std::string> askedExtensions;
    int asked = 0;

    std::optional<std::filesystem::path> chooseFile(const std::string& typeLabel,
                                                    const std::vector<std::string>& extensions) override {
        ++asked;
        askedLabel = typeLabel;
        askedExtensions = extensions;
        return answer;
    }
};

class ScriptedScreen final : public ProjectMenuScreen {
public:
    bool shown = true;
    std::vector<int> sections;
    // Answers are used up from the front, one per question.
    std::deque<bool> confirmations;
    std::vector<std::string> questions;
    bool saveAccepted = true;
    std::vector<std::pair<std::string, Json>> saved;
    ScriptedFileDialog files;
    // Empty stands for a cancelled wizard.
    std::optional<Json> wizardResult;
    int wizardShown = 0;
    std::optional<std::string> chosenProject;
    int projectDialogShown = 0;
    std::vector<std::string> pages;
    Completion pageDone;

    bool isShown() const override { return shown; }
    void selectWorkspaceSection(int index) override { sections.push_back(index); }
    bool confirmAction(const std::string& message) override {
        questions.push_back(message);
        // A question without a scripted answer is declined, so an unexpected one cannot let an
        // action go ahead; questions still records it.
        if (confirmations.empty()) return false;
        const bool answer = confirmations.front();
        confirmations.pop_front();
        return answer;
    }
    bool saveJsonWithDialog(const std::string& suggestedName, const Json& object) override {
        // Only an accepted save is recorded, so saved stays empty after a cancel.
        if (saveAccepted) saved.emplace_back(suggestedName, object);
        return saveAccepted;
    }
    TextFileDialog& textFileDialog() override { return files; }
    std::optional<Json> showNewProjectWizard() override {
        ++wizardShown;
        return wizardResult;
    }
    std::optional<std::string> showSavedProjectsDialog() override {
        ++projectDialogShown;
        return chosenProject;
    }
    void openMenuPage(std::string_view key, Completion done) override {
        pages.emplace_back(key);
        // Kept, not called: the page counts as open until the test runs pageDone itself. Opening
        // another page replaces it.
        pageDone = std::move(done);
    }
};

}  // namespace vantero::test
