/*
 * Checks the record made from a file that the user picked as a project attachment: its name, path,
 * size, SHA-256 and time of adding. Real files are written to a temporary folder and the clock is
 * fixed, so the whole record can be compared as JSON text. Files outside the size range and an
 * empty path are refused with a sentence.
 */
#include <gtest/gtest.h>

#include "document/clock.hpp"
#include "exports/project_attachments.hpp"
#include "support/format_failure.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

TEST(ReadPickedAttachmentFile, AcceptsOneByteTo25MiB) {
    test::TempDir dir;
    // The record's addedAt comes from this clock, so the expected time can be written out below.
    const FixedClock clock(1741600800000000LL);  // 2025-03-10T10:00:00Z
    const ScopedClock scoped(clock);
    struct Case {
        const char* name;
        std::size_t size;
        std::string expected;
    } cases[] = {
        {"empty", 0, "Projektunterlage ist leer."},
        {"one byte", 1, ""},
        {"exactly 25 MiB", 26214400, ""},
        {"one byte more", 26214401, "Projektunterlage darf höchstens 25 MB groß sein."},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("datei.pdf");
        test::writeBytes(path, std::string(c.size, 'x'));
        EXPECT_EQ(sentenceOf([&] { readPickedAttachmentFile(path); }), c.expected) << c.name;
    }
    const std::string path = dir.file("Plan.pdf");
    test::writeBytes(path, "abc");
    const Json record = readPickedAttachmentFile(path);
    EXPECT_EQ(writeJson(record), writeJson(Json::object({{"name", "Plan.pdf"},
                                                         {"path", path},
                                                         {"size", 3},
                                                         {"sha256", sha256Hex("abc")},
                                                         {"addedAt", "2025-03-10T10:00:00.000Z"}})));
    EXPECT_EQ(sentenceOf([] { readPickedAttachmentFile(""); }), "Projektunterlage hat keinen lokalen Pfad.");
}

TEST(ReadPickedAttachmentFile, NamesTheFileByItsLastSegmentOfEitherSeparator) {
    test::TempDir dir;
    // A file name of this system that holds a Windows path still yields
    // the part after the last backslash.
    for (const char* name : {"C:\\Kunde\\Zähler.jpg", "Zähler.jpg"}) {
        // Where the backslash is an ordinary character, this creates one file with the whole
        // Windows path as its name.
        test::writeBytes(dir.file(name), "jpg");
        EXPECT_EQ(readPickedAttachmentFile(dir.file(name))["name"], "Zähler.jpg") << name;
    }
}

}  // namespace
}  // namespace vantero
