#pragma once
// The state behind the saved projects dialog: the shown rows of the store's
// project list, paging by 100 and the search that runs 180 ms after the
// last keystroke. Main thread only.
#include <chrono>
#include <functional>
#include <string>

#include "document/json.hpp"
#include "workspace/scheduler.hpp"

namespace vantero {

class WorkspaceController;

inline constexpr int kProjectListPageSize = 100;
inline constexpr std::chrono::milliseconds kProjectSearchDelay{180};

class SavedProjectsList {
public:
    // Loads the first page at once; the store must be open.
    explicit SavedProjectsList(WorkspaceController& controller);
    SavedProjectsList(const SavedProjectsList&) = delete;
    SavedProjectsList& operator=(const SavedProjectsList&) = delete;

    // The first page, or with append the page behind the shown rows.
    void loadProjectListPage(bool append = false);
    // Restarts the search timer; when it fires the text becomes the search
    // and the first page is loaded, then searchApplied runs.
    void onProjectSearchChanged(std::string text);
    // Deletes a stored project (the open one too) and loads the first page
    // anew; on failure the rows stay as they were.
    void deleteProject(const std::string& projectId);

    const std::string& searchText() const { return searchText_; }
    const Json& rows() const { return rows_; }
    bool hasMore() const { return hasMore_; }
    bool searchPending() const { return searchTimer_.pending(); }

    // After a search has been applied (the list jumps to its top).
    std::function<void()> searchApplied;

private:
    WorkspaceController& controller_;
    std::string searchText_;
    Json rows_ = Json::array();
    bool hasMore_ = false;
    OneShotTimer searchTimer_;
};

// The row's name, with " · <variant_name>" when set.
std::string projectRowTitle(const Json& row);
// "Nr. <project_no> · <street> · <city> · dd.MM.yyyy · HH:mm" with the
// parts that apply; the time in local time.
std::string projectRowSubtitle(const Json& row);
// "Projekt „<name>“ endgültig aus der lokalen Datenbank löschen?"
std::string deleteProjectQuestion(const Json& row);

}  // namespace vantero
