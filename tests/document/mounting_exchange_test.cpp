/*
 * Exercises the validation of a project's mounting exchange record through the sentence it throws.
 * A complete valid project is the base; one edit at a time breaks it, and the resulting message
 * shows which rule answered. The record's format is judged before its texts and checksums, and the
 * list of documents before its entries.
 */
#include <gtest/gtest.h>

#include "document/mounting_exchange.hpp"

using namespace vantero;

namespace {

// Everything here has to satisfy the validator, since a second fault could answer in place of the
// one under test. The checksum is 64 lowercase hex digits, and the two documents carry different
// attachment ids.
Json makeProject() {
    const std::string hex(64, 'c');
    Json documents = Json::array({
        Json{{"kind", "statics"}, {"attachmentId", "att-1"}, {"name", "Statik.pdf"}, {"sha256", hex}},
        Json{{"kind", "parts"}, {"attachmentId", "att-2"}, {"name", "Stückliste.csv"}, {"sha256", hex}},
    });
    Json record{{"version", 1},           {"reviewed", false},        {"provider", "Montagesystem AG"},
                {"source", "Antwort.json"}, {"receivedAt", "2024-03-05T10:00:00Z"}, {"baseFingerprint", hex},
                {"appliedFingerprint", hex}, {"responseSha256", hex}, {"documents", documents}};
    return Json{{"schemaVersion", 25}, {"mountingExchange", record}};
}

// An empty string stands for acceptance. Only FormatError is turned into text, so an exception of
// another type leaves the helper and fails the test.
std::string failure(const Json& project) {
    try {
        validateMountingExchange(project);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(MountingExchange, AbsentOrValidPasses) {
    EXPECT_EQ(failure(Json{{"schemaVersion", 3}}), "");
    // A null record counts as absent, so the older schema version does not matter here. With a
    // real record, version 24 is already refused.
    EXPECT_EQ(failure(Json{{"schemaVersion", 3}, {"mountingExchange", nullptr}}), "");
    EXPECT_EQ(failure(makeProject()), "");
    Json noDocuments = makeProject();
    noDocuments["mountingExchange"]["documents"] = Json::array();
    EXPECT_EQ(failure(noDocuments), "");
}

TEST(MountingExchange, RulesInOrder) {
    const std::string unique = "Montagenachweis benötigt eine eindeutige Kennung und SHA-256-Prüfsumme.";
    // The lambdas capture nothing and therefore convert to plain function pointers, which lets
    // each row carry its own edit. Several different faults share a sentence: a wrong schema
    // version, a wrong record version, a reviewed flag that is not boolean and a record that is
    // not an object all give the format message.
    const struct {
        void (*edit)(Json&);
        std::string message;
    } cases[] = {
        {[](Json& p) { p["schemaVersion"] = 24; }, "Montageaustausch benötigt Projektformat 25."},
        {[](Json& p) { p["mountingExchange"]["version"] = 2; }, "Montageaustausch benötigt Projektformat 25."},
        {[](Json& p) { p["mountingExchange"]["reviewed"] = "ja"; }, "Montageaustausch benötigt Projektformat 25."},
        {[](Json& p) { p["mountingExchange"] = Json::array(); }, "Montageaustausch benötigt Projektformat 25."},
        {[](Json& p) { p["mountingExchange"]["provider"] = 3; },
         "Montage Anbieter: Text erforderlich."},
        {[](Json& p) { p["mountingExchange"]["receivedAt"] = std::string(1001, 'x'); },
         "Montage Empfangszeit: Text mit höchstens 1.000 Zeichen erforderlich."},
        {[](Json& p) { p["mountingExchange"]["appliedFingerprint"] = std::string(64, 'C'); }, "Montage-Prüfsumme fehlt."},
        {[](Json& p) { p["mountingExchange"].erase("responseSha256"); }, "Montage-Prüfsumme fehlt."},
        {[](Json& p) { p["mountingExchange"]["documents"] = nullptr; }, "Montagenachweise ungültig."},
        {[](Json& p) {
             Json& docs = p["mountingExchange"]["documents"];
             // The two existing documents plus 49 copies make 51. The copies also repeat an
             // attachment id, so the expected message shows that the list's size is judged before
             // uniqueness.
             for (int i = 0; i < 49; ++i) docs.push_back(docs[0]);
         },
         "Montagenachweise ungültig."},
        {[](Json& p) { p["mountingExchange"]["documents"][1]["kind"] = "photo"; }, "Art des Montagenachweises ungültig."},
        {[](Json& p) { p["mountingExchange"]["documents"][1] = "att-2"; }, "Art des Montagenachweises ungültig."},
        {[](Json& p) { p["mountingExchange"]["documents"][1]["attachmentId"] = std::string(181, 'a'); },
         "Montagenachweis-Kennung: Text mit höchstens 180 Zeichen erforderlich."},
        {[](Json& p) { p["mountingExchange"]["documents"][1].erase("name"); },
         "Montagenachweis-Name: Text mit höchstens 300 Zeichen erforderlich."},
        {[](Json& p) { p["mountingExchange"]["documents"][1]["attachmentId"] = ""; }, unique},
        {[](Json& p) { p["mountingExchange"]["documents"][1]["attachmentId"] = "att-1"; }, unique},
        {[](Json& p) { p["mountingExchange"]["documents"][0]["sha256"] = "abc"; }, unique},
    };
    for (const auto& c : cases) {
        // A fresh project per case keeps one edit from leaking into the next.
        Json project = makeProject();
        c.edit(project);
        EXPECT_EQ(failure(project), c.message) << c.message;
    }
}
