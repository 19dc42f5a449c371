#pragma once
// ZIP archives of given entries, as bytes, for the 3D model tests.
#include <zip.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "workspace/temp_dir.hpp"

namespace vantero::test {

struct Entry {
    std::string name;
    std::string bytes;  // a name ending in "/" is a folder
};

// A ZIP archive of the entries, as bytes.
inline std::string zipOf(const std::vector<Entry>& entries) {
    test::TempDir dir;
    const std::string path = dir.file("a.zip");
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("zip_open");
    for (const Entry& e : entries) {
        if (!e.name.empty() && e.name.back() == '/') {
            zip_dir_add(archive, e.name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        zip_source_t* source = zip_source_buffer(archive, e.bytes.data(), e.bytes.size(), 0);
        zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    if (zip_close(archive) != 0) throw std::runtime_error("zip_close");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace vantero::test
