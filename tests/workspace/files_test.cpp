/*
 * Exercises the file helpers on real files, with a test::TempDir for each test that writes or
 * reads. Content goes out through writeTextFile or writeFileReplacing and comes back through
 * readTextFile or, as a digest, through fileSha256, which must agree with sha256Hex over the same
 * bytes in memory. The last test uses no temporary folder and checks which company ids may become
 * a folder name.
 */
#include "workspace/files.hpp"

#include <gtest/gtest.h>

#include "document/json.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

TEST(Files, TextIsWrittenInOnePieceAndReadBack) {
    test::TempDir dir;
    const auto file = dir.path() / "manifest.json";
    writeTextFile(file, "{\"format\":\"vantero.backup\",\"länge\":\"lang\"}");
    // Shorter than the first text, so a write that did not truncate would leave the tail of the
    // JSON behind "kurz".
    writeTextFile(file, "kurz");
    EXPECT_EQ(readTextFile(file), "kurz");
    EXPECT_EQ(fileSha256(file), sha256Hex("kurz"));
    writeTextFile(file, "");
    EXPECT_EQ(readTextFile(file), "");
    EXPECT_EQ(fileSha256(file), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Files, LargeFileHashIsStreamed) {
    test::TempDir dir;
    const auto file = dir.path() / "gross.bin";
    // 196,625 bytes: three times 65,536 and 17 over, so a hash that dropped a short last block
    // would differ.
    std::string bytes(3 * 65536 + 17, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
    writeTextFile(file, bytes);
    EXPECT_EQ(fileSha256(file), sha256Hex(bytes));
}

TEST(Files, ReplacingWriteLeavesOnlyTheFile) {
    test::TempDir dir;
    const auto file = dir.path() / "cache.json";
    writeFileReplacing(file, "alt");
    writeFileReplacing(file, "neu");
    EXPECT_EQ(readTextFile(file), "neu");
    // A temporary file left beside the target would raise the count to 2.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST(Files, FileSystemErrorsPassOn) {
    test::TempDir dir;
    EXPECT_THROW(readTextFile(dir.path() / "fehlt.txt"), std::filesystem::filesystem_error);
    EXPECT_THROW(fileSha256(dir.path() / "fehlt.txt"), std::filesystem::filesystem_error);
    // The folder "kein" does not exist; the writers must report that, not create it.
    EXPECT_THROW(writeTextFile(dir.path() / "kein" / "ordner.txt", "x"), std::filesystem::filesystem_error);
    EXPECT_THROW(writeFileReplacing(dir.path() / "kein" / "ordner.txt", "x"), std::filesystem::filesystem_error);
}

TEST(Files, CompanyDataFolderTakesOnlySafeIds) {
    EXPECT_EQ(companyDataFolder("/daten/Vantero", "firma-1_a.b"), std::filesystem::path("/daten/Vantero/firma-1_a.b"));
    for (const char* id : {"", ".", "..", "../fremd", "a/b", "a\\b", ".versteckt", "mit leer", "ä"}) {
        SCOPED_TRACE(id);
        try {
            companyDataFolder("/daten/Vantero", id);
            FAIL();
        } catch (const FormatError& e) {
            EXPECT_STREQ(e.what(), "Firmenkennung ist kein gültiger Ordnername.");
        }
    }
    EXPECT_FALSE(isSafeCompanyId(std::string(65, 'a')));
}

}  // namespace
}  // namespace vantero
