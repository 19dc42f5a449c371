/*
 * Checks how a project's handoff section is read, validated and stored, including its attachments,
 * data sheet status, site record and handover baseline. Most tests build a valid section, confirm
 * that it passes, then put one bad value at a path and compare the sentence. Reading validates as
 * well, so a damaged stored section is refused rather than returned. Recording a baseline returns
 * a new project, from which it can be read back.
 */
#include <gtest/gtest.h>

#include "export_fixtures.hpp"
#include "exports/csv_profile.hpp"
#include "exports/handoff_section.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using export_fixtures::attachment;
using testing_support::sentenceOf;

// Empty text means that the section is valid.
std::string check(const Json& section) {
    return sentenceOf([&] { validateHandoffSection(section); });
}

// The rest of the section is the default one, so a refusal comes from the attachments.
Json sectionWith(Json attachments) {
    Json section = defaultHandoffSection();
    section["attachments"] = std::move(attachments);
    return section;
}

TEST(HandoffSection, ReadingLaysTheStoredSectionOverTheDefaults) {
    const Json project = parseJson(R"({"handoff":{"site":{"phone":"0228 123","extra":"bleibt"},"old":1}})");
    const Json section = readHandoffSection(project);
    EXPECT_EQ(section["csv"], defaultCsvProfile());
    EXPECT_EQ(section["attachments"], Json::array());
    EXPECT_EQ(section["site"]["phone"], "0228 123");
    EXPECT_EQ(section["site"]["contact"], "");
    EXPECT_EQ(section["site"]["photosComplete"], false);
    EXPECT_EQ(section["site"]["extra"], "bleibt");
    // The count includes "extra": an unknown field inside the site record is kept, while the
    // unknown "old" at the top of the section is dropped.
    EXPECT_EQ(section["site"].size(), 22u);
    EXPECT_FALSE(section.contains("old"));
    // Without a recorded baseline the key is missing altogether, not present with a null value.
    EXPECT_FALSE(section.contains("lastTransfer"));

    EXPECT_EQ(readHandoffSection(Json::object()), defaultHandoffSection());
    // The text "true" does not pass for a boolean, and the sentence names the check by its label.
    const Json broken = parseJson(R"({"handoff":{"site":{"roofAccessChecked":"true"}}})");
    EXPECT_EQ(sentenceOf([&] { readHandoffSection(broken); }), "Baustellenprüfung „Dachzugang und Gerüst geklärt“ ungültig.");
}

