#pragma once
// How a long study learns that its job was cancelled: the worker hands in
// a check that throws once the job ends; an empty check never stops.
#include <functional>

namespace vantero {

using CancelCheck = std::function<void()>;

// Runs the check when there is one; called between the steps of a study.
inline void checkNotCancelled(const CancelCheck& check) {
    if (check) check();
}

}  // namespace vantero
