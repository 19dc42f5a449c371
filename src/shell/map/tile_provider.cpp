/*
 * Fetches map tiles on worker threads and hands the decoded pictures to subscribers on the main
 * thread. A request enters open_ and queue_; a worker takes the job, reads the disk cache or else
 * the network, decodes the bytes and posts finish(). That moves the tile out of open_ into the LRU
 * or failed_ and calls the listeners. mutex_ guards queue_, running_ and stopping_, while the maps
 * need no lock because workers never touch them. The cancel flag shared by an open request and its
 * job lets the main thread end work already taken.
 */
#include "shell/map/tile_provider.hpp"

#include <QMetaObject>
#include <QPointer>

#include <chrono>

#include "document/image_check.hpp"
#include "workspace/http_client.hpp"

namespace vantero {

namespace {

using namespace std::chrono_literals;

// A tile is worth little after this long; the view asks again when shown.
constexpr auto kTileAnswerTimeout = 15s;
constexpr auto kTileTotalTimeout = 30s;
constexpr std::size_t kTileMaxBytes = 4 * 1024 * 1024;

// Qt's JPEG reader fills a cut-off file with grey instead of failing, so a
// JPEG must end with its end marker to count as whole.
bool isWholeImage(const std::string& bytes) {
    // Other formats pass here and are judged by the decoder alone.
    if (sniffImageFormat(bytes) != ImageFormat::Jpeg) return true;
    // Trailing zeros and line breaks are skipped: for a body ending FF D9 00 00, end drops by two
    // and the marker is found. Stopping at 2 keeps both index reads below in range.
    std::size_t end = bytes.size();
    while (end > 2 && (bytes[end - 1] == '\0' || bytes[end - 1] == '\n' || bytes[end - 1] == '\r')) --end;
    return end >= 2 && static_cast<unsigned char>(bytes[end - 2]) == 0xFF &&
           static_cast<unsigned char>(bytes[end - 1]) == 0xD9;
}

}  // namespace

TileProvider::TileProvider(std::shared_ptr<HttpClient> client, Options options, QObject* parent)
    : QObject(parent), client_(std::move(client)), options_(std::move(options)) {
    if (!options_.diskCacheFolder.empty()) {
        disk_ = std::make_unique<TileDiskCache>(options_.diskCacheFolder, options_.diskCacheMaxBytes);
    }
    // At least one worker, or queued jobs would never run. The threads start last because work()
    // uses disk_ as soon as it has a job.
    const int workers = std::max(1, options_.workers);
    for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

TileProvider::~TileProvider() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    // The flags end transfers already running; the joins below would otherwise wait for their
    // timeouts.
    for (auto& [key, open] : open_) open.cancel->store(true);
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

std::string TileProvider::tileKey(const std::string& sourceKey, const TileId& tile) {
    // Source key "a" with zoom 5, x 16, y 10 gives "a/5/16/10". Callers build the keep set of
    // keepOnly() from the same form.
    return sourceKey + '/' + std::to_string(tile.z) + '/' + std::to_string(tile.x) + '/' + std::to_string(tile.y);
}

int TileProvider::subscribe(Listener listener) {
    const int id = nextSubscriber_++;
    listeners_[id] = std::move(listener);
    return id;
}

void TileProvider::unsubscribe(int subscriber) {
    listeners_.erase(subscriber);
    // The listener is gone first, so a finish() that is just going through its subscribers skips
    // this one too.
    cancelFor(subscriber, [](const std::string&) { return true; });
}

const QImage* TileProvider::cached(const std::string& sourceKey, const TileId& tile) {
    const auto it = lruIndex_.find(tileKey(sourceKey, tile));
    if (it == lruIndex_.end()) return nullptr;
    // Moves the tile to the front as the latest used. splice keeps list iterators valid, so
    // lruIndex_ needs no update.
    lru_.splice(lru_.begin(), lru_, it->second);
    // Points into the LRU and holds only until remember() evicts the tile, so don't keep it across
    // a return to the event loop.
    return &it->second->second;
}

bool TileProvider::failed(const std::string& sourceKey, const TileId& tile) const {
    return failed_.count(tileKey(sourceKey, tile)) > 0;
}

void TileProvider::request(int subscriber, const TileSource& source, const TileId& tile) {
    if (source.kind == TileSourceKind::None) return;
    const std::string key = tileKey(source.key, tile);
    // Nothing removes a key from failed_, so a failed tile is not tried again during this
    // provider's life.
    if (lruIndex_.count(key) || failed_.count(key)) return;
    auto it = open_.find(key);
    if (it != open_.end()) {
        // A second view joins the running request; one download then answers both.
        it->second.subscribers.insert(subscriber);
        return;
    }
    Open open;
    open.cancel = std::make_shared<std::atomic<bool>>(false);
    open.subscribers.insert(subscriber);
    open.sourceKey = source.key;
    open.tile = tile;
    // The job carries its own copies and shares just the flag, so the worker has no need to look
    // into open_.
    Job job{key, source.key, tile, tileRequestUrl(source, tile), open.cancel};
    open_.emplace(key, std::move(open));
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void TileProvider::cancelFor(int subscriber, const std::function<bool(const std::string&)>& drop) {
    for (auto it = open_.begin(); it != open_.end();) {
        Open& open = it->second;
        // With two views waiting for one tile, the first to drop it only leaves the set; the flag
        // is set when the second goes as well.
        if (open.subscribers.count(subscriber) && drop(it->first)) {
            open.subscribers.erase(subscriber);
            if (open.subscribers.empty()) {
                // The worker drops it, or curl ends the exchange soon.
                open.cancel->store(true);
                it = open_.erase(it);
                continue;
            }
        }
        ++it;
    }
}

void TileProvider::keepOnly(int subscriber, const std::set<std::string>& keep) {
    cancelFor(subscriber, [&](const std::string& key) { return keep.count(key) == 0; });
}

void TileProvider::remember(const std::string& key, QImage image) {
    // The key cannot be in the list yet: request() opens no cached tile, and finish() takes each
    // open entry once.
    lru_.emplace_front(key, std::move(image));
    lruIndex_[key] = lru_.begin();
    while (lru_.size() > options_.memoryTiles) {
        lruIndex_.erase(lru_.back().first);
        lru_.pop_back();
    }
}

void TileProvider::finish(const std::string& key, QImage image, bool ok, const std::string& error) {
    auto it = open_.find(key);
    if (it == open_.end()) return;  // cancelled meanwhile
    // Taken out before any listener runs, so a listener may call request() or unsubscribe()
    // without disturbing the loop below.
    Open open = std::move(it->second);
    open_.erase(it);
    if (ok) {
        remember(key, std::move(image));
    } else {
        failed_.insert(key);
    }
    // A listener may close its view, and with it this provider: call a copy,
    // and stop once this object is gone.
    QPointer<TileProvider> self(this);
    for (const int subscriber : open.subscribers) {
        const auto found = listeners_.find(subscriber);
        if (found == listeners_.end()) continue;
        const Listener listener = found->second;
        listener(open.sourceKey, open.tile, ok, error);
        if (!self) return;
    }
}

void TileProvider::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            // Counted under the same lock as the pop, so waitIdle() never sees an empty queue
            // while a job is in hand.
            ++running_;
        }
        QImage image;
        bool ok = false;
        std::string error;
        if (!job.cancel->load()) {
            std::optional<std::string> bytes = disk_ ? disk_->read(job.sourceKey, job.tile) : std::nullopt;
            const bool fromDisk = bytes.has_value();
            try {
                if (!fromDisk) {
                    HttpRequest request;
                    request.url = job.url;
                    request.headers = {{"User-Agent", kTileUserAgent}};
                    request.answerTimeout = kTileAnswerTimeout;
                    request.totalTimeout = kTileTotalTimeout;
                    request.maxBodyBytes = kTileMaxBytes;
                    request.cancel = job.cancel;
                    HttpResponse response = client_->send(request);
                    if (response.status != 200) {
                        // Thrown to reach the catch below, which makes it the error sentence the
                        // listeners get.
                        throw std::runtime_error("Kachel nicht geladen (HTTP " + std::to_string(response.status) + ").");
                    }
                    bytes = std::move(response.body);
                }
                ok = isWholeImage(*bytes) && image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()));
                if (ok) {
                    // Done here so the main thread need not convert; Qt's raster painter draws
                    // this format quickly.
                    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                    // The original bytes are stored, not the decoded picture, and only after they
                    // decoded. This happens even if the request was cancelled after the download.
                    if (!fromDisk && disk_) disk_->write(job.sourceKey, job.tile, *bytes);
                } else {
                    error = "Kachel ist kein lesbares Bild.";
                }
            } catch (const std::exception& e) {
                error = e.what();
            }
        }
        const bool cancelled = job.cancel->load();
        if (!cancelled) {
            QPointer<TileProvider> self(this);
            // Queued, so finish() runs in this object's thread and the maps stay unshared.
            QMetaObject::invokeMethod(
                this,
                [self, key = job.key, image = std::move(image), ok, error]() mutable {
                    if (self) self->finish(key, std::move(image), ok, error);
                },
                Qt::QueuedConnection);
        }
        {
            std::lock_guard lock(mutex_);
            // Lowered only after the result is posted. When waitIdle() returns, results may still
            // wait in the event loop, and listeners hear of them once it runs.
            --running_;
        }
        idle_.notify_all();
    }
}

void TileProvider::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return queue_.empty() && running_ == 0; });
}

std::shared_ptr<TileProvider> createPlannerTileProvider(std::shared_ptr<HttpClient> client,
                                                        const std::filesystem::path& supportFolder) {
    TileProvider::Options options;
    // An empty support folder leaves the option empty too, and tiles then live in memory only.
    if (!supportFolder.empty()) options.diskCacheFolder = supportFolder / "map-tiles";
    return std::make_shared<TileProvider>(std::move(client), std::move(options));
}

}  // namespace vantero
