/*
 * Lets map code go through its real HTTP path without leaving the machine, with painted pictures
 * in place of map data. Each route records the request before it answers; besides good tiles there
 * are routes for a server error, a cut-off image and a text in place of an image. Handlers run on
 * the server's threads while the test reads the records, so the counter is atomic and the lists
 * and the hold flag share one mutex. After drawing, settleTiles carries the answers from the
 * workers to the view.
 */
#pragma once
// A loopback tile server that counts requests, and the helpers the map view
// tests and the screenshot share.
#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "shell/map/tile_provider.hpp"
#include "workspace/http_client.hpp"
#include "workspace/loopback_server.hpp"
#include "support/test_application.hpp"

namespace vantero::testing {

// QApplication keeps references to argc and argv, so they are static. Later calls in the same
// process find the application and do nothing.
inline void ensureMapTestApplication() {
    static int argc = 1;
    static char name[] = "test_shell_map";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    if (!app) app = vantero::test::newTestApplication(argc, argv);
}

// A 256 px PNG tile: a soft colour by position, a grid line and its numbers.
inline std::string makeTilePng(int z, int x, int y) {
    QImage image(256, 256, QImage::Format_RGB32);
    // The zoom level does not enter the colour. Tile 1/1 gets hue 37 + 91 = 128, its right
    // neighbour 165, so adjacent tiles can be told apart.
    image.fill(QColor::fromHsv((x * 37 + y * 91) % 360, 40, 200));
    QPainter p(&image);
    p.setPen(QColor(90, 110, 90));
    p.drawRect(0, 0, 255, 255);
    p.drawText(QRect(0, 0, 256, 256), Qt::AlignCenter, QString("%1/%2/%3").arg(z).arg(x).arg(y));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// The routes are all registered before the server starts, and the path in the address chooses the
// behaviour under test.
class TileServer {
public:
    TileServer() {
        auto& s = loopback_.server();
        s.Get(R"(/osm/(\d+)/(\d+)/(\d+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
            count(req);
            // Only this route can be held. The request is counted before the wait, so a held one
            // already shows in requests().
            waitIfHeld();
            res.set_content(makeTilePng(std::stoi(req.matches[1]), std::stoi(req.matches[2]), std::stoi(req.matches[3])),
                            "image/png");
        });
        s.Get("/wms", [this](const httplib::Request& req, httplib::Response& res) {
            count(req);
            res.set_content(makeTilePng(0, 0, 0), "image/png");
        });
        s.Get(R"(/fehler/(\d+)/(\d+)/(\d+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
            count(req);
            res.status = 500;
            res.set_content("kaputt", "text/plain");
        });
        s.Get(R"(/kurz/(\d+)/(\d+)/(\d+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
            count(req);
            const std::string png = makeTilePng(1, 1, 1);
            // Status and type claim a good PNG, but the second half of the data is missing, so
            // only decoding can find the fault.
            res.set_content(png.substr(0, png.size() / 2), "image/png");
        });
        s.Get(R"(/text/(\d+)/(\d+)/(\d+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
            count(req);
            res.set_content("<html>kein Bild</html>", "text/html");
        });
        loopback_.start();
    }
    // Released first, because a handler still waiting would block the shutdown. The stop is
    // explicit, as the mutex and the lists are destroyed before loopback_.
    ~TileServer() {
        release();
        loopback_.stop();
    }

    std::string host() const { return loopback_.url(""); }
    std::string url(const std::string& path) const { return loopback_.url(path); }
    int requests() const { return requests_.load(); }
    std::vector<std::string> targets() {
        std::lock_guard lock(mutex_);
        return targets_;
    }
    std::vector<std::string> userAgents() {
        std::lock_guard lock(mutex_);
        return agents_;
    }
    // Holds every tile answer until release().
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        heldWake_.notify_all();
    }

private:
    void count(const httplib::Request& req) {
        ++requests_;
        std::lock_guard lock(mutex_);
        targets_.push_back(req.target);
        agents_.push_back(req.get_header_value("User-Agent"));
    }
    void waitIfHeld() {
        std::unique_lock lock(mutex_);
        heldWake_.wait(lock, [&] { return !held_; });
    }

    test::LoopbackServer loopback_;
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::condition_variable heldWake_;
    bool held_ = false;
    std::vector<std::string> targets_;
    std::vector<std::string> agents_;
};

// Lets the workers finish and delivers their answers, until nothing is open.
inline void settleTiles(TileProvider& provider) {
    // Delivered answers can lead to new requests, hence several rounds; the limit keeps a provider
    // that does not come to rest from hanging the test.
    for (int round = 0; round < 50; ++round) {
        provider.waitIdle();
        QCoreApplication::processEvents();
        if (provider.openRequests() == 0) break;
    }
    QCoreApplication::processEvents();
}

// Removes leftovers but does not create the folder. Equal names mean the same folder.
inline std::filesystem::path freshFolder(const std::string& name) {
    const auto folder = std::filesystem::temp_directory_path() / ("vantero-map-" + name);
    std::filesystem::remove_all(folder);
    return folder;
}

}  // namespace vantero::testing
