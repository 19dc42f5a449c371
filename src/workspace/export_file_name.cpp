/*
 * Turns project values into one suggested file name in two stages. Each part is converted to text
 * and reduced to a small set of characters, then the parts that are not empty are joined with "-"
 * and cut to the length limit. Both stages step through the UTF-8 bytes by whole characters, so
 * neither a replacement nor the cut splits an umlaut. The extension is added after the cut and
 * does not count towards the limit.
 */
#include "workspace/export_file_name.hpp"

#include <vector>

#include "workspace/text_search.hpp"

namespace vantero {

namespace {

std::string textForm(const Json& value) {
    if (value.is_null()) return "";
    if (value.is_string()) return value.get<std::string>();
    return writeJson(value);
}

// Length in bytes of an allowed character starting at text[pos], or 0.
std::size_t allowedLength(const std::string& text, std::size_t pos) {
    // Plain char may be signed, so without the cast the comparison with 0xC3 could never match.
    const auto c = static_cast<unsigned char>(text[pos]);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
        c == '-') {
        return 1;
    }
    if (c == 0xC3 && pos + 1 < text.size()) {
        // ä ö ü Ä Ö Ü ß in UTF-8.
        switch (static_cast<unsigned char>(text[pos + 1])) {
            case 0xA4: case 0xB6: case 0xBC: case 0x84: case 0x96: case 0x9C: case 0x9F:
                return 2;
            default:
                break;
        }
    }
    return 0;
}

std::size_t codePointLength(const std::string& text, std::size_t pos) {
    const auto c = static_cast<unsigned char>(text[pos]);
    std::size_t length = 1;
    if (c >= 0xF0) {
        length = 4;
    } else if (c >= 0xE0) {
        length = 3;
    } else if (c >= 0xC0) {
        length = 2;
    }
    // A sequence cut off by the end of the text counts as one byte, which keeps pos within the
    // text.
    return pos + length <= text.size() ? length : 1;
}

}  // namespace

std::string sanitizeFileNamePart(const Json& value) {
    const std::string text(trimWhiteSpace(textForm(value)));
    std::string out;
    // One "-" stands for a whole run: "Haus / Nord" gives "Haus-Nord". A "-" already in the text
    // is kept and ends the run, so "a - b" gives "a---b".
    bool inRun = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t allowed = allowedLength(text, pos);
        if (allowed > 0) {
            out.append(text, pos, allowed);
            pos += allowed;
            inRun = false;
        } else {
            if (!inRun) out += '-';
            inRun = true;
            pos += codePointLength(text, pos);
        }
    }
    const std::size_t begin = out.find_first_not_of("-.");
    if (begin == std::string::npos) return "";
    const std::size_t end = out.find_last_not_of("-.");
    return out.substr(begin, end - begin + 1);
}

std::string exportFileName(const Json& project, const std::string& stem, const std::string& extension) {
    const Json& meta = jsonAt(project, "meta");
    const Json variantName = project.is_object() && project.contains("variant") ? jsonAt(project.at("variant"), "name")
                                                                                  : Json(nullptr);
    const Json parts[] = {Json(stem), jsonAt(meta, "projectNo"), variantName, jsonAt(meta, "date")};
    std::string name;
    for (const Json& part : parts) {
        if (trimWhiteSpace(textForm(part)).empty()) continue;
        const std::string clean = sanitizeFileNamePart(part);
        if (clean.empty()) continue;
        if (!name.empty()) name += '-';
        name += clean;
    }
    // Every kept character is in the Basic Multilingual Plane: one UTF-16
    // unit each.
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < name.size() && units < kExportFileNameMaxLength) {
        pos += codePointLength(name, pos);
        ++units;
    }
    name.resize(pos);
    return name + "." + extension;
}

}  // namespace vantero
