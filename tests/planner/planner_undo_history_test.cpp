// The planner's undo history: compressed canonical snapshots, at most 40,
// pushes that drop the redo steps, and steps in both directions.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

#include "planner/planner_undo_history.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Only "selected" varies with n, so equal n gives equal canonical text and different n gives a
// different snapshot.
Json state(int n) { return Json{{"project", {{"meta", {{"customerName", "Kunde"}}}}}, {"selected", n}}; }

TEST(PlannerUndoHistory, FortyOnePushesKeepTheNewestFortyAndAnEqualStateOnce) {
    PlannerUndoHistory history;
    // An index of -1 means that there is no current entry yet.
    EXPECT_EQ(history.index, -1);
    for (int n = 0; n < 41; ++n) {
        pushUndoSnapshot(history, state(n));
        pushUndoSnapshot(history, state(n));  // unchanged: not stored again
    }
    EXPECT_EQ(history.entries.size(), 40u);
    // The index moves down with the dropped entry, so it still points at the newest one, 40.
    EXPECT_EQ(history.index, 39);
    EXPECT_EQ(currentUndoSnapshot(history)->at("selected"), Json(40));
    // The oldest (0) went; the first kept is 1.
    for (int n = 0; n < 39; ++n) stepUndoHistory(history, UndoDirection::Backward);
    EXPECT_EQ(history.index, 0);
    EXPECT_EQ(currentUndoSnapshot(history)->at("selected"), Json(1));
    // A step past the oldest entry is refused with a message instead of staying there silently.
    EXPECT_EQ(sentenceOf([&] { stepUndoHistory(history, UndoDirection::Backward); }), kNoFurtherEditStep);
}

TEST(PlannerUndoHistory, APushAfterTwoUndosDropsBothRedoSteps) {
    PlannerUndoHistory history;
    // Leaves entries 0 to 3 with the index at 3, so the two steps back return 2 and then 1.
    for (int n = 0; n < 4; ++n) pushUndoSnapshot(history, state(n));
    EXPECT_EQ(stepUndoHistory(history, UndoDirection::Backward)["selected"], Json(2));
    EXPECT_EQ(stepUndoHistory(history, UndoDirection::Backward)["selected"], Json(1));
    // Stepping set lastText: pushing the state stepped to stores nothing.
    pushUndoSnapshot(history, state(1));
    // A push that stores nothing must not cut the redo steps either, so all four entries remain.
    EXPECT_EQ(history.entries.size(), 4u);

    pushUndoSnapshot(history, state(7));
    // The index was 1: entries 0 and 1 stay, 2 and 3 are dropped and 7 is appended, which makes
    // three.
    EXPECT_EQ(history.entries.size(), 3u);
    EXPECT_EQ(history.index, 2);
    EXPECT_EQ(sentenceOf([&] { stepUndoHistory(history, UndoDirection::Forward); }), kNoFurtherEditStep);
    EXPECT_EQ(stepUndoHistory(history, UndoDirection::Backward)["selected"], Json(1));
    EXPECT_EQ(stepUndoHistory(history, UndoDirection::Forward)["selected"], Json(7));
}

TEST(PlannerUndoHistory, ReplaceOverwritesTheCurrentEntryAndKeepsRedoSteps) {
    PlannerUndoHistory empty;
    // With no current entry to overwrite, replacing acts like a first push.
    replaceCurrentUndoSnapshot(empty, state(5));
    EXPECT_EQ(empty.entries.size(), 1u);
    EXPECT_EQ(empty.index, 0);

    PlannerUndoHistory history;
    for (int n = 0; n < 3; ++n) pushUndoSnapshot(history, state(n));
    stepUndoHistory(history, UndoDirection::Backward);
    // The index is 1 here, so state 1 is overwritten while state 2 stays ahead as a redo step.
    replaceCurrentUndoSnapshot(history, state(9));
    EXPECT_EQ(history.entries.size(), 3u);
    EXPECT_EQ(history.index, 1);
    // lastText has to follow the replacement, because pushes compare against it to recognise an
    // unchanged state.
    EXPECT_EQ(history.lastText, canonicalJson(state(9)));
    EXPECT_EQ(stepUndoHistory(history, UndoDirection::Forward)["selected"], Json(2));
    EXPECT_EQ(stepUndoHistory(history, UndoDirection::Backward)["selected"], Json(9));
}

// Entries are plain zlib streams of the canonical text: any zlib reader
// gets the snapshot back, also when the text was deflated in pieces.
TEST(PlannerUndoHistory, EntriesAreZlibStreamsOfTheCanonicalText) {
    // The keys are given out of alphabetical order and the text holds a multi-byte character, so
    // byte lengths and canonical order both matter.
    const Json snapshot = Json{{"zeta", "Süd"}, {"alpha", Json::array({1, 2.5, "x"})}};
    PlannerUndoHistory history;
    pushUndoSnapshot(history, snapshot);
    const CompressedBytes entry = undoEntryBytes(history.entries[0]);
    ASSERT_GE(entry.size(), 2u);
    EXPECT_EQ(entry[0], 0x78);  // deflate, 32 KiB window
    const std::string text = canonicalJson(snapshot);
    // The buffer has exactly the expected size; uncompress would report an error instead of Z_OK
    // if the stream held more text than that.
    std::string plain(text.size(), '\0');
    uLongf length = static_cast<uLongf>(plain.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &length, entry.data(), static_cast<uLong>(entry.size())),
              Z_OK);
    EXPECT_EQ(plain, text);

    // The first piece is longer than the 32 KiB deflate window and the last is only three bytes,
    // so the joined stream has to work for very uneven pieces.
    std::string pieces[] = {std::string(70000, 'a'), "{\"mitte\":1}", std::string(3, 'z')};
    SnapshotText joined;
    for (const std::string& piece : pieces) {
        joined.parts.push_back(piece);
        joined.pieces.push_back(std::make_shared<const DeflatedPiece>(deflatePiece(piece)));
    }
    EXPECT_EQ(inflateZlibStream(assembleZlibStream(joined.pieces)), joinedText(joined));
    EXPECT_EQ(joinedText(joined).size(), 70000u + 11u + 3u);
}

TEST(PlannerUndoHistory, ADamagedEntryIsAnErrorAndTheIndexStays) {
    PlannerUndoHistory history;
    pushUndoSnapshot(history, state(0));
    pushUndoSnapshot(history, state(1));
    // A piece whose bytes no longer fit its Adler-32.
    auto damaged = std::make_shared<DeflatedPiece>(*history.entries[0].pieces.back());
    // Flipping the lowest bit gives a different checksum whatever its value was.
    damaged->adler ^= 1;
    history.entries[0].pieces.back() = damaged;
    EXPECT_THROW(stepUndoHistory(history, UndoDirection::Backward), std::runtime_error);
    // The entry must be unpacked before the index moves; otherwise a failed step would leave the
    // history pointing at an unreadable state.
    EXPECT_EQ(history.index, 1);
}

}  // namespace
}  // namespace vantero
