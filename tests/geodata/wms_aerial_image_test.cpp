/*
 * Runs fetchWmsAerialImage against an HTTP server inside the test process and checks the request
 * it sends, the answers it accepts and the message of each refusal. A test first sets a reply
 * through serve, serveBytes or serveStreamed; the /wms handler then counts the request, keeps its
 * target and plays that reply. The handler runs on a server thread while the test waits in the
 * fetch, so reply and target share a mutex and the counter is atomic. The table tests use
 * failure(), which turns the outcome of one fetch into a string.
 */
#include "geodata/wms_aerial_image.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>

#include "document/clock.hpp"
#include "document/image_fixture.hpp"
#include "workspace/http_client.hpp"
#include "workspace/loopback_server.hpp"

namespace vantero {
namespace {

using testing::makeJpeg;
using testing::makePng;

struct WmsAerialImageTest : ::testing::Test {
    test::LoopbackServer loopback;
    std::atomic<int> requests{0};
    std::mutex mutex;
    std::string lastTarget;
    std::function<void(httplib::Response&)> answer;

    void SetUp() override {
        loopback.server().Get("/wms", [this](const httplib::Request& req, httplib::Response& res) {
            ++requests;
            std::function<void(httplib::Response&)> reply;
            {
                std::lock_guard lock(mutex);
                // The target still has its query percent-encoded, so a test sees the exact
                // escaping that was sent.
                lastTarget = req.target;
                // The reply is copied under the lock and called after it is released, so a long
                // answer does not hold up serve().
                reply = answer;
            }
            if (reply) reply(res);
        });
        loopback.start();
    }

