/*
 * Searches for a way to spread the modules of several groups over the trackers of equal inverters
 * until none is left. Search::step goes through the slots, device by device, tries strings in
 * parallel from the largest choice down and backtracks on failure. States already searched are
 * remembered in a hash set, so they are not explored twice, and a step limit bounds the work.
 * Buffers live in the AllocationWorkspace and are reused between searches, so one workspace serves
 * one search at a time.
 */
#include "design/string_allocation.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace vantero {

namespace {

// Depends on the order of the values, so keys with swapped group counts usually hash differently.
// A collision costs only a further comparison, since insert() compares whole keys.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
    return h;
}

// Carries the high bits into the low ones; the table index uses only the low bits.
std::uint64_t finalize(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    return h;
}

}  // namespace

// Visited keys are (slot, remaining of every group, watts of every device),
// stored back to back in one arena and found through an open-addressing
// table of arena offsets. The same tuple the text "2:14,0:4400,0" names.
struct AllocationWorkspace::State {
    // Generation 0 means never used, because reset() raises the running generation to at least 1.
    // index counts keys; the arena position is index * keyLength.
    struct Slot {
        std::uint32_t generation = 0;
        std::uint32_t index = 0;
    };
    std::vector<std::int64_t> arena;
    std::vector<Slot> table;  // an entry counts only in the running attempt
    // Filled by Search::step just before insert(), which copies it, so deeper steps may overwrite
    // it.
    std::vector<std::int64_t> key;
    std::uint32_t generation = 0;
    std::size_t keyLength = 0;
    std::size_t keys = 0;

    // A new attempt: the table is kept and its old entries expire with the
    // generation, so an attempt does not pay for clearing it.
    void reset(std::size_t length, std::size_t expected) {
        keyLength = length;
        keys = 0;
        arena.clear();
        arena.reserve(length * expected);
        // Doubling from 1024 keeps the size a power of two, which the masks rely on. An expected
        // 1001 keys need 2002 entries and get 2048; a larger table from before is kept.
        std::size_t size = table.empty() ? 1024 : table.size();
        while (size < expected * 2) size <<= 1;
        // Before the generation would wrap, the table is wiped; otherwise very old entries could
        // count as current again.
        if (size != table.size() || generation == UINT32_MAX) {
            table.assign(size, Slot{});
            generation = 0;
        }
        ++generation;
        key.resize(length);
    }

    void grow() {
        std::vector<Slot> bigger(table.size() * 2);
        bigger.swap(table);
        const std::size_t mask = table.size() - 1;
        // Rebuilt from the arena, which holds the keys back to back in order of insertion. They
        // are known to differ, so finding a free entry is enough.
        for (std::size_t n = 0; n < keys; ++n) {
            std::size_t at = hashOf(&arena[n * keyLength]) & mask;
            while (table[at].generation == generation) at = (at + 1) & mask;
            table[at] = {generation, static_cast<std::uint32_t>(n)};
        }
    }

    std::uint64_t hashOf(const std::int64_t* k) const {
        std::uint64_t h = 0;
        for (std::size_t i = 0; i < keyLength; ++i) h = mix(h, static_cast<std::uint64_t>(k[i]));
        return finalize(h);
    }

    // True when key was new (and is now remembered).
    bool insert() {
        // Keeps the table at most half full, so probing always meets a free entry and ends.
        if ((keys + 1) * 2 > table.size()) grow();
        const std::size_t mask = table.size() - 1;
        std::size_t at = hashOf(key.data()) & mask;
        while (table[at].generation == generation) {
            const std::int64_t* stored = &arena[table[at].index * keyLength];
            if (std::memcmp(stored, key.data(), keyLength * sizeof(std::int64_t)) == 0) return false;
            at = (at + 1) & mask;
        }
        arena.insert(arena.end(), key.begin(), key.end());
        // The number of the key must match its place in the arena, so keys advances together with
        // the append.
        table[at] = {generation, static_cast<std::uint32_t>(keys++)};
        return true;
    }

    // Search state of the running attempt.
    std::vector<int> remaining;
    // PV power per device in kWp, for the strings now on the stack.
    std::vector<double> kwp;
    std::vector<Allocation> stack;
    std::vector<int> order;  // group order per slot depth
    long steps = 0;
    long stepLimit = 0;
    bool stop = false;
    int left = 0;  // modules not yet allocated
};

// Defined here because unique_ptr needs the complete State to create and destroy it.
AllocationWorkspace::AllocationWorkspace() : state_(std::make_unique<State>()) {}
AllocationWorkspace::~AllocationWorkspace() = default;

namespace {

using State = AllocationWorkspace::State;

struct Search {
    const AllocationProblem& problem;
    State& st;
    int trackers;
    int slots;
    int groups;

