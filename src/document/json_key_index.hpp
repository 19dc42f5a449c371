#pragma once
// A hash index over the keys of a list of object entries, so that building
// or merging an object of n keys costs time linear in n (the ordered map of
// our Json type searches all keys on every insert).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vantero {

class JsonKeyIndex {
public:
    // The key of entry number index in the caller's list. The callback reads
    // the live list, so the entries may move in memory between calls.
    using KeyAt = std::string_view (*)(const void* context, std::size_t index);
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    JsonKeyIndex(KeyAt keyAt, const void* context) : keyAt_(keyAt), context_(context) {}

    // Room for n entries without growing the table on the way.
    void reserve(std::size_t n);
    // Number of the indexed entry whose key is key, or npos.
    std::size_t find(std::string_view key) const;
    // Indexes entry number entry, whose key no indexed entry has.
    void add(std::size_t entry);
    // The number of an indexed entry with the same key as entry; when there
    // is none, indexes entry and returns npos.
    std::size_t findOrAdd(std::size_t entry);
    std::size_t size() const { return count_; }

private:
    struct Slot {
        std::uint32_t hash = 0;          // low bits of the key's hash
        std::uint32_t entryPlusOne = 0;  // 0: empty
    };
    static constexpr std::size_t kScanLimit = 8;  // below this a plain scan is cheaper

    std::size_t probe(std::string_view key, std::uint32_t hash) const;
    void insertSlot(std::uint32_t hash, std::uint32_t entryPlusOne);
    void rebuild(std::size_t slotCount);

    KeyAt keyAt_;
    const void* context_;
    std::size_t count_ = 0;
    std::array<std::uint32_t, kScanLimit> few_{};  // the entries while the table is empty
    std::vector<Slot> slots_;
};

}  // namespace vantero
