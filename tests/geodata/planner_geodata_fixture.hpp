#pragma once
// A planner screen whose geocoder and building outline service are a
// loopback server. Each answer can be held at a gate, so tests decide in
// which order answers arrive.
#include <httplib.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "geodata/building_outlines.hpp"
#include "geodata/geocoder_answers.hpp"
#include "geodata/planner_geodata_requests.hpp"
#include "planner/planner_screen_fixture.hpp"
#include "workspace/http_client.hpp"
#include "workspace/loopback_server.hpp"
#include "workspace/project_store.hpp"
#include "workspace/worker_gate.hpp"

namespace vantero::test {

using Reply = std::function<void(const httplib::Request&, httplib::Response&)>;

// What the server saw of one request.
struct ReceivedRequest {
    std::string method;
    std::string target;
    std::string contentType;
    std::string body;
    std::string data;  // the form field of a POST
};

class PlannerGeodataFixture : public PlannerScreenFixture {
protected:
    LoopbackServer loopback;
    std::unique_ptr<PlannerGeodataRequests> requests;

    void SetUp() override {
        PlannerScreenFixture::SetUp();
        loopback.server().Get("/api/", [this](const httplib::Request& req, httplib::Response& res) {
            answer(req, res, req.get_param_value("q"));
        });
        loopback.server().Post(kBuildingOutlinePath, [this](const httplib::Request& req, httplib::Response& res) {
            answer(req, res, "outlines");
        });
        loopback.start();
        // The hosts are settings; the screen's requests read them.
        writeSetting(controller->store(), kSettingGeocoderHost, loopback.url(""));
        writeSetting(controller->store(), kSettingBuildingOutlineHost, loopback.url(""));
    }

    void TearDown() override {
        openAllGates();
        requests.reset();
        PlannerScreenFixture::TearDown();
        loopback.stop();
    }

    void openScreen(const Json& planner) {
        openWith(planner);
        requests = std::make_unique<PlannerGeodataRequests>(*screen, std::make_shared<HttpClient>(),
                                                            readGeodataHosts(controller->store()));
    }

    // The reply to requests of this key (the search text, or "outlines").
    void serve(const std::string& key, Reply reply) {
        std::lock_guard lock(mutex_);
        replies_[key] = std::move(reply);
    }
    void serveJson(const std::string& key, std::string body, const std::string& type = "application/json") {
        serve(key, [body = std::move(body), type](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, type);
        });
    }
    // Answers of this key wait until the gate opens.
    std::shared_ptr<Gate> hold(const std::string& key) {
        std::lock_guard lock(mutex_);
        return gates_[key] = std::make_shared<Gate>();
    }
    void openAllGates() {
        std::lock_guard lock(mutex_);
        for (auto& [key, gate] : gates_) gate->open();
    }

    std::vector<ReceivedRequest> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }

    // Runs worker answers until every started exchange was handled.
    void awaitRequests() {
        ASSERT_TRUE(dispatcher->runUntil([this] { return requests->running() == 0; }));
    }

private:
    std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    std::map<std::string, std::shared_ptr<Gate>> gates_;
    std::vector<ReceivedRequest> received_;

    void answer(const httplib::Request& req, httplib::Response& res, const std::string& key) {
        Reply reply;
        std::shared_ptr<Gate> gate;
        {
            std::lock_guard lock(mutex_);
            received_.push_back(ReceivedRequest{req.method, req.target, req.get_header_value("Content-Type"), req.body,
                                                req.has_param("data") ? req.get_param_value("data") : std::string()});
            if (auto it = replies_.find(key); it != replies_.end()) reply = it->second;
            if (auto it = gates_.find(key); it != gates_.end()) gate = it->second;
        }
        if (gate) gate->wait();
        if (reply) {
            reply(req, res);
        } else {
            res.status = 404;
        }
    }
};

// A geocoder feature at [lon, lat] with the given properties.
inline Json geocoderFeature(double lon, double lat, Json properties) {
    return Json{{"type", "Feature"},
                {"geometry", {{"type", "Point"}, {"coordinates", Json::array({lon, lat})}}},
                {"properties", std::move(properties)}};
}

inline std::string featureCollection(const Json& features) {
    return writeJson(Json{{"type", "FeatureCollection"}, {"features", features}});
}

}  // namespace vantero::test
