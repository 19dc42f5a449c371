#pragma once
// The site planner's own undo and redo: a linear history of at most 40
// snapshots of the planner screen (the project as it stood and the view
// state), each held as zlib-compressed canonical JSON.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/json.hpp"
#include "planner/project_snapshot_text.hpp"
#include "planner/snapshot_compression.hpp"

namespace vantero {

inline constexpr std::size_t kMaxUndoEntries = 40;
inline constexpr const char* kNoFurtherEditStep = "Kein weiterer Bearbeitungsschritt.";

// One snapshot as the deflated pieces whose zlib stream holds its text.
// Pieces that did not change (the weather of the project, mostly) are
// shared between entries instead of being held once per entry.
struct UndoEntry {
    std::vector<std::shared_ptr<const DeflatedPiece>> pieces;
    // Names the step, so the window can tell whether the planner stepped
    // since another edit; a replaced entry keeps it.
    std::uint64_t step = 0;
    // The snapshot as the planner's own step left it, where edits made
    // beside the planner were taken into the entry since; else empty.
    std::vector<std::shared_ptr<const DeflatedPiece>> stepPieces;
};

// The entry's zlib stream.
CompressedBytes undoEntryBytes(const UndoEntry& entry);

struct PlannerUndoHistory {
    std::vector<UndoEntry> entries;
    // Position of the current entry; −1 while empty.
    std::ptrdiff_t index = -1;
    // Canonical text of the snapshot last stored, replaced or stepped to.
    std::string lastText;
    // Counts the pushes that added an entry: a step is still the latest
    // pushed while the count stands.
    std::uint64_t pushes = 0;
    // The text of the project the snapshots are taken of, kept with the
    // history so that a screen opened again finds it written.
    std::shared_ptr<ProjectTextCache> projectText = std::make_shared<ProjectTextCache>();
    // The step name the last pushed entry took.
    std::uint64_t lastStep = 0;
};

// The current entry's step name; 0 while empty.
std::uint64_t currentUndoStep(const PlannerUndoHistory& history);

// A snapshot's canonical text in parts, and the deflated pieces that join
// to the same text. The parts point into `owned` or into a text that
// outlives the push (the project's cached text); a long project text is
// then neither copied nor compared as a whole new string.
struct SnapshotText {
    std::deque<std::string> owned;
    std::vector<std::string_view> parts;
    std::vector<std::shared_ptr<const DeflatedPiece>> pieces;
};

SnapshotText snapshotTextOf(const Json& snapshot);
// The parts joined.
std::string joinedText(const SnapshotText& snapshot);

// Nothing happens when the text equals lastText; else the redo steps go,
// the snapshot is appended and the oldest entry past 40 is dropped.
void pushUndoSnapshot(PlannerUndoHistory& history, const SnapshotText& snapshot);
void pushUndoSnapshot(PlannerUndoHistory& history, const Json& snapshot);
// Overwrites the current entry with what its step made (a push while
// empty); the redo steps stay.
void replaceCurrentUndoSnapshot(PlannerUndoHistory& history, const SnapshotText& snapshot);
void replaceCurrentUndoSnapshot(PlannerUndoHistory& history, const Json& snapshot);
// Takes edits made beside the planner into the current entry (a push while
// empty); the entry keeps what its own step left.
void takeIntoCurrentUndoSnapshot(PlannerUndoHistory& history, const SnapshotText& snapshot);
std::optional<Json> currentUndoSnapshot(const PlannerUndoHistory& history);
// Steps back and forgets the step left (no redo to it); its text as
// stepUndoHistoryText gives it.
const std::string& dropLatestUndoStep(PlannerUndoHistory& history);
// The current entry as its own step left it: without the edits beside the
// planner taken into it since.
std::optional<Json> currentUndoStepResult(const PlannerUndoHistory& history);
// True when edits beside the planner were taken into the current entry.
bool currentUndoEntryTookEdits(const PlannerUndoHistory& history);

enum class UndoDirection { Backward, Forward };
// Moves one step and returns the new current snapshot; "Kein weiterer
// Bearbeitungsschritt." when there is none in that direction.
Json stepUndoHistory(PlannerUndoHistory& history, UndoDirection direction);
// The same step, giving the new current snapshot's canonical text (its
// lastText) for a caller that reads only part of it.
const std::string& stepUndoHistoryText(PlannerUndoHistory& history, UndoDirection direction);

// Compressed bytes held by the history, each shared piece counted once.
std::size_t undoHistoryBytes(const PlannerUndoHistory& history);

}  // namespace vantero
