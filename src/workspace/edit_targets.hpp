#pragma once
// What the user action in progress is about. The controller declares the
// path of every value it writes (setProjectField: its path;
// storePlannerState: the planner), and a writer that changes a section in
// place declares its section with an EditTargetScope. The edit watch takes the notes after
// each change and names only what changed outside them. Main thread only.
#include <string>
#include <vector>

namespace vantero {

struct NotedEditTargets {
    std::vector<std::string> paths;
    // True when every change since the last take declared its target;
    // false after a plain markProjectChanged or a commitProjectEdit outside
    // any scope, and when nothing was noted.
    bool known = false;
};

// While one lives, every change committed counts as one about its paths;
// scopes opened inside it (setProjectField's own) add nothing.
class EditTargetScope {
public:
    explicit EditTargetScope(std::vector<std::string> paths);
    ~EditTargetScope();
    EditTargetScope(const EditTargetScope&) = delete;
    EditTargetScope& operator=(const EditTargetScope&) = delete;
};

// Called for every committed change: notes the open scopes' paths, or an
// unknown target when none is open.
void noteDeclaredEditTargets();
// The notes since the last take, emptied.
NotedEditTargets takeNotedEditTargets();

// Whether path lies inside one of targets (equal, below or above it).
bool isInsideEditTargets(const std::string& path, const std::vector<std::string>& targets);

}  // namespace vantero
