/*
 * Checks that attachments listed in a project and the Base64 contents stored beside them belong
 * together. The contents are keyed by their SHA-256, and each attachment names that hash together
 * with the size in decoded bytes. Fixture builds both sides consistently; the tests then damage a
 * copy and compare the sentence of the refusal, where an empty sentence means accepted. One change
 * can break several rules, so the expected sentences also fix the order of the checks. Valid
 * projects give back the decoded bytes in attachment order.
 */
#include <functional>

#include <gtest/gtest.h>

#include "document/base64.hpp"
#include "results/embedded_files.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

struct Fixture {
    Json project = Json::object({{"handoff", Json::object({{"attachments", Json::array()}})},
                                 {"embeddedFiles", Json::object()}});

    // Keeps the three links the validation relies on: the hash is both the attachment's sha256 and
    // the key of the content, and the size counts the raw bytes, not the Base64 text. Equal bytes
    // added twice would share one content entry.
    void add(const std::string& name, const std::string& bytes) {
        const std::string sha = sha256Hex(bytes);
        project["handoff"]["attachments"].push_back(
            Json::object({{"id", name}, {"name", name}, {"size", bytes.size()}, {"sha256", sha}}));
        project["embeddedFiles"][sha] = encodeBase64(bytes);
    }
    std::string check() const {
        return sentenceOf([&] { validateEmbeddedFiles(project); });
    }
};

TEST(EmbeddedFiles, ReturnsDecodedFilesInOrder) {
    Fixture f;
    f.add("b.pdf", "%PDF-1.7 zweite");
    // The explicit length keeps the trailing zero byte, which a plain C string would cut off.
    f.add("a.jpg", std::string("\xff\xd8\xff\x00", 4));
    const auto files = validateEmbeddedFiles(f.project);
    ASSERT_EQ(files.size(), 2u);
    // "b.pdf" was added first and comes first, so the files are not sorted by name.
    EXPECT_EQ(files[0].bytes, "%PDF-1.7 zweite");
    EXPECT_EQ(files[0].sha256, sha256Hex("%PDF-1.7 zweite"));
    EXPECT_EQ(files[1].bytes, std::string("\xff\xd8\xff\x00", 4));

    // A project with neither attachments nor contents is valid and yields empty lists.
    const Json bare = Json::object({{"meta", Json::object()}});
    EXPECT_TRUE(validateEmbeddedFiles(bare).empty());
    EXPECT_EQ(readHandoffAttachments(bare), Json::array());
    EXPECT_EQ(readHandoffAttachments(f.project).size(), 2u);
}

TEST(EmbeddedFiles, RulesInOrder) {
    Fixture base;
    base.add("Datenblatt.pdf", "%PDF-1.7 Inhalt");
    const std::string sha = sha256Hex("%PDF-1.7 Inhalt");
    const std::string other = sha256Hex("anders");
    Json fifty = Json::object();
    // Despite the name, k runs from 0 to 50 and gives 51 entries. None of the keys is attached,
    // but the count is checked before that.
    for (int k = 0; k < 51; ++k) fifty[std::to_string(k)] = "";

    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        std::string sentence;
    };
    // 25 MiB are 26,214,400 bytes and take 34,952,536 Base64 characters; 34,952,540 is the next
    // possible length above. An empty content gets the sentence of the total limit. "%PDF-1.7
    // Inhalt" has 15 bytes, so a size of 15.0 matches although it is stored as a real.
    const Case cases[] = {
        {"no object", [](Json& p) { p["embeddedFiles"] = Json::array(); }, "Projektdateien ungültig."},
        {"51 entries", [&](Json& p) { p["embeddedFiles"] = fifty; }, "Projektdateien ungültig."},
        {"unattached key", [&](Json& p) { p["embeddedFiles"][other] = encodeBase64("anders"); },
         "Nicht zugeordnete Projektdatei."},
        {"no text", [&](Json& p) { p["embeddedFiles"][sha] = 17; }, "Projektunterlage überschreitet 25 MB."},
        {"too long", [&](Json& p) { p["embeddedFiles"][sha] = std::string(34952540, 'A'); },
         "Projektunterlage überschreitet 25 MB."},
        {"no Base64", [&](Json& p) { p["embeddedFiles"][sha] = "JVBER i0x"; },
         "Projektunterlage ist nicht gültig Base64-kodiert."},
        {"empty", [&](Json& p) { p["embeddedFiles"][sha] = ""; },
         "Projektunterlagen dürfen zusammen höchstens 100 MB umfassen."},
        {"wrong content", [&](Json& p) { p["embeddedFiles"][sha] = encodeBase64("%PDF-1.7 anders"); },
         "Prüfsumme einer Projektunterlage stimmt nicht."},
        {"missing content", [&](Json& p) { p["embeddedFiles"] = Json::object(); },
         "Datenblatt.pdf: Dateiinhalt fehlt im Transfer."},
        {"wrong size", [&](Json& p) { p["handoff"]["attachments"][0]["size"] = 99; },
         "Datenblatt.pdf: Dateigröße stimmt nicht."},
        {"size as real", [&](Json& p) { p["handoff"]["attachments"][0]["size"] = 15.0; }, ""},
    };
    EXPECT_EQ(base.check(), "");
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so the damage does not add up.
        Fixture f = base;
        c.change(f.project);
        EXPECT_EQ(f.check(), c.sentence) << c.what;
    }
}

TEST(EmbeddedFiles, TotalOfOneHundredMebibytes) {
    // Four files of 25 MiB each are exactly the limit; one byte more fails.
    Fixture f;
    // Different fill characters give four hashes; equal files would share one key. 4 × 26,214,400
    // bytes are exactly 100 MiB.
    for (char fill : {'a', 'b', 'c', 'd'}) f.add(std::string(1, fill) + ".bin", std::string(26214400, fill));
    EXPECT_EQ(f.check(), "");
    Fixture over = f;
    // 26,214,401 bytes encode to the same 34,952,536 characters as 25 MiB because of the padding.
    // The length check for a single file therefore lets it pass, and the total has to catch it.
    const std::string bigger = std::string(26214400, 'd') + "d";
    over.project["handoff"]["attachments"][3]["sha256"] = sha256Hex(bigger);
    over.project["handoff"]["attachments"][3]["size"] = bigger.size();
    // The old content must go, or it would be reported as not attached before the total is
    // reached.
    over.project["embeddedFiles"].erase(sha256Hex(std::string(26214400, 'd')));
    over.project["embeddedFiles"][sha256Hex(bigger)] = encodeBase64(bigger);
    EXPECT_EQ(over.check(), "Projektunterlagen dürfen zusammen höchstens 100 MB umfassen.");
}

}  // namespace
}  // namespace vantero
