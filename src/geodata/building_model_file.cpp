/*
 * Reads buildings from the bytes of a model file, which is either one CityGML text or a ZIP
 * archive of such texts, directly or in a background job. The leading bytes choose the way, and
 * both check size and UTF-8 before the CityGML reader sees the text. Archive entries are unpacked
 * one after the other against a common total, and a tile name can rule an entry out before it is
 * unpacked. A checkpoint runs along the way and stops the work by throwing.
 */
#include "geodata/building_model_file.hpp"

#include <zip.h>

#include <charconv>

#include "document/format_error.hpp"
#include "document/utf8_text.hpp"
#include "geodata/citygml_reader.hpp"
#include "layout/map_projection.hpp"

namespace vantero {

namespace {

constexpr const char* kNotUtf8 = "3D-Datei ist kein gültiger UTF-8-Text.";
constexpr const char* kZipDamaged = "ZIP-Archiv mit 3D-Daten ist beschädigt.";

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Only name is folded to lower case, so tail has to be given in lower case: "A.GML" matches
// ".gml".
bool endsWithNoCase(std::string_view name, std::string_view tail) {
    if (name.size() < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = name[name.size() - tail.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != tail[i]) return false;
    }
    return true;
}

// Closes the archive on every way out, exceptions included. Discarding writes nothing back and
// also releases the source the archive took over.
struct ZipArchive {
    zip_t* archive = nullptr;
    ~ZipArchive() {
        if (archive) zip_discard(archive);
    }
};

// Lives only inside readEntryBounded, so an entry is closed before its archive is discarded.
struct ZipEntry {
    zip_file_t* file = nullptr;
    ~ZipEntry() {
        if (file) zip_fclose(file);
    }
};

// The entry unpacked, stopping one byte past the limit.
std::string readEntryBounded(zip_t* archive, zip_uint64_t index, std::size_t limit) {
    ZipEntry entry;
    entry.file = zip_fopen_index(archive, index, 0);
    if (!entry.file) throw FormatError(kZipDamaged);
    std::string out;
    char buffer[1 << 16];
    while (true) {
        const zip_int64_t n = zip_fread(entry.file, buffer, sizeof buffer);
        if (n < 0) throw FormatError(kZipDamaged);
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
        // The check follows the append, so out can pass the limit by up to one buffer of 65536
        // bytes before the entry is refused. Exactly limit bytes are allowed.
        if (out.size() > limit) throw FormatError(kUnpackedTooLarge);
    }
    return out;
}

Json readZip(const std::string& bytes, const std::string& sourceLabel, const BuildingPosition& position,
             const std::function<void()>& checkpoint) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It reads from bytes without owning them, so bytes
    // must outlive the archive.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw FormatError(kZipDamaged);
    }
    ZipArchive zip;
    zip.archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!zip.archive) {
        // The source passes to the archive only when opening succeeds; after a failure it has to
        // be freed here, and after a success it must not be.
        zip_source_free(source);
        throw FormatError(kZipDamaged);
    }
    Json buildings = Json::array();
    std::size_t total = 0;
    const zip_int64_t count = zip_get_num_entries(zip.archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (checkpoint) checkpoint();
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip.archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
            throw FormatError(kZipDamaged);
        }
        const std::string_view name = stat.name;
        if (name.empty() || name.back() == '/') continue;
        if (!endsWithNoCase(name, ".gml") && !endsWithNoCase(name, ".xml")) continue;
        int zone = 0;
        std::int64_t e = 0;
        std::int64_t n = 0;
        if (position && readUtmTileName(name, zone, e, n)) {
            // The position is projected into the zone the tile name gives, since eastings of
            // different zones cannot be compared.
            const auto [east, north] = latLngToUtm((*position)[0], (*position)[1], zone);
            const double e0 = static_cast<double>(e) * 1000.0;
            const double n0 = static_cast<double>(n) * 1000.0;
            // A tile covers 1 km from its south-west corner, and 250 m around it still count. Tile
            // 513 ends at 514000 m east: a position at 514200 keeps it, one at 514300 skips it.
            if (e0 > east + 250 || e0 + 1000 < east - 250 || n0 > north + 250 || n0 + 1000 < north - 250) continue;
        }
        // The directory's sizes are a first check only; the real bound is
        // kept while unpacking.
        if ((stat.valid & ZIP_STAT_SIZE) &&
            (stat.size > kBuildingModelMaxBytes || stat.size > kBuildingModelZipTotalBytes - total)) {
            throw FormatError(kUnpackedTooLarge);
        }
        // Each entry is read under what the total leaves, so total cannot pass the archive's bound
        // and the subtraction cannot wrap below zero.
        const std::size_t limit = std::min(kBuildingModelMaxBytes, kBuildingModelZipTotalBytes - total);
        const std::string text = readEntryBounded(zip.archive, static_cast<zip_uint64_t>(i), limit);
        total += text.size();
        if (!isValidUtf8(text)) throw FormatError(kNotUtf8);
        Json found = parseCityGmlBuildings(text, position, sourceLabel, checkpoint);
        // Checked before the append, so the list never grows past the limit.
        if (buildings.size() + found.size() > kBuildingModelMaxBuildings) throw FormatError(kZipTooManyBuildings);
        for (Json& b : found) buildings.push_back(std::move(b));
    }
    // The total counts unpacked bytes, not buildings, so an archive whose tiles were all skipped
    // for their position is refused here too.
    requireCondition(total > 0, kZipWithoutCityGml);
    return buildings;
}

}  // namespace