    // The comma and the space in the layer list must both be escaped; they arrive as a%2Cb%20c.
    Json source(const std::string& pathAndQuery = "/wms?alt=1") const {
        return Json{{"key", "test"},     {"name", "Test"}, {"url", loopback.url(pathAndQuery)},
                    {"layers", "a,b c"}, {"attr", "© Testamt"}, {"bbox", Json::array({47, 5, 55, 15})}};
    }
    // The null aerial is what lets the fetch go to the network. One fractional bound among whole
    // ones shows that BBOX writes 1000 without decimals and keeps 2000.5.
    static Json plan() {
        return Json{{"aerial", nullptr}, {"bbox", Json::array({1000, 2000.5, 3000, 4000})}, {"title", "Lageplan"}};
    }
    void serve(std::function<void(httplib::Response&)> reply) {
        std::lock_guard lock(mutex);
        answer = std::move(reply);
    }
    void serveBytes(std::string bytes) {
        serve([bytes = std::move(bytes)](httplib::Response& res) { res.set_content(bytes, "image/jpeg"); });
    }
    // Chunked, so the length is only found while reading.
    void serveStreamed(std::string bytes) {
        serve([bytes = std::move(bytes)](httplib::Response& res) {
            // The provider runs after the handler has returned and its copy of the reply is gone,
            // so it needs its own copy of the bytes.
            res.set_chunked_content_provider("image/jpeg", [bytes](size_t offset, httplib::DataSink& sink) {
                if (offset >= bytes.size()) {
                    sink.done();
                    return true;
                }
                // For 4000001 bytes this gives 61 full pieces of 65536 and a last one of 2305; the
                // call after that finds the offset at the end and finishes.
                const std::size_t n = std::min<std::size_t>(65536, bytes.size() - offset);
                sink.write(bytes.data() + offset, n);
                return true;
            });
        });
    }
    // The prefix keeps a transport error apart from a refusal with the same words. Other exception
    // types pass through and fail the test.
    std::string failure() {
        try {
            fetchWmsAerialImage(plan(), source());
        } catch (const FormatError& e) {
            return e.what();
        } catch (const HttpError& e) {
            return std::string("HttpError: ") + e.what();
        }
        return "no error";
    }
};

// A valid 1600 × 1020 JPEG padded after its end marker to the given size.
std::string jpegOfSize(std::size_t bytes) {
    std::string jpeg = makeJpeg(1600, 1020);
    // resize would also cut a longer picture, so the size asked for must exceed that of the
    // encoded JPEG.
    jpeg.resize(bytes, '\0');
    return jpeg;
}

TEST_F(WmsAerialImageTest, PlanWithAerialComesBackWithoutRequest) {
    Json withAerial = plan();
    withAerial["aerial"] = Json{{"version", 1}};
    EXPECT_EQ(fetchWmsAerialImage(withAerial, source()), withAerial);
    EXPECT_EQ(requests.load(), 0);
}

TEST_F(WmsAerialImageTest, ReplacedQueryAndRecord) {
    std::int64_t micros = 0;
    ASSERT_TRUE(parseIsoInstant("2026-12-15T08:30:00Z", micros));
    // The source note names the day of the fetch, so the clock is fixed to get 15.12.2026.
    FixedClock clock(micros, 3600);
    ScopedClock scoped(clock);
    const std::string jpeg = makeJpeg(1600, 1020);
    serveBytes(jpeg);
    const Json got = fetchWmsAerialImage(plan(), source("/wms?alt=1&map=x"));
    EXPECT_EQ(requests.load(), 1);
    // Neither alt=1 nor map=x survives: the query of the configured address is replaced, not
    // extended.
    EXPECT_EQ(lastTarget,
              "/wms?SERVICE=WMS&VERSION=1.1.1&REQUEST=GetMap&LAYERS=a%2Cb%20c&STYLES=&SRS=EPSG%3A3857"
              "&BBOX=1000%2C2000.5%2C3000%2C4000&WIDTH=1600&HEIGHT=1020&FORMAT=image%2Fjpeg");
    ASSERT_TRUE(got["image"].is_binary());
    // The picture is kept as the bytes received, without a new encoding.
    EXPECT_EQ(std::string(got["image"].get_binary().begin(), got["image"].get_binary().end()), jpeg);
    EXPECT_EQ(got["source"],
              "© Testamt · WMS-Luftbild, Abruf 15.12.2026. Aufnahmejahr nicht ausgewiesen; Luftbild und Dachmodell "
              "können lage- und zeitbedingt abweichen.");
    EXPECT_EQ(got["title"], "Lageplan");
}

TEST_F(WmsAerialImageTest, ByteCapAnnouncedAndStreamed) {
    struct Case {
        const char* name;
        std::size_t bytes;
        bool streamed;
        const char* expected;
    };
    // The cap itself still passes, and one byte more fails, whether the length is known from the
    // header or only found while reading.
    const Case cases[] = {
        {"exactly the cap, announced", 4000000, false, "no error"},
        {"one byte more, announced", 4000001, false, "Luftbild ist zu groß."},
        {"exactly the cap, streamed", 4000000, true, "no error"},
        {"one byte more, streamed", 4000001, true, "Luftbild ist zu groß."},
    };
    for (const Case& c : cases) {
        if (c.streamed) {
            serveStreamed(jpegOfSize(c.bytes));
        } else {
            serveBytes(jpegOfSize(c.bytes));
        }
        EXPECT_EQ(failure(), c.expected) << c.name;
    }
}

TEST_F(WmsAerialImageTest, StatusRedirectAndImageSize) {
    struct Case {
        const char* name;
        std::function<void(httplib::Response&)> reply;
        const char* expected;
    };
    const Case cases[] = {
        {"redirect is not followed", [](httplib::Response& res) { res.set_redirect("/anderswo"); },
         "Luftbildabruf fehlgeschlagen (302)."},
        {"server error with a body",
         [](httplib::Response& res) {
             res.status = 500;
             res.set_content("kaputt", "text/plain");
         },
         "Luftbildabruf fehlgeschlagen (500)."},
        {"quarter turn makes 1020 x 1600 fit",
         [](httplib::Response& res) { res.set_content(makeJpeg(1020, 1600, 6), "image/jpeg"); }, "no error"},
        {"quarter turn makes 1600 x 1020 unfit",
         [](httplib::Response& res) { res.set_content(makeJpeg(1600, 1020, 8), "image/jpeg"); },
         "Kartendienst hat kein passendes Luftbild geliefert."},
        {"half turn keeps the size",
         [](httplib::Response& res) { res.set_content(makeJpeg(1600, 1020, 3), "image/jpeg"); }, "no error"},
        {"smaller JPEG", [](httplib::Response& res) { res.set_content(makeJpeg(800, 510), "image/jpeg"); },
         "Kartendienst hat kein passendes Luftbild geliefert."},
        {"PNG by its decoded size",
         [](httplib::Response& res) { res.set_content(makePng(1600, 1020), "image/png"); }, "no error"},
        {"no image", [](httplib::Response& res) { res.set_content("<ServiceException/>", "text/xml"); },
         "Luftbild konnte nicht gelesen werden."},
    };
    for (const Case& c : cases) {
        serve(c.reply);
        EXPECT_EQ(failure(), c.expected) << c.name;
    }
}

TEST_F(WmsAerialImageTest, RefusedConnectionPassesTheClientError) {
    // The address is taken while the server runs; after stop() the connection to it is refused.
    const Json entry = source();
    loopback.stop();
    try {
        fetchWmsAerialImage(plan(), entry);
        FAIL() << "no error";
    } catch (const HttpError& e) {
        // The client's error arrives unwrapped. A FormatError would miss this catch and fail the
        // test.
        EXPECT_EQ(e.kind(), HttpError::Kind::Connect);
    }
}

}  // namespace
}  // namespace vantero
