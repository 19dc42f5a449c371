/*
 * Stores map tile bytes as one file per source, zoom, column and row, and keeps an in-memory index
 * of those files to hold the folder near a byte cap. read goes straight to the file and uses
 * neither the index nor the lock, while write and totalBytes take the mutex and build the index
 * from the disk on first use. entries_ stays in write order and total_ follows its sizes, which
 * lets pruneLocked drop the oldest tiles from the front.
 */
#include "geodata/tile_disk_cache.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "document/json.hpp"
#include "workspace/files.hpp"

namespace vantero {

namespace fs = std::filesystem;

TileDiskCache::TileDiskCache(fs::path folder, std::uint64_t maxBytes) : folder_(std::move(folder)), maxBytes_(maxBytes) {}

fs::path TileDiskCache::fileFor(std::string_view sourceKey, const TileId& tile) const {
    // The key may be any text of the asset file; only its hash names a folder.
    const std::string source = sha256Hex(sourceKey).substr(0, 16);
    return folder_ / source / std::to_string(tile.z) /
           (std::to_string(tile.x) + "_" + std::to_string(tile.y) + ".tile");
}

std::optional<std::string> TileDiskCache::read(std::string_view sourceKey, const TileId& tile) const {
    // Reading does not renew a tile's place in the order, so pruning goes by the time of writing
    // and not by the last use.
    std::ifstream in(fileFor(sourceKey, tile), std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty file counts as a miss, in line with write, which refuses empty bytes.
    if (in.bad() || bytes.empty()) return std::nullopt;
    return bytes;
}

// The caller holds mutex_. The flag is set before the folder is looked at, so a missing folder
// counts as an empty index and is not scanned again.
void TileDiskCache::loadIndexLocked() const {
    if (indexed_) return;
    indexed_ = true;
    std::error_code ec;
    if (!fs::is_directory(folder_, ec)) return;
    struct Found {
        Entry entry;
        fs::file_time_type written;
    };
    std::vector<Found> found;
    for (auto it = fs::recursive_directory_iterator(folder_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".tile") continue;
        Found f;
        f.entry.path = it->path().string();
        f.entry.bytes = it->file_size(ec);
        f.written = it->last_write_time(ec);
        found.push_back(std::move(f));
    }
    // File times give the write order of earlier runs. Ages then continue from nextAge_, so a tile
    // written now comes after those found here.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.written < b.written; });
    for (Found& f : found) {
        f.entry.age = nextAge_++;
        total_ += f.entry.bytes;
        entries_.push_back(std::move(f.entry));
    }
}

void TileDiskCache::write(std::string_view sourceKey, const TileId& tile, std::string_view bytes) {
    if (bytes.empty()) return;
    const fs::path file = fileFor(sourceKey, tile);
    std::lock_guard lock(mutex_);
    loadIndexLocked();
    try {
        fs::create_directories(file.parent_path());
        writeFileReplacing(file, bytes);
    } catch (const std::exception&) {
        return;
    }
    const std::string path = file.string();
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.path == path; });
    // A rewritten tile first gives back its old size and place: replacing 10000 bytes with 12000
    // raises total_ by 2000 and moves the tile to the newest end.
    if (it != entries_.end()) {
        total_ -= it->bytes;
        entries_.erase(it);
    }
    entries_.push_back(Entry{path, bytes.size(), nextAge_++});
    total_ += bytes.size();
    if (total_ > maxBytes_) pruneLocked();
}

void TileDiskCache::pruneLocked() {
    // Entries are kept in write order; drop from the front down to 90 % of the
    // cap so that the next writes do not prune again at once.
    const std::uint64_t target = maxBytes_ - maxBytes_ / 10;
    // With the default cap of 209715200 bytes the target is 188743680, so about 20 MiB of new
    // tiles fit before the next pruning.
    std::size_t drop = 0;
    while (drop < entries_.size() && total_ > target) {
        std::error_code ec;
        fs::remove(entries_[drop].path, ec);
        total_ -= entries_[drop].bytes;
        ++drop;
    }
    entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(drop));
}

std::uint64_t TileDiskCache::totalBytes() const {
    std::lock_guard lock(mutex_);
    loadIndexLocked();
    return total_;
}

}  // namespace vantero