TEST(HandoffSection, AttachmentRulesInOrder) {
    const std::string key = sha256Hex("x");
    struct Case {
        const char* path;
        Json value;
        const char* sentence;
    };
    // Paths start below "attachments", where 0 is a data sheet and 1 a photo. Null is accepted for
    // optional notes but not for addedAt. Text of exactly the longest length passes, as the 2000
    // and 2001 characters for the path show. The size limit of 26214400 is 25 × 1024 × 1024, so
    // one more is refused, and so is a fraction.
    const Case cases[] = {
        {"0", "Datenblatt.pdf", "Projektunterlage ungültig."},
        {"0.id", std::string(181, 'i'), "Projektunterlage Kennung: Text mit höchstens 180 Zeichen erforderlich."},
        {"0.path", std::string(2001, 'p'), "Projektunterlage Dateipfad: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"0.path", std::string(2000, 'p'), ""},
        {"0.addedAt", nullptr, "Projektunterlage Hinzugefügt am: Text mit höchstens 180 Zeichen erforderlich."},
        {"0.notes", std::string(1001, 'n'), "Projektunterlage Hinweis: Text mit höchstens 1.000 Zeichen erforderlich."},
        {"0.notes", nullptr, ""},
        {"1.id", "a", "Projektunterlagen benötigen eindeutige Kennungen."},
        {"0.id", "", "Projektunterlagen benötigen eindeutige Kennungen."},
        {"0.category", "invoice", "Art der Projektunterlage ungültig."},
        {"0.sha256", std::string(64, 'A'), "Prüfsumme der Projektunterlage ungültig."},
        {"0.size", 0, "Größe der Projektunterlage: gültige Zahl von 1 bis 26.214.400 erforderlich."},
        {"0.size", 26214401, "Größe der Projektunterlage: gültige Zahl von 1 bis 26.214.400 erforderlich."},
        {"0.size", 10.5, "Größe der Projektunterlage: gültige Zahl von 1 bis 26.214.400 erforderlich."},
        {"0.productBindings", nullptr, "Produktzuordnungen der Unterlage ungültig."},
        {"0.productBindings", Json::array({1}), "Produktzuordnung ungültig."},
        {"0.productBindings", Json::array({Json::object({{"positionId", 3}, {"productKey", key}})}),
         "Produktposition: Text erforderlich."},
        {"0.productBindings", Json::array({Json::object({{"positionId", "module"}, {"productKey", key + "0"}})}),
         "Produktstand: Text mit höchstens 64 Zeichen erforderlich."},
        {"0.productBindings",
         Json::array({Json::object({{"positionId", "module"}, {"productKey", key}}),
                      Json::object({{"positionId", "module"}, {"productKey", key}})}),
         "Produktzuordnung benötigt eine eindeutige Position und einen gültigen Produktstand."},
        {"0.productBindings", Json::array({Json::object({{"positionId", "module"}, {"productKey", key}})}), ""},
        {"0.managedBy", "manual", "Automatische Unterlage ungültig."},
        {"1.managedBy", "product-datasheets-v1", "Automatische Unterlage ungültig."},  // a photo
        {"0.managedBy", "product-datasheets-v1", "Datenblattquelle: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"0.addedAt", "am Dienstag", "Zeitpunkt der Projektunterlage ungültig."},
        {"0.addedAt", "2025-03-02", "Zeitpunkt der Projektunterlage ungültig."},
    };
    Json photo = attachment("b", 2000);
    // The photo is what lets the table show that managedBy is refused for a record that is not a
    // data sheet.
    photo["category"] = "photo";
    const Json base = sectionWith(Json::array({attachment("a", 1000), photo}));
    // The base has to pass first, or the cases below could fail for a reason of their own.
    EXPECT_EQ(check(base), "");
    for (const Case& c : cases) {
        Json section = base;
        setValueAtPath(section, std::string("attachments.") + c.path, c.value);
        EXPECT_EQ(check(section), c.sentence) << c.path << " = " << writeJson(c.value);
    }

    Json managed = base;
    // A managed attachment needs more than the managedBy mark: with that alone the table above
    // expects a complaint about the source. These fields complete the record.
    managed["attachments"][0].update(Json::object({{"managedBy", "product-datasheets-v1"},
                                                   {"sourceUrl", "https://hersteller.example/sw430.pdf"},
                                                   {"documentRevision", "Rev. 4"},
                                                   {"catalogProductKeys", Json::array({key})}}));
    EXPECT_EQ(check(managed), "");
    // One malformed key next to a valid one is enough to refuse the list.
    managed["attachments"][0]["catalogProductKeys"].push_back("ABC");
    EXPECT_EQ(check(managed), "Katalogzuordnungen der Unterlage ungültig.");
}

TEST(HandoffSection, CountsAndTotalSize) {
    Json fifty = Json::array();
    // The ids run from a0 to a49 because duplicates would be refused first. At 1000 each the total
    // stays small, so the 51st record fails by count and not by size.
    for (int k = 0; k < 50; ++k) fifty.push_back(attachment(std::string("a").append(std::to_string(k)), 1000));
    EXPECT_EQ(check(sectionWith(fifty)), "");
    fifty.push_back(attachment("extra", 1000));
    EXPECT_EQ(check(sectionWith(fifty)), "Höchstens 50 Projektunterlagen zuordnen.");
    Json noList = defaultHandoffSection();
    // A missing list gets the same sentence as one that is too long.
    noList.erase("attachments");
    EXPECT_EQ(check(noList), "Höchstens 50 Projektunterlagen zuordnen.");

    Json large = Json::array();
    // Each record is below the limit for a single file. Four add up to 88000000 and pass; the
    // fifth brings the total to 110000000, which is over 100 MB.
    for (int k = 0; k < 4; ++k) large.push_back(attachment(std::string("big").append(std::to_string(k)), 22000000));
    EXPECT_EQ(check(sectionWith(large)), "");
    large.push_back(attachment("big4", 22000000));
    EXPECT_EQ(check(sectionWith(large)), "Projektunterlagen dürfen zusammen höchstens 100 MB umfassen.");
}

TEST(HandoffSection, SectionRulesInOrder) {
    const std::string key = sha256Hex("auswahl");
    // A complete data sheet status with one attached product. Its attachment id "a" is that of the
    // attachment added to the base below.
    const Json datasheets = Json::object(
        {{"selectionKey", key},
         {"checkedAt", "2025-03-02T08:30:00Z"},
         {"products", Json::array({Json::object({{"productKey", key},
                                                 {"name", "SW 430"},
                                                 {"productId", "art-1"},
                                                 {"reason", ""},
                                                 {"status", "attached"},
                                                 {"attachmentIds", Json::array({"a"})},
                                                 {"positionIds", Json::array({"module"})}})})}});
    struct Case {
        const char* path;
        Json value;
        const char* sentence;
    };
    // Null is accepted for csv and for site texts, but not for the site's yes/no checks. Length is
    // tested before form: 64 times z has a permitted length and fails as a key, while 41 digits
    // fail as too long before they are read as a time. A wrong lastTransfer brings up the material
    // list's own sentence.
    const Case cases[] = {
        {"csv", Json::object(), "CSV-Vorlage ungültig."},
        {"csv", nullptr, ""},
        {"datasheets", "offen", "Datenblattstatus ungültig."},
        {"datasheets.selectionKey", nullptr, "Datenblattauswahl: Text mit höchstens 64 Zeichen erforderlich."},
        {"datasheets.selectionKey", std::string(64, 'z'), "Datenblattauswahl ungültig."},
        {"datasheets.checkedAt", std::string(41, '1'), "Datenblatt-Prüfzeitpunkt: Text mit höchstens 40 Zeichen erforderlich."},
        {"datasheets.checkedAt", "morgen", "Datenblatt-Prüfzeitpunkt ungültig."},
        {"datasheets.products", Json::object(), "Datenblattliste zu groß."},
        {"datasheets.products.0.status", "pending", "Produkt-Datenblattstatus ungültig."},
        {"datasheets.products.0.name", std::string(501, 'n'), "Datenblatt Name: Text mit höchstens 500 Zeichen erforderlich."},
        {"datasheets.products.0.reason", nullptr, "Datenblatt Begründung: Text mit höchstens 1.500 Zeichen erforderlich."},
        {"datasheets.products.0.attachmentIds", "a", "Datenblattverweise ungültig."},
        {"datasheets.products.0.positionIds", Json::array({std::string(181, 'p')}),
         "Datenblattverweis: Text mit höchstens 180 Zeichen erforderlich."},
        {"site", Json::array(), "Baustellenangaben ungültig."},
        {"site.phone", std::string(1501, '0'), "Baustellenangabe Telefon: Text mit höchstens 1.500 Zeichen erforderlich."},
        {"site.phone", nullptr, ""},
        {"site.earthingChecked", nullptr, "Baustellenprüfung „Potentialausgleich geprüft“ ungültig."},
        {"lastTransfer", Json::array(), "Stücklistenformat wird nicht unterstützt."},
    };
    Json base = defaultHandoffSection();
    base["attachments"].push_back(attachment("a", 1000));
    base["datasheets"] = datasheets;
    EXPECT_EQ(check(base), "");
    for (const Case& c : cases) {
        Json section = base;
        // Changes a copy, so the base stays valid for the next case and for the order check at the
        // end.
        setValueAtPath(section, c.path, c.value);
        EXPECT_EQ(check(section), c.sentence) << c.path << " = " << writeJson(c.value);
    }
    EXPECT_EQ(check("handoff"), "Projektübergabe ungültig.");
    // The data sheet status is checked before the site record.
    Json both = base;
    both["datasheets"]["products"] = nullptr;
    both["site"] = nullptr;
    EXPECT_EQ(check(both), "Datenblattliste zu groß.");
}

TEST(HandoffSection, BaselineIsStoredAsCopyAndValidated) {
    const Json project = parseJson(R"({"meta":{"title":"Haus Berg"}})");
    EXPECT_FALSE(readHandoverBaseline(project).has_value());
    const Json list = export_fixtures::materialList();
    const Json stored = recordHandoverBaseline(project, list);
    // The baseline goes into the returned project; the one passed in still has no handoff section.
    EXPECT_FALSE(project.contains("handoff"));
    // ASSERT rather than EXPECT, because the next line dereferences the optional.
    ASSERT_TRUE(readHandoverBaseline(stored).has_value());
    EXPECT_EQ(*readHandoverBaseline(stored), list);
    EXPECT_EQ(readHandoffSection(stored)["lastTransfer"], list);

    Json broken = list;
    // Deliberately not resealed: the changed name no longer fits the fingerprint, and recording
    // has to refuse it.
    broken["items"][0]["name"] = "Anderes Modul";
    EXPECT_EQ(sentenceOf([&] { recordHandoverBaseline(project, broken); }),
              "Datenfingerabdruck stimmt nicht mit der Stückliste überein.");
    Json storedBroken = stored;
    // Written straight into the stored project, past the check made on recording, so it is the
    // reading that has to find the mismatch.
    storedBroken["handoff"]["lastTransfer"] = broken;
    EXPECT_EQ(sentenceOf([&] { readHandoffSection(storedBroken); }),
              "Datenfingerabdruck stimmt nicht mit der Stückliste überein.");
    EXPECT_EQ(sentenceOf([&] { withHandoffSection(project, Json::array()); }), "Projektübergabe ungültig.");
}

}  // namespace
}  // namespace vantero
