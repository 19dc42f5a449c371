/*
 * Checks where the application keeps its data and what the first load of a company leaves on disk.
 * The folder test swaps process-wide environment variables through ScopedEnv, so it must not
 * overlap with other code that reads them. The company test works in its own temporary folder and
 * loads twice, first to create the file and then to read it back.
 */
#include "workspace/active_company.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "workspace/files.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

// Sets or clears an environment variable for one test and puts it back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The value is copied at once, because a later setenv or unsetenv may invalidate the
        // pointer that getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // An empty optional means the variable did not exist before, which is not the same as
        // existing with an empty value.
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SupportFolder, ComesFromTheDataDirThenXdgThenHome) {
    // An empty variable counts as not set, and a relative XDG path is passed over too, so
    // "relativ" ends at HOME. The data directory is taken as it stands; the other two get a
    // Vantero folder.
    const struct {
        const char* dataDir;
        const char* xdg;
        const char* expected;
    } cases[] = {
        {"/srv/vantero", "/xdg", "/srv/vantero"},
        {nullptr, "/xdg", "/xdg/Vantero"},
        {"", "/xdg", "/xdg/Vantero"},
        {nullptr, "", "/home/planer/.local/share/Vantero"},
        {nullptr, "relativ", "/home/planer/.local/share/Vantero"},
    };
    ScopedEnv home("HOME", "/home/planer");
    for (const auto& c : cases) {
        ScopedEnv data("VANTERO_DATA_DIR", c.dataDir);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(defaultSupportFolder(), std::filesystem::path(c.expected));
    }
}

TEST(ActiveCompanyFile, FirstStartWritesTheDefaultCompany) {
    test::TempDir dir;
    const ActiveCompany company = loadActiveCompany(dir.path());
    EXPECT_EQ(company.id, kDefaultCompanyId);
    EXPECT_TRUE(isSafeCompanyId(company.id));
    EXPECT_EQ(company.defaultProfile["name"], Json(kDefaultCompanyName));
    const Json stored = parseJson(readTextFile(dir.path() / "company.json"));
    EXPECT_EQ(writeJson(stored), R"({"id":"betrieb","name":"Mein Solarbetrieb"})");
    EXPECT_EQ(loadActiveCompany(dir.path()).id, kDefaultCompanyId);
}

}  // namespace
}  // namespace vantero