    // Fills slot s and those after it; true when no module is left. On false, stack, remaining,
    // left and kwp are as they were at the call.
    bool step(int s) {
        // Tested before the step count and the slot bound, so a solution that uses the very last
        // slot or step still counts.
        if (st.left == 0) return true;
        if (++st.steps > st.stepLimit) {
            st.stop = true;
            return false;
        }
        if (s >= slots) return false;

        std::size_t k = 0;
        st.key[k++] = s;
        for (int g = 0; g < groups; ++g) st.key[k++] = st.remaining[g];
        // Rounded to whole watts, so tiny differences in the sums do not make equal states look
        // new.
        for (double kw : st.kwp) st.key[k++] = std::llround(kw * 1000.0);
        // A success ends the whole search, so a state seen before has led nowhere or is a dead end
        // already being left.
        if (!st.insert()) return false;

        const int d = s / trackers;
        const int t = s % trackers;
        const TrackerRange& range = problem.ranges[static_cast<std::size_t>(t)];
        const double f = std::min(range.maxPvKw, problem.inverterMaxPvKw - st.kwp[static_cast<std::size_t>(d)]);

        // A row of its own for each depth, since deeper steps sort their groups while this one is
        // still iterating.
        int* order = &st.order[static_cast<std::size_t>(s) * static_cast<std::size_t>(groups)];
        int used = 0;
        for (int g = 0; g < groups; ++g) {
            if (st.remaining[static_cast<std::size_t>(g)] > 0) order[used++] = g;
        }
        // Most remaining first, equal counts in group order. An insertion
        // sort: stable, in place (std::stable_sort may allocate), and the
        // groups are few.
        for (int i = 1; i < used; ++i) {
            const int g = order[i];
            const int count = st.remaining[static_cast<std::size_t>(g)];
            int j = i;
            for (; j > 0 && st.remaining[static_cast<std::size_t>(order[j - 1])] < count; --j) order[j] = order[j - 1];
            order[j] = g;
        }

        for (int i = 0; i < used; ++i) {
            const int g = order[i];
            int& rest = st.remaining[static_cast<std::size_t>(g)];
            for (int l = range.parallel; l >= 1; --l) {
                // Longest string by power: 10 kW free, 450 W modules and two in parallel give
                // 11.1, so 11. The small addend keeps an exact quotient from falling to the next
                // lower number through rounding.
                const double byPower = std::floor(f * 1000.0 / problem.moduleWp / l + 1e-9);
                // Integer division: 25 modules left and two in parallel allow 12 per string, and
                // one stays over for another slot.
                double top = std::min(static_cast<double>(range.max), static_cast<double>(rest / l));
                top = std::min(top, byPower);
                const int lowest = std::max(range.min, 1);
                if (!(top >= lowest)) continue;
                for (int w = static_cast<int>(top); w >= lowest; --w) {
                    double& deviceKwp = st.kwp[static_cast<std::size_t>(d)];
                    // Put back as saved, not by subtraction, so rounding errors do not build up
                    // while backtracking.
                    const double before = deviceKwp;
                    st.stack.push_back({d, t, g, l, w});
                    rest -= l * w;
                    st.left -= l * w;
                    deviceKwp = before + l * w * problem.moduleWp / 1000.0;
                    if (step(s + 1)) return true;
                    st.stack.pop_back();
                    rest += l * w;
                    st.left += l * w;
                    deviceKwp = before;
                    // Checked after the undo, so the state is restored even when the step limit
                    // ends the search.
                    if (st.stop) return false;
                }
            }
        }
        // Last choice: leave this slot empty and go on with the next.
        return step(s + 1);
    }
};

}  // namespace

AllocationOutcome searchStringAllocation(const AllocationProblem& problem, AllocationWorkspace& workspace,
                                         long stepLimit) {
    State& st = *workspace.state_;
    AllocationOutcome outcome;
    const int trackers = static_cast<int>(problem.ranges.size());
    const int groups = static_cast<int>(problem.groupCounts.size());
    // Such a problem gives found = false without a step. With no modules to place, by contrast,
    // the search succeeds at once with an empty allocation.
    if (trackers == 0 || problem.units < 1 || !(problem.moduleWp > 0)) return outcome;
    const int slots = problem.units * trackers;

    st.remaining.assign(problem.groupCounts.begin(), problem.groupCounts.end());
    st.kwp.assign(static_cast<std::size_t>(problem.units), 0.0);
    st.stack.clear();
    st.stack.reserve(static_cast<std::size_t>(slots));
    st.order.assign(static_cast<std::size_t>(slots + 1) * static_cast<std::size_t>(std::max(groups, 1)), 0);
    st.steps = 0;
    st.stepLimit = stepLimit;
    st.stop = false;
    st.left = 0;
    for (int count : problem.groupCounts) st.left += count;
    // Sizes the table for one key per step. Steps bound the keys, so grow() is needed only with a
    // limit above 1 << 20.
    const auto expected = static_cast<std::size_t>(std::clamp<long>(stepLimit, 1, 1L << 20)) + 1;
    st.reset(1 + static_cast<std::size_t>(groups) + static_cast<std::size_t>(problem.units), expected);

    Search search{problem, st, trackers, slots, groups};
    outcome.found = search.step(0);
    outcome.ranOutOfSteps = st.stop;
    // The step that breaks the limit has already been counted: with a limit of 100 the counter
    // stands at 101.
    outcome.steps = std::min(st.steps, stepLimit);
    if (outcome.found) {
        outcome.allocations = st.stack;
        outcome.deviceKwp = st.kwp;
    }
    return outcome;
}

}  // namespace vantero
