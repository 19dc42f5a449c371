/*
 * Checks the two ways of looking into a hand-over archive. readArchiveEntry takes the bytes of a
 * ZIP and gives the content of one named entry, while digestArchiveEntries walks through a ZIP on
 * disk and reports name, size and SHA-256 of its entries to a callback. An entry that is not there
 * is an empty result, whereas a bad path, an oversized entry or bytes that are no ZIP are refused
 * with a sentence.
 */
#include <gtest/gtest.h>

#include "document/json.hpp"
#include "exports/package_archive.hpp"
#include "geodata/zip_writer.hpp"
#include "support/format_failure.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

TEST(ReadArchiveEntry, ReadsOneEntryByItsExactName) {
    const std::string zip = test::zipOf({{"manifest.json", R"({"exportId":"e-1"})"},
                                         {"Daten/", ""},
                                         {"Daten/liste.csv", "a;b\n"},
                                         {"leer.txt", ""}});
    EXPECT_EQ(readArchiveEntry(zip, "manifest.json"), std::optional<std::string>(R"({"exportId":"e-1"})"));
    EXPECT_EQ(readArchiveEntry(zip, "Daten/liste.csv"), std::optional<std::string>("a;b\n"));
    EXPECT_EQ(readArchiveEntry(zip, "leer.txt"), std::optional<std::string>(""));
    // A folder entry counts as not found, unlike the empty file above, which is found with empty
    // content.
    EXPECT_EQ(readArchiveEntry(zip, "Daten/"), std::nullopt);
    EXPECT_EQ(readArchiveEntry(zip, "fehlt.json"), std::nullopt);
    EXPECT_EQ(readArchiveEntry(zip, "MANIFEST.json"), std::nullopt);
}

TEST(ReadArchiveEntry, RefusesPathsThatLeaveTheirFolder) {
    const std::string zip = test::zipOf({{"a.txt", "x"}});
    // These names are refused as such and do not end as "not found", even where they would lead to
    // the existing a.txt.
    for (const char* name : {"", "/a.txt", "../a.txt", "Daten/../a.txt", "Daten\\a.txt"})
        EXPECT_EQ(sentenceOf([&] { readArchiveEntry(zip, name); }), "Ungültiger Paketpfad.") << name;
}

TEST(ReadArchiveEntry, CapsTheEntrySize) {
    const std::string zip = test::zipOf({{"gross.bin", std::string(1000, 'a')}});
    // The limit is inclusive: 1000 bytes pass with a limit of 1000 and fail with 999.
    EXPECT_EQ(readArchiveEntry(zip, "gross.bin", 1000)->size(), 1000u);
    EXPECT_EQ(sentenceOf([&] { readArchiveEntry(zip, "gross.bin", 999); }), "Paketeintrag ist zu groß: gross.bin");
}

TEST(ReadArchiveEntry, RefusesBytesThatAreNoArchive) {
    EXPECT_EQ(sentenceOf([] { readArchiveEntry("kein zip", "manifest.json"); }),
              "Paket ist kein gültiges ZIP-Archiv.");
}

TEST(DigestArchiveEntries, GivesEveryEntryWithSizeAndHashInOrder) {
    test::TempDir dir;
    const std::string big(300000, 'b');
    test::writeBytes(dir.file("p.zip"), test::zipOf({{"eins.txt", "abc"}, {"zwei.bin", big}}));
    std::vector<ArchiveEntryDigest> seen;
    digestArchiveEntries(dir.file("p.zip"), [&](const ArchiveEntryDigest& d) { seen.push_back(d); });
    // Fatal, because the checks below index into the vector.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].name, "eins.txt");
    EXPECT_EQ(seen[0].size, 3u);
    // SHA-256 of "abc" from FIPS 180-2, appendix B.1.
    EXPECT_EQ(seen[0].sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(seen[1].size, big.size());
    EXPECT_EQ(seen[1].sha256, sha256Hex(big));
}

}  // namespace
}  // namespace vantero
