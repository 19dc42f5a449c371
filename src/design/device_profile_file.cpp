/*
 * Writes the electrical profiles of the settings to a file object and reads such a file back.
 * Reading runs in a fixed order: parse, general import check, format and version, then per profile
 * a reduction to known keys followed by its check, and last the ids. Only a result that passed all
 * of this reaches withImportedDeviceProfiles, which copies its four values into the settings.
 */
#include "design/device_profile_file.hpp"

#include <initializer_list>
#include <string_view>

#include "document/confirmation_rule.hpp"
#include "engine/electrical/device_profiles.hpp"

namespace vantero {

namespace {

constexpr const char* kFormat = "vantero-electrical-profiles";
constexpr const char* kUnknownFormat = "Unbekanntes Geräteprofilformat.";

// The entries of the listed keys, in the file's order.
Json onlyKeys(const Json& object, std::initializer_list<std::string_view> keys) {
    Json copy = Json::object();
    for (const auto& entry : object.items()) {
        for (std::string_view key : keys) {
            if (entry.key() == key) {
                copy[entry.key()] = entry.value();
                break;
            }
        }
    }
    return copy;
}

// Reduces two levels, the module and its reference. The stages are copied whole, so their content
// is left to validateModuleCellNetwork. Listed keys that the file lacks stay absent and are not
// filled with null.
Json moduleRecord(const Json& module) {
    Json copy = onlyKeys(module, {"version", "source", "rows", "columns", "reference", "stages"});
    if (jsonAt(copy, "reference").is_object()) {
        copy["reference"] = onlyKeys(copy["reference"], {"il", "io", "rs", "rsh", "a", "alpha", "bypass", "model",
                                                         "gamma", "muGamma", "rsh0", "rshExp", "cellsSeries",
                                                         "gref", "tref", "eg"});
    }
    return copy;
}

Json inverterRecord(const Json& inverter) {
    Json copy = onlyKeys(inverter, {"version", "source", "standbyW", "startupW", "curves"});
    if (jsonAt(copy, "curves").is_array()) {
        for (Json& curve : copy["curves"]) {
            // Entries that are no objects stay as they are, for validateInverterCurve to judge.
            if (curve.is_object()) curve = onlyKeys(curve, {"voltage", "points"});
        }
    }
    return copy;
}

}  // namespace

// Copies without checking. A part the settings lack is written as null, and readDeviceProfileFile
// accepts neither profile as null.
Json buildDeviceProfileFile(const Json& settings) {
    Json file = Json::object();
    file["format"] = kFormat;
    file["version"] = 1;
    file["module"] = jsonAt(settings, "module");
    file["inverter"] = jsonAt(settings, "inverter");
    file["moduleId"] = jsonAt(settings, "moduleId");
    file["inverterId"] = jsonAt(settings, "inverterId");
    return file;
}

Json readDeviceProfileFile(std::string_view text) {
    Json file;
    try {
        file = parseJson(text);
    } catch (const FormatError&) {
        // Replaces the parser's own message with one sentence about the file.
        throw FormatError("Geräteprofildatei ist keine lesbare JSON-Datei.");
    }
    checkImportedJson(file);
    // The version must be stored as an integer: 1 is accepted, 1.0 is refused although the value
    // is equal.
    requireCondition(file.is_object() && textIs(jsonAt(file, "format"), kFormat) &&
                         numberIs(jsonAt(file, "version"), 1) && jsonAt(file, "version").is_number_integer(),
                     kUnknownFormat);
    const Json& module = jsonAt(file, "module");
    requireCondition(module.is_object(), "Modulprofil fehlt in der Geräteprofildatei.");
    Json imported = Json::object();
    // Reduced first and checked afterwards, so the record that is checked is exactly the one that
    // gets stored.
    imported["module"] = moduleRecord(module);
    validateModuleCellNetwork(imported["module"]);
    const Json& inverter = jsonAt(file, "inverter");
    requireCondition(inverter.is_object(), "Wechselrichterkennlinie fehlt in der Geräteprofildatei.");
    imported["inverter"] = inverterRecord(inverter);
    validateInverterCurve(imported["inverter"]);
    // The ids go into settings whose texts the document allows up to 2000 characters.
    for (const char* key : {"moduleId", "inverterId"}) {
        requireTextMaxLength(jsonAt(file, key), key, 2000);
        imported[key] = file[key];
    }
    return imported;
}

Json withImportedDeviceProfiles(const Json& settings, const Json& imported) {
    Json next = settings;
    // Expects all four keys in imported, as readDeviceProfileFile delivers them; [] on a const
    // object must not be used for a missing key.
    for (const char* key : {"module", "inverter", "moduleId", "inverterId"}) next[key] = imported[key];
    // The same profiles imported again keep the check.
    clearConfirmationOnChange(settings, next, "confirmed", false);
    return next;
}

}  // namespace vantero
