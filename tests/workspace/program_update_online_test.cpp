/*
 * Runs the online update check against a local server that plays the publisher's folder. A test
 * fills the files map with a listing and a signed proof, checkOnlineForUpdate fetches both over
 * HTTP, and the result or the error sentence is compared. The handler answers on the server's side
 * while the test changes the map, so both take the mutex. Clock, publisher and context are fixed
 * per test, which keeps the outcome independent of the real date.
 */
#include "workspace/program_update_online.hpp"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "document/clock.hpp"
#include "loopback_server.hpp"
#include "update_signing.hpp"

namespace vantero {
namespace {

// Success also yields a text, so a table row can expect "(kein Fehler)" like any other message.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(kein Fehler)";
}

// The publisher's update folder, served from memory.
struct OnlineUpdate : ::testing::Test {
    FixedClock clock{test::kUpdateNow};
    // Takes the clock declared above. Members are initialised in order of declaration, so this
    // order has to stay, as does publisher before context.
    ScopedClock scoped{clock};
    test::TestPublisher publisher;
    test::LoopbackServer loopback;
    ProgramUpdateContext context = test::testUpdateContext(publisher);
    HttpClient http;
    std::mutex mutex;
    std::map<std::string, std::string> files;

    void SetUp() override {
        // Handlers must be registered before the server starts. The part of the path after
        // /updates/ is the key into files.
        loopback.server().Get(R"(/updates/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex);
            const auto it = files.find(req.matches[1].str());
            if (it == files.end()) {
                res.status = 404;
                return;
            }
            // A stored text that begins with this mark becomes a redirect. The mark has nine
            // characters, so substr(9) is the target.
            if (it->second.rfind("REDIRECT:", 0) == 0) {
                res.set_redirect(it->second.substr(9));
                return;
            }
            res.set_content(it->second, "application/json");
        });
        loopback.start();
        // The port is chosen during start, so the address can only be built afterwards.
        context.updateBaseUrl = loopback.url("/updates/");
    }

    Json entryFor(const Json& payload) {
        return Json{{"platform", payload["platform"]},
                    {"architecture", payload["architecture"]},
                    {"fileName", payload["fileName"]},
                    {"sha256", payload["sha256"]},
                    {"bytes", payload["bytes"]}};
    }
    // Publishes a release: listing and proof.
    void publish(const Json& payload, Json packages = Json(), const std::string& listingVersion = "") {
        // A null value stands for one entry that matches the payload. An empty array is kept as it
        // is, because a listing without packages is a case of its own.
        if (packages.is_null()) packages = Json::array({entryFor(payload)});
        Json listing = Json::object();
        listing["format"] = "vantero.release-listing";
        listing["version"] = listingVersion.empty() ? payload["version"] : Json(listingVersion);
        listing["packages"] = packages;
        std::lock_guard<std::mutex> lock(mutex);
        files["latest.json"] = writeJson(listing);
        // The proof is stored under the payload's own file name, whatever the listing says, so
        // listing and proof can be made to disagree.
        files["windows-x64/" + payload["fileName"].get<std::string>() + ".vtupdate"] = publisher.proof(payload);
    }
    std::string checkError() {
        return errorOf([&] { checkOnlineForUpdate(http, context); });
    }
};

TEST_F(OnlineUpdate, NewerReleaseIsVerifiedWithItsAddresses) {
    const Json payload = test::updatePayload("0.53.0+80");
    publish(payload);
    const Json result = checkOnlineForUpdate(http, context);
    // The package address is made of base address, platform folder and file name; the proof lies
    // beside it with .vtupdate added.
    const std::string package = context.updateBaseUrl + "windows-x64/Vantero-windows-x64-0.53.0+80.zip";
    EXPECT_EQ(result["downloadUrl"], package);
    EXPECT_EQ(result["manifestUrl"], package + ".vtupdate");
    EXPECT_EQ(result["newer"], true);
    EXPECT_EQ(result["notes"], payload["notes"]);
    EXPECT_EQ(onlineCheckStatus(result),
              "Version 0.53.0+80 ist verfügbar. Paket und Nachweis herunterladen und anschließend prüfen.");
}

TEST_F(OnlineUpdate, InstalledReleaseIsReportedCurrent) {
    // An equal version is an answer, not an error: newer is false. Only an older release is
    // refused, as a later test shows.
    Json payload = test::updatePayload("0.52.2+75");
    publish(payload);
    const Json result = checkOnlineForUpdate(http, context);
    EXPECT_EQ(result["newer"], false);
    EXPECT_EQ(onlineCheckStatus(result), "Die installierte Version ist aktuell.");
}