// Reads the name from its end, so whatever stands before the zone, folders included, does not
// matter. "LoD2_32_513_5402_1_BW.gml" gives zone 32, east 513 and north 5402. The ending has to be
// in lower case; other names are no tile names, and readZip then unpacks the entry wherever it
// lies. After false the kilometre values may already have been written.
bool readUtmTileName(std::string_view name, int& zone, std::int64_t& eastKm, std::int64_t& northKm) {
    constexpr std::string_view kTail = ".gml";
    if (name.size() < kTail.size() || name.substr(name.size() - kTail.size()) != kTail) return false;
    std::size_t i = name.size() - kTail.size();
    const std::size_t lettersEnd = i;
    while (i > 0 && isLetter(name[i - 1])) --i;
    if (i == lettersEnd) return false;
    // Moves i only on a match, so a failed "_32_" leaves the place unchanged for "_33_".
    const auto expect = [&](std::string_view token) {
        if (i < token.size() || name.substr(i - token.size(), token.size()) != token) return false;
        i -= token.size();
        return true;
    };
    const auto digits = [&](std::int64_t& value) {
        const std::size_t end = i;
        while (i > 0 && isDigit(name[i - 1])) --i;
        if (i == end) return false;
        // The digits were found backwards but are read forwards. A run too long for 64 bits gives
        // an error, and the name is refused.
        const auto [ptr, ec] = std::from_chars(name.data() + i, name.data() + end, value);
        return ec == std::errc() && ptr == name.data() + end;
    };
    if (!expect("_1_") || !digits(northKm) || !expect("_") || !digits(eastKm)) return false;
    if (expect("_32_")) {
        zone = 32;
        return true;
    }
    if (expect("_33_")) {
        zone = 33;
        return true;
    }
    return false;
}

Json readBuildingModelFile(const std::string& bytes, const std::string& sourceLabel, const BuildingPosition& position,
                           const std::function<void()>& checkpoint) {
    // ZIP files start with "PK". The archive's own size is not limited here; the bounds apply to
    // what is unpacked from it.
    if (bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K') {
        return readZip(bytes, sourceLabel, position, checkpoint);
    }
    requireCondition(bytes.size() <= kBuildingModelMaxBytes, kBuildingFileTooLarge);
    requireCondition(isValidUtf8(bytes), kNotUtf8);
    return parseCityGmlBuildings(bytes, position, sourceLabel, checkpoint);
}

void parseBuildingModelsInBackground(BackgroundJob& job, std::shared_ptr<MainThreadDispatcher> dispatcher,
                                     std::string bytes, std::string sourceLabel, BuildingPosition position,
                                     std::function<void(Json buildings)> onBuildings,
                                     std::function<void(std::exception_ptr)> onFailure,
                                     std::shared_ptr<const std::atomic<bool>> stop) {
    // Held by shared pointer, so that a copy of the task shares the file's bytes instead of
    // duplicating them.
    auto input = std::make_shared<const std::string>(std::move(bytes));
    JobTask task = [input, sourceLabel = std::move(sourceLabel), position, stop](
                       const Json&, const JobProgress&, const CancellationToken& cancel) -> std::any {
        // Two signals can end the parse: the caller's flag, which may be null, and the job's own
        // token. The lambda may refer to both because the read finishes within the task.
        return readBuildingModelFile(*input, sourceLabel, position, [&cancel, &stop] {
            if (stop && stop->load(std::memory_order_relaxed)) throw BackgroundJobCancelled();
            cancel.throwIfCancelled();
        });
    };
    // The result type named here has to match what the task puts into the std::any, which is the
    // Json from readBuildingModelFile.
    runBackgroundJob(job, std::move(dispatcher), std::move(task), Json(), nullptr,
                     onJobResult<Json>(std::move(onBuildings)), std::move(onFailure));
}

}  // namespace vantero
