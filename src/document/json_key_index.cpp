/*
 * Finds entries by key while storing only entry numbers and hashes; the keys are read back through
 * keyAt_. Up to eight entries sit in few_ and are scanned, until a ninth or a larger reserve moves
 * them into the table slots_. An empty slots_ means the scan is in force. The table is kept at
 * most half full, so a probe always meets an empty slot and ends.
 */
#include "document/json_key_index.hpp"

#include <functional>

namespace vantero {

namespace {

std::uint32_t hashKey(std::string_view key) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(key));
}

}  // namespace

void JsonKeyIndex::reserve(std::size_t n) {
    if (n <= kScanLimit || 2 * n <= slots_.size()) return;
    // The size stays a power of two because size - 1 serves as the bit mask: n = 100 gives 256
    // slots.
    std::size_t size = 32;
    while (size < 2 * n) size *= 2;
    rebuild(size);
}

std::size_t JsonKeyIndex::probe(std::string_view key, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask; slots_[i].entryPlusOne != 0; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        // Comparing hashes first spares most key reads, but the key decides, since different keys
        // can share a hash.
        if (slot.hash == hash && keyAt_(context_, slot.entryPlusOne - 1) == key) return slot.entryPlusOne - 1;
    }
    return npos;
}

std::size_t JsonKeyIndex::find(std::string_view key) const {
    if (slots_.empty()) {
        for (std::size_t k = 0; k < count_; ++k) {
            if (keyAt_(context_, few_[k]) == key) return few_[k];
        }
        return npos;
    }
    return probe(key, hashKey(key));
}

// Does not look for an equal key; the caller must know the key is new and a slot is free.
void JsonKeyIndex::insertSlot(std::uint32_t hash, std::uint32_t entryPlusOne) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].entryPlusOne != 0) i = (i + 1) & mask;
    slots_[i] = Slot{hash, entryPlusOne};
}

void JsonKeyIndex::rebuild(std::size_t slotCount) {
    std::vector<Slot> old(slotCount);
    // After the swap slots_ is the new table. An empty old one means the entries are still in few_
    // and need hashing now; later growth reuses the stored hashes.
    old.swap(slots_);
    if (old.empty()) {
        for (std::size_t k = 0; k < count_; ++k) insertSlot(hashKey(keyAt_(context_, few_[k])), few_[k] + 1);
    } else {
        for (const Slot& slot : old) {
            if (slot.entryPlusOne != 0) insertSlot(slot.hash, slot.entryPlusOne);
        }
    }
}

void JsonKeyIndex::add(std::size_t entry) {
    if (slots_.empty() && count_ < kScanLimit) {
        few_[count_++] = static_cast<std::uint32_t>(entry);
        return;
    }
    // Grows before inserting: at 32 slots the seventeenth entry gives 34 > 32 and doubles the
    // table to 64.
    if (2 * (count_ + 1) > slots_.size()) rebuild(slots_.empty() ? 32 : 2 * slots_.size());
    insertSlot(hashKey(keyAt_(context_, entry)), static_cast<std::uint32_t>(entry + 1));
    ++count_;
}

// entry must already stand in the caller's list, because its key is read from there.
std::size_t JsonKeyIndex::findOrAdd(std::size_t entry) {
    const std::string_view key = keyAt_(context_, entry);
    if (slots_.empty() && count_ < kScanLimit) {
        for (std::size_t k = 0; k < count_; ++k) {
            if (keyAt_(context_, few_[k]) == key) return few_[k];
        }
        few_[count_++] = static_cast<std::uint32_t>(entry);
        return npos;
    }
    // Growth comes before the probe, which needs a table to exist, even if the ninth key proves a
    // duplicate.
    if (2 * (count_ + 1) > slots_.size()) rebuild(slots_.empty() ? 32 : 2 * slots_.size());
    const std::uint32_t hash = hashKey(key);
    const std::size_t found = probe(key, hash);
    if (found != npos) return found;
    insertSlot(hash, static_cast<std::uint32_t>(entry + 1));
    ++count_;
    return npos;
}

}  // namespace vantero
