#pragma once
// Map tiles on disk in the support folder, so a site viewed once draws
// offline. One folder per source (named by a hash of its key), files named by
// zoom, column and row only, written under a temporary name and renamed.
// Past the size cap the oldest tiles go first. Safe to use from several
// threads.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geodata/web_mercator.hpp"

namespace vantero {

class TileDiskCache {
public:
    static constexpr std::uint64_t kDefaultMaxBytes = 200ull * 1024 * 1024;

    // folder: usually <support folder>/map-tiles.
    explicit TileDiskCache(std::filesystem::path folder, std::uint64_t maxBytes = kDefaultMaxBytes);

    std::optional<std::string> read(std::string_view sourceKey, const TileId& tile) const;
    // Stores the bytes of a tile that decoded; errors of the disk are
    // swallowed (the cache is only a cache).
    void write(std::string_view sourceKey, const TileId& tile, std::string_view bytes);

    std::filesystem::path fileFor(std::string_view sourceKey, const TileId& tile) const;
    // Bytes of all tiles the cache holds.
    std::uint64_t totalBytes() const;

private:
    struct Entry {
        std::string path;
        std::uint64_t bytes = 0;
        std::int64_t age = 0;  // write order; older first out
    };
    void loadIndexLocked() const;
    void pruneLocked();

    std::filesystem::path folder_;
    std::uint64_t maxBytes_;
    mutable std::mutex mutex_;
    mutable bool indexed_ = false;
    mutable std::vector<Entry> entries_;
    mutable std::uint64_t total_ = 0;
    mutable std::int64_t nextAge_ = 0;
};

}  // namespace vantero