TEST_F(OnlineUpdate, ListingAndProofMustAgree) {
    const Json payload = test::updatePayload();
    const Json entry = entryFor(payload);
    // Copies the matching entry and replaces one value, so each such row differs from a good
    // listing in a single point.
    const auto changed = [&](const char* key, const Json& value) {
        Json e = entry;
        e[key] = value;
        return Json::array({e});
    };
    const std::string mismatch = "Update-Verzeichnis und signierter Nachweis passen nicht zusammen.";
    // The size is compared as a number: 12.0 passes, while 13 and the text "12" do not. Two
    // matching entries are refused just like none, but the stray 5 beside a good entry is ignored.
    // A file name needs the expected beginning, something after it and no slash.
    struct Case {
        Json packages;
        std::string listingVersion;
        std::string message;
    } cases[] = {
        {changed("sha256", std::string(64, 'b')), "", mismatch},
        {changed("bytes", 13), "", mismatch},
        {changed("bytes", "12"), "", mismatch},
        {Json(), "0.53.0+81", mismatch},
        {changed("bytes", 12.0), "", "(kein Fehler)"},
        {Json::array(), "", "Für dieses Betriebssystem ist kein Update veröffentlicht."},
        {Json::array({entry, entry}), "", "Für dieses Betriebssystem ist kein Update veröffentlicht."},
        {changed("architecture", "arm64"), "", "Für dieses Betriebssystem ist kein Update veröffentlicht."},
        {Json::array({entryFor(payload), 5}), "", "(kein Fehler)"},
        {changed("fileName", "Vantero-windows-x64-"), "", "Der Paketname im Update-Verzeichnis ist ungültig."},
        {changed("fileName", "Vantero-windows-x64-a/b.zip"), "", "Der Paketname im Update-Verzeichnis ist ungültig."},
        {changed("fileName", "Anderes-windows-x64-1.zip"), "", "Der Paketname im Update-Verzeichnis ist ungültig."},
    };
    for (const Case& c : cases) {
        publish(payload, c.packages, c.listingVersion);
        EXPECT_EQ(checkError(), c.message) << writeJson(c.packages) << " " << c.listingVersion;
    }
}

TEST_F(OnlineUpdate, OlderReleaseAndBrokenListingsAreRefused) {
    Json older = test::updatePayload("0.52.1+70");
    // With so low a minimum, the minimum version cannot be the reason for the refusal, which
    // leaves the release's age.
    older["minimumVersion"] = "0.1.0+0";
    publish(older);
    EXPECT_EQ(checkError(), "Die veröffentlichte Version ist älter als die installierte.");

    // The bodies are served as they stand. The cut-off JSON has 10 characters, so the error is at
    // 11. The byte C3 needs a continuation byte, which 28 is not. 262145 is one byte over the cap.
    // A redirect is reported as status 302 and not followed.
    struct Case {
        std::string listing;
        std::string message;
    } cases[] = {
        {R"({"format":"vantero.release-listing","version":"0.53.0+80"})", "Das Update-Verzeichnis ist ungültig."},
        {R"({"format":"anders","version":"0.53.0+80","packages":[]})", "Das Update-Verzeichnis ist ungültig."},
        {"[]", "Das Update-Verzeichnis ist ungültig."},
        {"{\"format\":", "Ungültiges JSON (Zeichen 11)."},
        {"\"\xc3\x28\"", "Antwort der Updateprüfung ist kein gültiger UTF-8-Text."},
        {std::string(262145, ' '), "Update-Nachweis zu groß."},
        {"REDIRECT:/updates/anders.json", "Die Updateprüfung ist nicht erreichbar (HTTP-Status 302)."},
    };
    for (const Case& c : cases) {
        {
            // The inner block releases the lock before the check runs. Held any longer, it would
            // block the handler that has to answer the request.
            std::lock_guard<std::mutex> lock(mutex);
            files["latest.json"] = c.listing;
        }
        EXPECT_EQ(checkError(), c.message) << c.listing.substr(0, 40);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        files.clear();
    }
    EXPECT_EQ(checkError(), "Die Updateprüfung ist nicht erreichbar (HTTP-Status 404).");
}

TEST_F(OnlineUpdate, ProofIsVerifiedLikeAFile) {
    const Json payload = test::updatePayload();
    publish(payload);
    // A listing may name a release whose proof was signed by someone else.
    const test::TestPublisher stranger;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The payload is the same, so listing and proof still agree and only the signature can
        // fail.
        files["windows-x64/" + payload["fileName"].get<std::string>() + ".vtupdate"] = stranger.proof(payload);
    }
    EXPECT_EQ(checkError(), "Programmupdate-Signatur ungültig.");
    // Exactly the byte cap is still read.
    {
        std::lock_guard<std::mutex> lock(mutex);
        files["latest.json"] = std::string(262144, ' ');
    }
    // Calls the fetch alone, because 262144 spaces are within the cap but are no listing that the
    // full check could parse.
    EXPECT_EQ(errorOf([&] { fetchUpdateText(http, context.updateBaseUrl + "latest.json"); }), "(kein Fehler)");
}

}  // namespace
}  // namespace vantero
