/*
 * Collects the paths that edits declare as their targets and tests whether a path belongs to them.
 * An EditTargetScope keeps its paths on a stack while it lives, noteDeclaredEditTargets adds those
 * of the outermost scope to the notes, and takeNotedEditTargets hands the notes out and clears
 * them. Stack and notes are shared statics without a lock, so all calls must stay on one thread.
 */
#include "workspace/edit_targets.hpp"

#include <algorithm>

namespace vantero {
namespace {

std::vector<std::vector<std::string>>& declaredTargetScopes() {
    static std::vector<std::vector<std::string>> scopes;
    return scopes;
}

struct EditTargetNotes {
    std::vector<std::string> paths;
    bool declared = false;
    bool undeclared = false;
};

EditTargetNotes& notedTargets() {
    static EditTargetNotes noted;
    return noted;
}

void addNotedTarget(const std::string& path) {
    std::vector<std::string>& paths = notedTargets().paths;
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
}

// "a.b" holds "a.b.c", not "a.bc".
bool editPathHolds(const std::string& outer, const std::string& inner) {
    return inner.size() >= outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
           (inner.size() == outer.size() || inner[outer.size()] == '.');
}

}  // namespace

EditTargetScope::EditTargetScope(std::vector<std::string> paths) { declaredTargetScopes().push_back(std::move(paths)); }

// Removes the newest entry, whichever scope it came from, so scopes must end in reverse order of
// their creation, as local variables do.
EditTargetScope::~EditTargetScope() { declaredTargetScopes().pop_back(); }

void noteDeclaredEditTargets() {
    if (declaredTargetScopes().empty()) {
        notedTargets().undeclared = true;
        return;
    }
    notedTargets().declared = true;
    // The outermost scope is the user's action; a write it runs (a field
    // path written for a whole section) is part of it.
    for (const std::string& declared : declaredTargetScopes().front()) addNotedTarget(declared);
}

NotedEditTargets takeNotedEditTargets() {
    EditTargetNotes& noted = notedTargets();
    // A single write outside a scope makes the flag false for everything noted since the last
    // call, though the paths are still returned.
    NotedEditTargets taken{std::move(noted.paths), noted.declared && !noted.undeclared};
    noted = EditTargetNotes{};
    return taken;
}

// Matches in both directions: the target "a.b" covers "a.b.c" below it and also "a", which
// contains it.
bool isInsideEditTargets(const std::string& path, const std::vector<std::string>& targets) {
    return std::any_of(targets.begin(), targets.end(),
                       [&](const std::string& target) { return editPathHolds(target, path) || editPathHolds(path, target); });
}

}  // namespace vantero
