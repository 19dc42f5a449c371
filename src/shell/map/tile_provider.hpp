#pragma once
// Map tiles for the map views of one screen: requests over the screen's one
// HttpClient on a small worker pool, decoding off the main thread, a memory
// LRU of decoded tiles and the disk cache, so a tile seen once draws
// offline. Results reach the main thread queued; a view that unsubscribed
// hears nothing more.
#include <QImage>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "geodata/map_sources.hpp"
#include "geodata/tile_disk_cache.hpp"
#include "geodata/web_mercator.hpp"

namespace vantero {

class HttpClient;

class TileProvider : public QObject {
    Q_OBJECT
public:
    struct Options {
        int workers = 4;
        // 256 × 256 × 4 bytes each: 192 tiles hold about 48 MiB.
        std::size_t memoryTiles = 192;
        // Empty: no disk cache.
        std::filesystem::path diskCacheFolder;
        std::uint64_t diskCacheMaxBytes = TileDiskCache::kDefaultMaxBytes;
    };
    // Called on the main thread when a requested tile is ready or failed.
    using Listener = std::function<void(const std::string& sourceKey, const TileId& tile, bool ok,
                                        const std::string& error)>;

    TileProvider(std::shared_ptr<HttpClient> client, Options options, QObject* parent = nullptr);
    // Cancels everything open and waits for the workers.
    ~TileProvider() override;

    int subscribe(Listener listener);
    // Cancels the subscriber's open requests; no callback reaches it later.
    void unsubscribe(int subscriber);

    // The decoded tile, or nullptr (then request it).
    const QImage* cached(const std::string& sourceKey, const TileId& tile);
    // Asks for a tile unless it is cached, open or failed before.
    void request(int subscriber, const TileSource& source, const TileId& tile);
    // Cancels the subscriber's open requests that are not in keep.
    void keepOnly(int subscriber, const std::set<std::string>& keep);
    bool failed(const std::string& sourceKey, const TileId& tile) const;

    static std::string tileKey(const std::string& sourceKey, const TileId& tile);

    // Tests and benchmarks: blocks until no job is queued or running.
    void waitIdle();
    std::size_t openRequests() const { return open_.size(); }

private:
    struct Job {
        std::string key;
        std::string sourceKey;
        TileId tile;
        std::string url;
        std::shared_ptr<std::atomic<bool>> cancel;
    };
    struct Open {
        std::shared_ptr<std::atomic<bool>> cancel;
        std::set<int> subscribers;
        std::string sourceKey;
        TileId tile;
    };
    void work();
    void finish(const std::string& key, QImage image, bool ok, const std::string& error);
    void remember(const std::string& key, QImage image);
    void cancelFor(int subscriber, const std::function<bool(const std::string&)>& drop);

    std::shared_ptr<HttpClient> client_;
    Options options_;
    std::unique_ptr<TileDiskCache> disk_;

    // Main thread only.
    std::map<int, Listener> listeners_;
    int nextSubscriber_ = 1;
    std::unordered_map<std::string, Open> open_;
    std::set<std::string> failed_;
    std::list<std::pair<std::string, QImage>> lru_;
    std::unordered_map<std::string, std::list<std::pair<std::string, QImage>>::iterator> lruIndex_;

    // Shared with the workers.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    int running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// The tile provider of a planner screen: its HTTP client, the disk cache in
// <support folder>/map-tiles.
std::shared_ptr<TileProvider> createPlannerTileProvider(std::shared_ptr<HttpClient> client,
                                                        const std::filesystem::path& supportFolder);

}  // namespace vantero
