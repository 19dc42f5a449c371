#pragma once
// The variant group of the open project as the variants page lists it,
// loaded from the store only when the store, the open project or its group
// changed since the last read; the open project's own entry follows the
// document in memory.
#include <cstdint>
#include <string>
#include <vector>

#include "workspace/workspace_controller.hpp"

namespace vantero {

class VariantGroupCache {
public:
    // Up to eight entries, newest first; the open project first when it is
    // not stored yet. Throws what listGroupVariants throws.
    const std::vector<GroupVariant>& entries(WorkspaceController& controller);
    // How many times the store was read (for tests and benchmarks).
    int loads() const { return loads_; }

private:
    struct Key {
        const void* connection = nullptr;
        std::int64_t dataVersion = 0;
        std::int64_t changes = 0;
        std::int64_t variantRevision = 0;
        std::int64_t companyRevision = 0;
        std::string projectId;
        std::string groupId;
        bool operator==(const Key&) const = default;
    };
    Key keyOf(WorkspaceController& controller) const;

    bool loaded_ = false;
    Key key_;
    std::int64_t openEditRevision_ = -1;
    std::vector<GroupVariant> entries_;
    int loads_ = 0;
};

}  // namespace vantero
