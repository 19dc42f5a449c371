/*
 * Checks how the reference data file is read and refused, and how its folder is chosen. Each
 * loader test writes its own reference_data.json into a private temporary folder and loads it from
 * there; failure() turns a refusal into text that can be compared. The folder test changes the
 * process environment, so a guard restores the variable when the test ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "document/format_error.hpp"
#include "document/json.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

namespace fs = std::filesystem;

class ReferenceDataLoader : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run in parallel out of each other's folder.
        dir_ = fs::temp_directory_path() /
               ("vantero-refdata-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void write(const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed before write() returns and
        // a following load sees the full text.
        std::ofstream(dir_ / "reference_data.json", std::ios::binary) << text;
    }
    // Only FormatError becomes text; another exception type escapes and fails the test. "(loaded)"
    // marks a load that was not refused.
    std::string failure() {
        try {
            loadReferenceData(dir_.string());
        } catch (const FormatError& e) {
            return e.what();
        }
        return "(loaded)";
    }
    fs::path dir_;
};

TEST_F(ReferenceDataLoader, ReadsAnObjectKeepingItsKeyOrderAndNumberKinds) {
    write("{\"b\": 1, \"a\": [2.0, 3]}");
    const Json data = loadReferenceData(dir_.string());
    ASSERT_TRUE(data.is_object());
    EXPECT_EQ(data.begin().key(), "b");
    EXPECT_TRUE(data.at("a").at(0).is_number_float());
    EXPECT_TRUE(data.at("a").at(1).is_number_integer());
}

TEST_F(ReferenceDataLoader, RefusesMissingMalformedAndForeignAssets) {
    EXPECT_EQ(failure(), "Referenzdaten konnten nicht gelesen werden: " + (dir_ / "reference_data.json").string());
    // A folder in place of the file gives the same message as no file. It has to be removed again
    // before write() can create the file.
    fs::create_directory(dir_ / "reference_data.json");
    EXPECT_EQ(failure(), "Referenzdaten konnten nicht gelesen werden: " + (dir_ / "reference_data.json").string());
    fs::remove(dir_ / "reference_data.json");

    write("[1, 2]");
    EXPECT_EQ(failure(), "Referenzdaten sind kein JSON-Objekt.");
    write("\"text\"");
    EXPECT_EQ(failure(), "Referenzdaten sind kein JSON-Objekt.");
    // The refused key sits one level down, so checking only the top-level keys would miss it.
    write("{\"grid\": {\"__proto__\": 1}}");
    EXPECT_EQ(failure(), "Ungültiger Importschlüssel.");
    // Malformed text fails with the reader's own sentence.
    write("{\"grid\": ");
    EXPECT_NE(failure(), "(loaded)");
    write("");
    EXPECT_NE(failure(), "(loaded)");
}

// Restores one environment variable after a test changed it.
class ScopedEnv {
public:
    explicit ScopedEnv(const char* name) : name_(name) {
        // Copied into a string because a later setenv may invalidate the pointer from getenv. An
        // empty optional means the variable was not set, which differs from set but empty.
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard, as a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(AssetsDirectory, EnvironmentWinsElseTheFolderBesideTheProgram) {
    ScopedEnv guard("VANTERO_ASSETS_DIR");
    ::setenv("VANTERO_ASSETS_DIR", "/tmp/eigene-assets", 1);
    EXPECT_EQ(assetsDirectory(), "/tmp/eigene-assets");
    // The folder beside the running test program, found through Linux's /proc.
    const fs::path beside = fs::read_symlink("/proc/self/exe").parent_path() / "assets";
    ::setenv("VANTERO_ASSETS_DIR", "", 1);
    // An empty variable counts as not set.
    EXPECT_EQ(assetsDirectory(), beside.string());
    ::unsetenv("VANTERO_ASSETS_DIR");
    EXPECT_EQ(assetsDirectory(), beside.string());
}

}  // namespace
}  // namespace vantero
