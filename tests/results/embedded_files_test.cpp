#include "results/embedded_files.hpp"

#include <gtest/gtest.h>

#include "document/base64.hpp"

namespace vantero {
namespace {

std::string message(const Json& project) {
    try {
        validateEmbeddedFiles(project);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "(kein Fehler)";
}

Json attachment(const std::string& name, const std::string& bytes) {
    return {{"name", name}, {"size", bytes.size()}, {"sha256", sha256Hex(bytes)}, {"path", "embedded:x"}};
}

Json projectWith(const std::vector<std::string>& contents) {
    Json p = Json::object();
    p["handoff"] = {{"attachments", Json::array()}};
    p["embeddedFiles"] = Json::object();
    for (std::size_t i = 0; i < contents.size(); ++i) {
        p["handoff"]["attachments"].push_back(attachment("Datei " + std::to_string(i + 1), contents[i]));
        p["embeddedFiles"][sha256Hex(contents[i])] = encodeBase64(contents[i]);
    }
    return p;
}

TEST(EmbeddedFiles, ValidFilesAreDecodedInTheirOrder) {
    const Json p = projectWith({"x", "zweite Datei"});
    const EmbeddedFileMap files = validateEmbeddedFiles(p);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], std::make_pair(sha256Hex("x"), std::string("x")));
    EXPECT_EQ(files[1].second, "zweite Datei");
    EXPECT_TRUE(validateEmbeddedFiles(Json::object()).empty());
    EXPECT_TRUE(readHandoffAttachments(Json::object()).empty());
}

TEST(EmbeddedFiles, BrokenRulesGiveTheirSentence) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        const char* message;
    };
    const std::string a = "Inhalt A";
    const Case cases[] = {
        {"no object", [](Json& p) { p["embeddedFiles"] = Json::array(); }, "Projektdateien ungültig."},
        {"foreign key", [](Json& p) { p["embeddedFiles"][sha256Hex("fremd")] = encodeBase64("fremd"); },
         "Nicht zugeordnete Projektdatei."},
        {"no text", [&](Json& p) { p["embeddedFiles"][sha256Hex(a)] = 5; }, "Projektunterlage überschreitet 25 MB."},
        {"too long", [&](Json& p) { p["embeddedFiles"][sha256Hex(a)] = std::string(34952540, 'A'); },
         "Projektunterlage überschreitet 25 MB."},
        {"not base64", [&](Json& p) { p["embeddedFiles"][sha256Hex(a)] = "SW5o YWx0"; },
         "Projektunterlage ist nicht gültig Base64-kodiert."},
        {"empty", [&](Json& p) {
             p["handoff"]["attachments"].push_back(attachment("Leer", ""));
             p["embeddedFiles"][sha256Hex("")] = "";
         },
         "Projektunterlagen dürfen zusammen höchstens 100 MB umfassen."},
        {"checksum", [&](Json& p) { p["embeddedFiles"][sha256Hex(a)] = encodeBase64("Inhalt B"); },
         "Prüfsumme einer Projektunterlage stimmt nicht."},
        {"missing content", [&](Json& p) { p["embeddedFiles"].erase(sha256Hex(a)); }, "Datei 1: Dateiinhalt fehlt im Transfer."},
        {"size", [](Json& p) { p["handoff"]["attachments"][0]["size"] = 9; }, "Datei 1: Dateigröße stimmt nicht."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json p = projectWith({a});
        c.change(p);
        EXPECT_EQ(message(p), c.message);
    }
    Json many = projectWith({a});
    for (int i = 0; i < 50; ++i) many["embeddedFiles"][std::to_string(i).insert(0, 1, 'k')] = "";
    EXPECT_EQ(message(many), "Projektdateien ungültig.");
}

TEST(EmbeddedFiles, TotalOfOneHundredMebibytesPassesOneByteMoreFails) {
    std::vector<std::string> files;
    for (char c : {'a', 'b', 'c', 'd'}) files.emplace_back(26214400, c);
    EXPECT_EQ(message(projectWith(files)), "(kein Fehler)");
    files[3].push_back('d');
    EXPECT_EQ(message(projectWith(files)), "Projektunterlagen dürfen zusammen höchstens 100 MB umfassen.");
}

}  // namespace
}  // namespace vantero
