/*
 * Turns the text of a device file into a flat list of paths and values and reads numbers from it.
 * checkDeviceFileBytes comes first and bounds the size; readDeviceFileFields then cuts the lines
 * and walks them with a stack of open names, whose depth follows the indentation. A broken rule
 * ends the reading with a FormatError. Values stay text until readDeviceNumber is asked for one.
 */
#include "catalog/device_file.hpp"

#include <charconv>
#include <cmath>

#include "document/trim_text.hpp"
#include "document/utf8_text.hpp"

namespace vantero {

namespace {

// In characters; at two per level this allows twelve levels below the outermost.
constexpr std::size_t kMaxIndent = 24;
constexpr std::size_t kMaxKeyUnits = 100;
constexpr std::size_t kMaxValueUnits = 4000;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kObjectEnd = "End of ";

[[noreturn]] void fail(const std::string& sentence) { throw FormatError(sentence); }

// Lets tab, line feed and carriage return through, since a text file needs them.
bool isControlByte(unsigned char c) { return c <= 0x08 || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F); }

// Characters (not bytes) of the leading white space of line.
std::size_t indentOf(std::string_view line, std::string_view trimmed) {
    // trimmed must be a view into line, as the difference of the two pointers is the number of
    // leading bytes.
    const std::size_t bytes = static_cast<std::size_t>(trimmed.data() - line.data());
    std::size_t characters = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        // UTF-8 continuation bytes are skipped, so a blank of two bytes counts as one character.
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++characters;
    }
    return characters;
}

// The stack {"PVObject_", "Block"} with key "A" gives "PVObject_/Block/A". The size is added up
// first, so the string is allocated once.
std::string joinPath(const std::vector<std::string>& stack, std::string_view key) {
    std::size_t size = key.size();
    for (const std::string& part : stack) size += part.size() + 1;
    std::string path;
    path.reserve(size);
    for (const std::string& part : stack) {
        path += part;
        path += '/';
    }
    path += key;
    return path;
}

// The lines of text at LF, a CR before it dropped; the count is checked as
// the lines are cut, so a file of short lines never builds a long list.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        // Tested before a line is added, so 5000 lines pass. A line feed at the end of the text
        // opens one more, empty line, which counts too.
        if (lines.size() == kDeviceFileMaxLines) fail("Zu viele Zeilen in der Gerätedatei.");
        const std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

// The pointer leads into the entry list; a later add may move the entries and leave it dangling.
const std::string* DeviceFileFields::find(const std::string& path) const {
    const auto found = index_.find(path);
    return found == index_.end() ? nullptr : &entries_[found->second].second;
}

bool DeviceFileFields::add(std::string path, std::string value) {
    // The index stores the position the entry is about to get, so the append below must follow
    // directly. A repeated path leaves both containers as they were.
    if (!index_.emplace(path, entries_.size()).second) return false;
    entries_.emplace_back(std::move(path), std::move(value));
    return true;
}

Json DeviceFileFields::toJson() const {
    Json map = Json::object();
    JsonEntries& out = objectEntries(map);
    out.reserve(entries_.size());
    // Paths are distinct already; appending skips the map's own search.
    for (const auto& [path, value] : entries_) out.emplace_back(path, Json(value));
    return map;
}

void checkDeviceFileBytes(std::string_view text) {
    if (text.size() > kDeviceFileMaxBytes) fail("Gerätedatei zu groß (maximal 256 KiB).");
    bool control = false;
    for (const char c : text) control = control || isControlByte(static_cast<unsigned char>(c));
    if (control || !isValidUtf8(text)) fail("Binäre PAN-/OND-Datei nicht unterstützt. Textfassung exportieren.");
}

DeviceFileFields readDeviceFileFields(std::string_view input) {
    std::string withoutMark;
    std::string_view text = input;
    // Cuts out the first mark wherever it stands, not just at the start. The lines are views into
    // withoutMark, which therefore has to live until the end of the function.
    if (const std::size_t mark = text.find(kByteOrderMark); mark != std::string_view::npos) {
        withoutMark.reserve(text.size());
        withoutMark.append(text.substr(0, mark)).append(text.substr(mark + kByteOrderMark.size()));
        text = withoutMark;
    }
    const std::vector<std::string_view> lines = splitLines(text);

    DeviceFileFields fields;
    std::vector<std::string> stack;
    bool closed = false;
    for (const std::string_view line : lines) {
        const std::string_view trimmed = trimWhitespace(line);
        if (trimmed.empty()) continue;
        // After the end of the outermost object only blank lines may follow.
        if (closed) fail("Daten nach dem Ende des Geräteobjekts.");
        const std::size_t indent = indentOf(line, trimmed);
        if (indent % 2 != 0 || indent > kMaxIndent) fail("Unbekannte Einrückung im PAN-/OND-Textformat.");
        const std::size_t level = indent / 2;
        // The name after "End of " is not compared; the indentation alone tells which object ends.
        // That object and whatever is still open inside it leave the stack.
        if (trimmed.starts_with(kObjectEnd)) {
            if (level >= stack.size()) fail("Unerwartetes Objektende.");
            stack.resize(level);
            closed = level == 0;
            continue;
        }
        const std::size_t equals = trimmed.find('=');
        if (equals == std::string_view::npos) {
            // A line without "=" opens a block: it yields no field itself, but its name becomes
            // part of the paths below it.
            if (stack.size() < level) fail("Unvollständiger Kommentarblock.");
            stack.resize(level);
            stack.emplace_back(trimmed);
            continue;
        }
        const std::string_view key = trimWhitespace(trimmed.substr(0, equals));
        const std::string_view value = trimWhitespace(trimmed.substr(equals + 1));
        // Each entry puts its key on the stack, so a line may be at most one level deeper than the
        // one before. After a line at level 0, level 1 is accepted and level 2 fails.
        if (stack.size() < level || key.empty() || utf16Length(key) > kMaxKeyUnits ||
            utf16Length(value) > kMaxValueUnits) {
            fail("Ungültiger PAN-/OND-Eintrag.");
        }
        // Leaves just the parents of this line: with three names open, a line at level 1 keeps the
        // first one.
        stack.resize(level);
        std::string path = joinPath(stack, key);
        if (fields.find(path)) fail("Doppelter Geräteparameter: " + path);
        fields.add(std::move(path), std::string(value));
        // Any entry may turn out to be a parent, which only the indentation of the next line
        // shows.
        stack.emplace_back(key);
    }
    // Also catches an empty text, which never closes an object.
    if (!closed) fail("Geräteobjekt nicht vollständig abgeschlossen.");
    return fields;
}

std::optional<double> parseDeviceDecimal(std::string_view text) {
    const std::string_view number = trimWhitespace(text);
    double value = 0.0;
    const char* end = number.data() + number.size();
    const auto [stop, error] = std::from_chars(number.data(), end, value, std::chars_format::general);
    // from_chars reads "inf" and "nan" too; they are no decimal numbers here.
    if (number.empty() || error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> readDeviceNumber(const DeviceFileFields& fields, const std::string& key) {
    // Key "Voc" looks up "PVObject_/Voc". A missing path is no error, but a path with a blank
    // value fails below.
    const std::string* text = fields.find("PVObject_/" + key);
    if (!text) return std::nullopt;
    const std::optional<double> value = parseDeviceDecimal(*text);
    if (!value) fail("Ungültige Zahl für " + key + ": " + *text);
    return value;
}

}  // namespace vantero
