/*
 * Keeps the planner's undo steps as lists of shared compressed pieces and moves an index through
 * them. A push cuts off the redo steps and appends; replacing or taking in edits rewrites the
 * entry at the index; stepping inflates a neighbouring entry and makes it current. lastText has to
 * follow each of these changes, because the next push compares against it to decide whether
 * anything changed. Decoding happens before the index moves, so an entry that cannot be read
 * leaves the history where it was.
 */
#include "planner/planner_undo_history.hpp"

#include <set>

#include "document/format_error.hpp"
#include "document/utf8_text.hpp"

namespace vantero {

namespace {

// The entry's canonical text, checked as UTF-8.
std::string decodeEntryText(const UndoEntry& entry) {
    std::string text = inflateZlibStream(undoEntryBytes(entry));
    if (!isValidUtf8(text)) throw std::runtime_error("undo snapshot is no UTF-8 text");
    return text;
}

Json parseSnapshot(const std::string& text) {
    Json snapshot = parseJson(text);
    if (!snapshot.is_object()) throw std::runtime_error("undo snapshot is no object");
    return snapshot;
}

Json decodeEntry(const UndoEntry& entry) { return parseSnapshot(decodeEntryText(entry)); }

// Compares without joining the parts. The offset never passes the end of the text, since it
// advances only after a full match. The final test catches a longer text: parts "ab" and "c" both
// match "abcd", but 3 is not 4.
bool equalsText(const SnapshotText& snapshot, const std::string& text) {
    std::size_t at = 0;
    for (const std::string_view part : snapshot.parts) {
        if (text.compare(at, part.size(), part) != 0) return false;
        at += part.size();
    }
    return at == text.size();
}

// Reuses the capacity of the text: no new long string per push.
void assignText(std::string& text, const SnapshotText& snapshot) {
    text.clear();
    for (const std::string_view part : snapshot.parts) text.append(part);
}

}  // namespace

CompressedBytes undoEntryBytes(const UndoEntry& entry) { return assembleZlibStream(entry.pieces); }

SnapshotText snapshotTextOf(const Json& snapshot) {
    SnapshotText result;
    // The view in parts points into this string, so it must live in the deque, whose elements keep
    // their address when more are appended or the result is moved.
    const std::string& text = result.owned.emplace_back(canonicalJson(snapshot));
    result.parts.push_back(text);
    result.pieces.push_back(std::make_shared<const DeflatedPiece>(deflatePiece(text)));
    return result;
}

std::string joinedText(const SnapshotText& snapshot) {
    std::string text;
    assignText(text, snapshot);
    return text;
}

void pushUndoSnapshot(PlannerUndoHistory& history, const SnapshotText& snapshot) {
    if (equalsText(snapshot, history.lastText)) return;
    // Drops the redo steps: with 5 entries and index 2, three stay and the new one becomes the
    // fourth. While empty, index is −1 and this resizes to 0.
    history.entries.resize(static_cast<std::size_t>(history.index + 1));
    history.entries.push_back(UndoEntry{snapshot.pieces, ++history.lastStep, {}});
    // The 41st entry pushes out the oldest. The index is therefore taken from the size afterwards,
    // not counted up.
    if (history.entries.size() > kMaxUndoEntries) history.entries.erase(history.entries.begin());
    history.index = static_cast<std::ptrdiff_t>(history.entries.size()) - 1;
    ++history.pushes;
    assignText(history.lastText, snapshot);
}

void pushUndoSnapshot(PlannerUndoHistory& history, const Json& snapshot) {
    pushUndoSnapshot(history, snapshotTextOf(snapshot));
}

void replaceCurrentUndoSnapshot(PlannerUndoHistory& history, const SnapshotText& snapshot) {
    if (history.index < 0) {
        pushUndoSnapshot(history, snapshot);
        return;
    }
    UndoEntry& entry = history.entries[static_cast<std::size_t>(history.index)];
    entry.pieces = snapshot.pieces;
    // The new content is the step's own result, so an earlier separate one no longer applies. Step
    // name and push count stay, as no step was added.
    entry.stepPieces.clear();
    assignText(history.lastText, snapshot);
}

void replaceCurrentUndoSnapshot(PlannerUndoHistory& history, const Json& snapshot) {
    replaceCurrentUndoSnapshot(history, snapshotTextOf(snapshot));
}

void takeIntoCurrentUndoSnapshot(PlannerUndoHistory& history, const SnapshotText& snapshot) {
    if (history.index < 0) {
        pushUndoSnapshot(history, snapshot);
        return;
    }
    UndoEntry& entry = history.entries[static_cast<std::size_t>(history.index)];
    // Only the first taking-in saves the step's own pieces; later ones find them filled and leave
    // them alone. This has to run before pieces is overwritten on the next line.
    if (entry.stepPieces.empty()) entry.stepPieces = std::move(entry.pieces);
    entry.pieces = snapshot.pieces;
    assignText(history.lastText, snapshot);
}

std::optional<Json> currentUndoStepResult(const PlannerUndoHistory& history) {
    if (history.index < 0) return std::nullopt;
    const UndoEntry& entry = history.entries[static_cast<std::size_t>(history.index)];
    if (entry.stepPieces.empty()) return decodeEntry(entry);
    // A temporary entry with the step's pieces in the main place lets the usual decoding serve
    // here as well.
    return decodeEntry(UndoEntry{entry.stepPieces, entry.step, {}});
}

bool currentUndoEntryTookEdits(const PlannerUndoHistory& history) {
    return history.index >= 0 && !history.entries[static_cast<std::size_t>(history.index)].stepPieces.empty();
}

std::uint64_t currentUndoStep(const PlannerUndoHistory& history) {
    // 0 cannot clash with a real step, because lastStep is raised before its first use and names
    // start at 1.
    return history.index < 0 ? 0 : history.entries[static_cast<std::size_t>(history.index)].step;
}

std::optional<Json> currentUndoSnapshot(const PlannerUndoHistory& history) {
    if (history.index < 0) return std::nullopt;
    return decodeEntry(history.entries[static_cast<std::size_t>(history.index)]);
}

namespace {

// The text of the entry one step away; the history does not move yet.
std::string textOfStep(const PlannerUndoHistory& history, UndoDirection direction, std::ptrdiff_t& next) {
    const auto count = static_cast<std::ptrdiff_t>(history.entries.size());
    // An empty history, with index −1 and count 0, fails both tests, so stepping in it throws in
    // either direction.
    const bool possible = direction == UndoDirection::Forward ? history.index + 1 < count : history.index >= 1;
    if (!possible) throw FormatError(kNoFurtherEditStep);
    next = history.index + (direction == UndoDirection::Forward ? 1 : -1);
    return decodeEntryText(history.entries[static_cast<std::size_t>(next)]);
}

}  // namespace

const std::string& stepUndoHistoryText(PlannerUndoHistory& history, UndoDirection direction) {
    std::ptrdiff_t next = 0;
    // The stored text is canonical already.
    history.lastText = textOfStep(history, direction, next);
    history.index = next;
    return history.lastText;
}

const std::string& dropLatestUndoStep(PlannerUndoHistory& history) {
    const std::string& text = stepUndoHistoryText(history, UndoDirection::Backward);
    // Removes the step just left and all redo steps behind it: from index 2 of 4 entries it goes
    // to 1 and keeps two. The returned reference stays valid because it refers to lastText, not to
    // an entry.
    history.entries.resize(static_cast<std::size_t>(history.index + 1));
    return text;
}

Json stepUndoHistory(PlannerUndoHistory& history, UndoDirection direction) {
    std::ptrdiff_t next = 0;
    std::string text = textOfStep(history, direction, next);
    // Parsed before the index moves, so a text that is no JSON object throws with the history
    // unchanged.
    Json snapshot = parseSnapshot(text);
    history.index = next;
    history.lastText = std::move(text);
    return snapshot;
}

std::size_t undoHistoryBytes(const PlannerUndoHistory& history) {
    std::set<const DeflatedPiece*> counted;
    std::size_t total = 0;
    for (const UndoEntry& entry : history.entries) {
        total += 2 + 2 + 4;  // header, final block, Adler-32
        for (const auto* pieces : {&entry.pieces, &entry.stepPieces}) {
            for (const auto& piece : *pieces) {
                // Pieces are told apart by address, not content: a piece shared by ten entries
                // counts once, while the 8 bytes of stream framing above count for every entry.
                if (counted.insert(piece.get()).second) total += piece->bytes.size();
            }
        }
    }
    return total;
}

}  // namespace vantero
