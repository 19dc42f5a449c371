/*
 * Ties a uniquely named directory to the lifetime of one object; whatever keeps files open in it
 * should be declared after it, so that it is destroyed first.
 */
#pragma once
// A private temporary folder for one benchmark run, removed with its contents.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace vantero {

class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantero-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would delete the directory while the other object still uses it.
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const char* name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace vantero
