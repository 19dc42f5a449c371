/*
 * Checks the rules of project validation by changing a valid project and comparing the sentence
 * that comes back. base() holds the opened example, tests work on copies of it, and validate()
 * returns the refusal or an empty string. The first three tests go through the whole validation;
 * the last one calls two section checks directly to see which kind of exception they throw.
 */
#include <gtest/gtest.h>

#include "document/core_sections.hpp"
#include "document/project_document.hpp"
#include "workspace/reference_data.hpp"

using namespace vantero;

namespace {

const ProjectDocumentService& service() {
    static const ProjectDocumentService s(
        loadReferenceData(assetsDirectory()),
        parseJson(R"({"name":"Solar Nord GmbH","contact":"","phone":"","email":"","web":"","street":"","city":"","logo":""})"));
    return s;
}

// Opened rather than taken raw from the reference data, so the cases start from a document that
// opening has already completed. It is shared and const: copy it before changing anything.
const Json& base() {
    static const Json p = service().openProjectDocument(service().referenceData()["exampleProject"]);
    return p;
}

// The prefix "other: " marks exceptions that are not a FormatError, so a case expecting a bare
// sentence fails if the kind of error changes.
std::string validate(const Json& p, bool strict = false) {
    try {
        service().validateProjectDocument(p, strict);
    } catch (const FormatError& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
    return "";
}

// One row of the table: change is applied to a fresh copy of base(), and message is the sentence
// expected, normally empty for an accepted project. strict comes last with a default, so rows can
// leave it out.
struct Mutation {
    const char* name;
    std::function<void(Json&)> change;
    const char* message;
    bool strict = false;
};

Json offerItem(double price, double quantity, const char* category) {
    Json item = parseJson(R"({"id":"p1","sku":"S1","name":"Position","unit":"Stück","notes":"","manufacturer":"Sonnwerk","price":0})");
    item["price"] = price;
    item["quantity"] = quantity;
    item["category"] = category;
    return item;
}

}  // namespace

// The first row changes nothing and must pass; it shows that a refusal in the rows after it comes
// from their own change.
TEST(ValidateProjectDocument, FirstBrokenRuleDecides) {
    const Mutation cases[] = {
        {"valid", [](Json&) {}, ""},
        {"quote round trip needs 28 before anything else",
         [](Json& p) {
             p["schemaVersion"] = 26;
             p["quoteRoundtrip"] = Json::object();
             p["system"]["installationType"] = "ground";
         },
         ""},
        {"ground project below 13",
         [](Json& p) {
             p["system"]["installationType"] = "ground";
             p["schemaVersion"] = 12;
         },
         "Freiflächen-Nachweise benötigen Projektformat 13."},
        {"terrain on a rooftop project",
         [](Json& p) {
             p["planner"] = parseJson(R"({"terrain":{}})");
             // Format 29 is well above the required 15, which leaves the installation type as the
             // reason for the refusal.
             p["schemaVersion"] = 29;
         },
         "Gelände benötigt eine Freiflächenanlage im Projektformat 15."},
        {"missing version", [](Json& p) { p.erase("schemaVersion"); }, "Projektversion ungültig."},
        {"kwp 1000 passes", [](Json& p) { p["system"]["surfaces"][0]["kwp"] = 1000; }, ""},
        {"kwp above 1000",
         [](Json& p) { p["system"]["surfaces"][0]["kwp"] = 1000.5; },
         "Anlagenleistung: gültige Zahl von 0 bis 1.000 erforderlich."},
        {"surface without name passes", [](Json& p) { p["system"]["surfaces"][0].erase("name"); }, ""},
        {"modules 12.5",
         [](Json& p) { p["system"]["surfaces"][0]["modules"] = 12.5; },
         "Module: gültige Zahl von 0 bis 5.000 erforderlich."},
        {"commissioning year 2023",
         [](Json& p) { p["system"]["commissioningYear"] = 2023; },
         "Inbetriebnahmejahr: gültige Zahl von 2024 bis 2100 erforderlich."},
        {"two phases", [](Json& p) { p["system"]["phases"] = 2; }, "Ein- oder dreiphasiger Anschluss erwartet."},
        {"three phases as real", [](Json& p) { p["system"]["phases"] = 3.0; }, ""},
        {"enabled storage too small",
         [](Json& p) { p["battery"]["usableKwh"] = 0.05; },
         "Speichergröße: gültige Zahl von 0,1 bis 10.000 erforderlich."},
        {"disabled storage zero",
         [](Json& p) {
             // The lower limit applies to an enabled storage only: 0.05 is refused in the row
             // above for being under 0.1, while 0 passes once the storage is off.
             p["battery"]["enabled"] = false;
             p["battery"]["usableKwh"] = 0;
         },
         ""},
        {"upper-case price review",
         [](Json& p) { p["economics"]["priceReview"] = std::string(64, 'A'); },
         "Preisbestätigung ungültig."},
        {"full feed-in and unpaid export",
         [](Json& p) {
             p["economics"]["fullFeedIn"] = true;
             p["economics"]["unpaidExport"] = true;
         },
         "Unvergüteter Überschuss und Volleinspeisung sind nicht gleichzeitig möglich."},
        {"duplicate scenario",
         [](Json& p) { p["scenarios"][2]["key"] = "mittel"; },
         "Szenarioschlüssel ungültig."},
        {"measured profile with heat pump",
         [](Json& p) {
             p["consumption"]["profile"] = "measured";
             p["consumption"]["heatPump"]["enabled"] = true;
         },
         "Lastprofil ungültig."},
        {"unknown profile", [](Json& p) { p["consumption"]["profile"] = "x9"; }, "Lastprofil ungültig."},
        {"unknown charging window", [](Json& p) { p["consumption"]["ev"]["mode"] = "night"; }, "Ladefenster ungültig."},
        {"strict needs commissioning date", [](Json& p) { p["system"]["commissioningDate"] = ""; },
         "Inbetriebnahme: gültiges Datum erforderlich.", true},
        {"twelve irradiation values",
         [](Json& p) { p["location"]["ghiMonthly"].erase(11); },
         "Zwölf Strahlungswerte erwartet."},
        {"module rectangle zero height",
         [](Json& p) {
             // The rectangle has its four numbers, so the zero in the last place is what gets
             // refused. The row below drops that number and gets the sentence about the rectangle
             // itself.
             p["roof"] = parseJson(R"({"surfaces":[{"polygon":[[0,0],[10,0],[10,6]],"modules":[[0,0,1.1,0]],"obstacles":[]}]})");
         },
         "Positive Modulabmessungen erforderlich."},
        {"module rectangle of three numbers",
         [](Json& p) {
             p["roof"] = parseJson(R"({"surfaces":[{"polygon":[[0,0],[10,0],[10,6]],"modules":[[0,0,1.1]],"obstacles":[]}]})");
         },
         "Modulrechteck ungültig."},
        {"21 site surveys",
         [](Json& p) {
             p["siteSurveys"] = Json::array();
             for (int i = 0; i < 21; ++i) p["siteSurveys"].push_back(Json::object());
         },
         "Besichtigungsablage ungültig."},
    };
    for (const auto& c : cases) {
        Json p = base();
        c.change(p);
        const std::string got = validate(p, c.strict);
        // The quote row carries an empty message but must be refused, with any sentence except the
        // one about ground projects. It is recognised by its name, so renaming it would send it to
        // the exact comparison and fail.
        if (std::string(c.name).rfind("quote", 0) == 0) {
            EXPECT_FALSE(got.empty()) << c.name;  // its own validator decides the sentence
            EXPECT_NE(got, "Freiflächen-Nachweise benötigen Projektformat 13.") << c.name;
        } else {
            EXPECT_EQ(got, c.message) << c.name;
        }
    }
}

TEST(ValidateProjectDocument, StrictJoinsMissingInputsAndNeedsLatitude) {
    Json p = base();
    p["system"]["commissioningDate"] = "2026-06-01";
    EXPECT_EQ(validate(p), "");
    p["location"]["lat"] = nullptr;
    // Without strict, a null latitude is allowed; strict refuses the same project and names the
    // range 47 to 55.2.
    EXPECT_EQ(validate(p), "");
    EXPECT_EQ(validate(p, true), "Breitengrad: gültige Zahl von 47 bis 55,2 erforderlich.");
}

TEST(ValidateProjectDocument, OfferSumsAgainstInvestment) {
    Json p = base();
    p["economics"]["invest"] = 10000;
    p["economics"]["investBattery"] = 0;
    p["battery"]["enabled"] = false;
    p["battery"]["usableKwh"] = 0;
    // The sum may miss the investment of 10,000 by a fraction of a cent: a difference of 0.004
    // passes, 0.006 is refused.
    p["offerItems"] = Json::array({offerItem(10000.004, 1, "module")});
    EXPECT_EQ(validate(p), "");
    p["offerItems"] = Json::array({offerItem(10000.006, 1, "module")});
    EXPECT_EQ(validate(p), "Positionssummen passen nicht zur Investition.");
    // The storage item costs nothing, so the sum still equals 10,000 and cannot cause the refusal;
    // what remains is the storage item against the configuration set below.
    p["offerItems"] = Json::array({offerItem(10000, 1, "module"), offerItem(0, 1, "battery")});
    p["battery"]["enabled"] = true;
    p["battery"]["usableKwh"] = 5;
    p["economics"]["fullFeedIn"] = true;
    EXPECT_EQ(validate(p), "Speicherposition passt nicht zur Anlagenkonfiguration.");
}

TEST(ValidateProjectDocument, ShapeRulesKeepTheirErrorKinds) {
    // A list that is not one is a broken rule; an absent obstacle list is
    // not (the roof record's reader gives another kind of error).
    const struct {
        const char* name;
        std::function<void()> check;
        const char* message;
    } cases[] = {
        {"offer items no list", [] {
             Json p = base();
             p["offerItems"] = "Module";
             // Called directly, so no other rule of the whole validation can answer first.
             validateOfferSums(p);
         }, "Angebotspositionen müssen eine Liste sein."},
        {"no obstacles", [] {
             validateAdoptedRoofRecord(parseJson(R"({"surfaces":[{"polygon":[[0,0],[10,0],[10,6]],"modules":[]}]})"));
         }, "other: Dachbericht: Sperrflächen fehlen."},
    };
    for (const auto& c : cases) {
        std::string message;
        try {
            c.check();
        } catch (const FormatError& e) {
            message = e.what();
        } catch (const DocumentShapeError& e) {
            // Only these two kinds are caught. Another type of exception escapes and fails the
            // test instead of being folded into "other: " as validate() does.
            message = std::string("other: ") + e.what();
        }
        EXPECT_EQ(message, c.message) << c.name;
    }
}
