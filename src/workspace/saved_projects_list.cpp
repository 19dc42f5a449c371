/*
 * Holds the rows shown in a searchable, paged project list and builds the texts for a row. A
 * keystroke restarts a timer, and when it fires the text becomes the search and the first page
 * replaces the rows. Later pages are appended behind the rows already held, using that same
 * search. Deleting goes through the controller and then reloads the first page.
 */
#include "workspace/saved_projects_list.hpp"

#include <cstdio>
#include <vector>

#include "document/clock.hpp"
#include "document/trim_text.hpp"
#include "workspace/stored_projects.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

// Gives "" for a value that is no string or no valid instant, and the subtitle then leaves the
// time out.
std::string localTimeText(const Json& value) {
    if (!value.is_string()) return "";
    std::int64_t micros = 0;
    if (!parseIsoInstant(value.get<std::string>(), micros)) return "";
    // Integer division rounds toward zero, so a negative remainder takes one second off: -1
    // microsecond gives 0 - 1 = -1 s, not 0.
    const std::int64_t seconds = micros / 1000000 - (micros % 1000000 < 0 ? 1 : 0) +
                                 activeClock().localOffsetSeconds(micros);
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // The same correction for days: -1 s gives day 0 and rest -1, which becomes day -1 and 86399,
    // or 23:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int year = 0;
    unsigned month = 0, day = 0;
    civilFromDays(days, year, month, day);
    char text[40];
    std::snprintf(text, sizeof text, "%02u.%02u.%04d · %02d:%02d", day, month, year, static_cast<int>(rest / 3600),
                  static_cast<int>(rest % 3600 / 60));
    return text;
}

}  // namespace

SavedProjectsList::SavedProjectsList(WorkspaceController& controller)
    : controller_(controller), searchTimer_(controller.scheduler()) {
    loadProjectListPage();
}

void SavedProjectsList::loadProjectListPage(bool append) {
    ProjectListQuery query;
    query.search = searchText_;
    // One row more than a page is requested to learn whether more follow: 101 rows back set
    // hasMore_, yet only 100 are shown.
    query.limit = kProjectListPageSize + 1;
    query.offset = append ? static_cast<std::int64_t>(rows_.size()) : 0;
    const Json page = queryProjectList(controller_.store(), query);
    // The new list is built aside and stored at the end, so a query that throws leaves the shown
    // rows unchanged.
    Json rows = append ? rows_ : Json::array();
    for (std::size_t i = 0; i < page.size() && i < static_cast<std::size_t>(kProjectListPageSize); ++i) {
        rows.push_back(page[i]);
    }
    hasMore_ = page.size() > static_cast<std::size_t>(kProjectListPageSize);
    rows_ = std::move(rows);
}

void SavedProjectsList::onProjectSearchChanged(std::string text) {
    // The timer dies with this object, so a closed dialog never queries.
    searchTimer_.start(kProjectSearchDelay, [this, text = std::move(text)] {
        // Set here and not at the keystroke, so a page appended while the timer still runs
        // continues the search whose rows are shown.
        searchText_ = text;
        loadProjectListPage();
        if (searchApplied) searchApplied();
    });
}

void SavedProjectsList::deleteProject(const std::string& projectId) {
    controller_.deleteSavedProject(projectId);
    loadProjectListPage();
}

std::string projectRowTitle(const Json& row) {
    std::string title = valueText(jsonAt(row, "name"));
    const std::string variant = valueText(jsonAt(row, "variant_name"));
    if (!variant.empty()) title += " · " + variant;
    return title;
}

std::string projectRowSubtitle(const Json& row) {
    std::vector<std::string> parts;
    const std::string number = valueText(jsonAt(row, "project_no"));
    if (!isBlankText(number)) parts.push_back("Nr. " + number);
    for (const char* key : {"street", "city"}) {
        const std::string text = valueText(jsonAt(row, key));
        if (!isBlankText(text)) parts.push_back(text);
    }
    const std::string time = localTimeText(jsonAt(row, "updated"));
    if (!time.empty()) parts.push_back(time);
    std::string subtitle;
    for (const std::string& part : parts) {
        if (!subtitle.empty()) subtitle += " · ";
        subtitle += part;
    }
    return subtitle;
}

std::string deleteProjectQuestion(const Json& row) {
    return "Projekt „" + valueText(jsonAt(row, "name")) + "“ endgültig aus der lokalen Datenbank löschen?";
}

}  // namespace vantero
