/*
 * Tests when an applied mounting exchange still fits its project. A fingerprint over the plan and
 * the chosen module is stored with the exchange and compared with a newly computed one; listed
 * documents must also match the project's attachments by id and checksum. The status text depends
 * on both this result and the reviewed flag. The helper builds projects whose stored fingerprint
 * fits, so tests make them stale by editing afterwards.
 */
#include <gtest/gtest.h>

#include "document/mounting_status.hpp"

using namespace vantero;

namespace {

const std::string kShaA(64, 'a');
const std::string kShaB(64, 'b');

Json projectWithExchange(Json documents, Json attachments, bool reviewed) {
    Json project = Json{{"planner",
                         {{"roofs", Json::array({Json{{"id", "r1"}, {"result", {{"modules", 12}}}}})},
                          {"obstacles", Json::array()}}},
                        {"electrical", {{"module", {{"id", "mod-400"}}}}},
                        {"handoff", {{"attachments", std::move(attachments)}}}};
    // The planner and electrical parts must be complete before this point, because the fingerprint
    // is computed from them. Adding the exchange itself does not disturb it, as only planner and
    // module enter.
    project["mountingExchange"] = Json{{"version", 1},
                                       {"reviewed", reviewed},
                                       {"appliedFingerprint", mountingFingerprint(project)},
                                       {"documents", std::move(documents)}};
    return project;
}

Json document(const char* id, const std::string& sha) {
    return Json{{"kind", "statics"}, {"attachmentId", id}, {"name", "Statik.pdf"}, {"sha256", sha}};
}
Json attachment(const char* id, const std::string& sha) { return Json{{"id", id}, {"sha256", sha}}; }

TEST(MountingStatus, FingerprintCoversPlannerWithoutResultsAndModule) {
    const Json base = projectWithExchange(Json::array(), Json::array(), false);
    const std::string stamp = mountingFingerprint(base);
    EXPECT_EQ(stamp.size(), 64u);
    // The expected input is written out by hand: the roof has lost its result, and the module
    // moves from the electrical section to the top level.
    EXPECT_EQ(stamp, fingerprint(Json{{"planner", {{"roofs", Json::array({Json{{"id", "r1"}}})},
                                                   {"obstacles", Json::array()}}},
                                      {"module", {{"id", "mod-400"}}}}));
    Json changed = base;
    changed["planner"]["roofs"][0]["result"]["modules"] = 14;  // layout results do not count
    EXPECT_EQ(mountingFingerprint(changed), stamp);
    // A roof input such as the tilt does count, unlike the result changed just before.
    changed["planner"]["roofs"][0]["tilt"] = 30;
    EXPECT_NE(mountingFingerprint(changed), stamp);
    // Going back to the base makes sure that the next difference comes from the module alone.
    changed = base;
    changed["electrical"]["module"]["id"] = "mod-410";
    EXPECT_NE(mountingFingerprint(changed), stamp);
    // Missing sections enter as null, so an empty project still has a defined fingerprint.
    EXPECT_EQ(mountingFingerprint(Json::object()), fingerprint(Json{{"planner", nullptr}, {"module", nullptr}}));
}

TEST(MountingStatus, CurrentNeedsTheFingerprintAndExactlyOneMatchingAttachment) {
    struct Case {
        const char* name;
        Json documents;
        Json attachments;
        bool current;
    };
    // The fingerprint fits in all these rows, so only the documents decide. A missing list counts
    // like an empty one. Two attachments with the same id fail even though both checksums match,
    // because exactly one match is required, and one open document is enough to spoil the whole
    // exchange.
    const Case cases[] = {
        {"no documents", Json::array(), Json::array(), true},
        {"documents missing", nullptr, Json::array(), true},
        {"one matching attachment", Json::array({document("a1", kShaA)}),
         Json::array({attachment("a0", kShaB), attachment("a1", kShaA)}), true},
        {"attachment missing", Json::array({document("a1", kShaA)}), Json::array(), false},
        {"attachment changed", Json::array({document("a1", kShaA)}), Json::array({attachment("a1", kShaB)}), false},
        {"duplicate attachment", Json::array({document("a1", kShaA)}),
         Json::array({attachment("a1", kShaA), attachment("a1", kShaA)}), false},
        {"second document open", Json::array({document("a1", kShaA), document("a2", kShaB)}),
         Json::array({attachment("a1", kShaA)}), false},
    };
    for (const Case& c : cases) {
        const Json project = projectWithExchange(c.documents, c.attachments, true);
        EXPECT_EQ(isMountingExchangeCurrent(project), c.current) << c.name;
    }
}

TEST(MountingStatus, StaleFingerprintAndStatusTexts) {
    Json project = projectWithExchange(Json::array(), Json::array(), false);
    EXPECT_EQ(mountingExchangeStatusText(project),
              "Montagebelegung, Stückliste und erforderliche Nachweise noch ungeprüft");
    // The flag lies outside the fingerprint, so setting it changes the text without making the
    // exchange stale.
    project["mountingExchange"]["reviewed"] = true;
    EXPECT_EQ(mountingExchangeStatusText(project),
              "Montagebelegung, Stückliste und erforderliche Nachweise fachlich geprüft");
    // The project is still marked as reviewed, but the changed tilt makes the fingerprint stale,
    // and the stale text takes precedence over the reviewed one.
    project["planner"]["roofs"][0]["tilt"] = 25;
    EXPECT_FALSE(isMountingExchangeCurrent(project));
    EXPECT_EQ(mountingExchangeStatusText(project), "Planstand oder Nachweise geändert: erneut zuordnen und prüfen");
    // With no exchange at all there is nothing that could be current.
    EXPECT_FALSE(isMountingExchangeCurrent(Json::object()));
}

}  // namespace
