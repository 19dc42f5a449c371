/*
 * Turns a project's electrical plan into indented JSON text for import into Leitplan and refuses
 * plans that exceed the format's limits. exportLeitplanFile builds and validates the single-line
 * model, then passes it on with the open points. writeLeitplanFile checks counts and texts first
 * and then writes piece by piece through LeitplanWriter, which throws before the text can outgrow
 * the size limit. A cancellation token is optional and is polled between devices, during both
 * checking and writing.
 */
#include "exports/leitplan_file.hpp"

#include <unordered_set>

#include "design/electrician_plan_defaults.hpp"
#include "document/trim_text.hpp"
#include "electrician_plan/single_line_build.hpp"
#include "single_line/model_json.hpp"
#include "single_line/plan_open_points.hpp"

namespace vantero {

namespace {

// Tab and line feed are allowed, other control characters including carriage return are not. The
// cast to unsigned matters: where char is signed, the bytes of an "ü" would be negative and fail
// the test for values below 32.
bool hasControlCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 32 && c != 9 && c != 10) || c == 127) return true;
        // U+0080 to U+009F are the UTF-8 pairs C2 80 to C2 9F.
        if (c == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return true;
        }
    }
    return false;
}

// Appends pieces of the indented JSON text and refuses to grow past the
// file limit, so a too large file is never built whole.
class LeitplanWriter {
public:
    void raw(std::string_view text) {
        if (out_.size() + text.size() > kLeitplanMaxFileBytes) throw FormatError(kLeitplanTooLarge);
        out_ += text;
    }
    // writeJsonIndented of value, as it reads at the given depth: the
    // writer escapes line feeds inside texts, so each one it leaves is a
    // line break that takes the depth's indent.
    void value(const Json& value, int depth) {
        const std::string text = writeJsonIndented(value);
        std::size_t breaks = 0;
        for (char c : text) breaks += c == '\n';
        const std::size_t indent = static_cast<std::size_t>(depth) * 2;
        // The final size is worked out before anything is appended. At depth 2 the indent is 4
        // spaces, so a text with 3 line breaks grows by 12 bytes.
        if (out_.size() + text.size() + breaks * indent > kLeitplanMaxFileBytes) throw FormatError(kLeitplanTooLarge);
        std::size_t run = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\n') continue;
            out_.append(text, run, i + 1 - run);
            out_.append(indent, ' ');
            run = i + 1;
        }
        out_.append(text, run, std::string::npos);
    }
    void key(std::string_view name, bool first) {
        std::string text = first ? "\n  " : ",\n  ";
        appendJsonText(text, name);
        text += ": ";
        raw(text);
    }
    // A list of entries at depth 2 inside the top object.
    template <class Each>
    void list(std::size_t count, const Each& each) {
        if (count == 0) return raw("[]");
        raw("[");
        for (std::size_t k = 0; k < count; ++k) {
            raw(k == 0 ? "\n    " : ",\n    ");
            each(k);
        }
        raw("\n  ]");
    }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

// Drops repeated points and keeps the first of each in its original place. The set holds views
// into the caller's strings, which must not change while this runs.
std::vector<std::string> distinctPoints(const std::vector<std::string>& points) {
    std::unordered_set<std::string_view> seen;
    std::vector<std::string> distinct;
    distinct.reserve(points.size());
    for (const std::string& point : points) {
        if (seen.insert(point).second) distinct.push_back(point);
    }
    return distinct;
}

// Expects the number of open points after duplicates are removed, so repeats do not use up the
// limit. The error text states the device limit in words and must be changed together with the
// constant.
void checkCounts(const SingleLineModel& model, std::size_t openPoints) {
    const std::size_t devices = model.devices.size();
    if (devices < 1 || devices > kLeitplanMaxDevices) {
        throw FormatError("Leitplan unterstützt je Import ein bis 500 Geräte. Diese Planung enthält " +
                          std::to_string(devices) + " Geräte.");
    }
    requireCondition(model.connections.size() <= kLeitplanMaxConnections && openPoints <= kLeitplanMaxOpenPoints,
                     kLeitplanTooManyLinks);
}

void checkDevice(const SingleLineDevice& device) {
    const std::string label = "Gerät " + device.id;
    for (const std::string* text : {&device.id, &device.kind, &device.label, &device.sheet, &device.status}) {
        requireLeitplanText(*text, label, true);
    }
    requireLeitplanText(device.detail, "Gerätedetails " + device.id);
    if (device.ports.size() > kLeitplanMaxPorts) {
        throw FormatError("Leitplan: " + device.id + " hat mehr als 64 Anschlüsse.");
    }
    const std::string portLabel = "Anschluss " + device.id;
    for (const SingleLinePort& port : device.ports) requireLeitplanText(port.name, portLabel, true);
}

void checkSettings(const Json& settings) {
    for (const char* key : {"drawingNo", "author", "revision", "connectionPoint"}) {
        requireLeitplanText(valueText(jsonAt(settings, key)), key);
    }
}

}  // namespace

// The limit counts bytes, not characters: 600 times "ü" is 1200 bytes and too long for the 1024
// named in the message. Blank text fails only where the field is required.
void requireLeitplanText(std::string_view value, const std::string& label, bool required) {
    if (value.size() > kLeitplanMaxTextBytes || hasControlCharacter(value) || (required && isBlankText(value))) {
        throw FormatError("Leitplan: " + label + " muss gültigen Text mit höchstens 1024 UTF-8-Bytes enthalten.");
    }
}

std::string writeLeitplanFile(const SingleLineModel& model, const std::vector<std::string>& openPoints,
                              const CancellationToken* cancel) {
    const std::vector<std::string> points = distinctPoints(openPoints);
    checkCounts(model, points.size());
    for (const SingleLineDevice& device : model.devices) {
        if (cancel) cancel->throwIfCancelled();
        checkDevice(device);
    }
    checkSettings(model.settings);
    for (const std::string& point : points) requireLeitplanText(point, "Offener Prüfpunkt", true);

    // The export's own head (schema, date, status, sources, settings) from
    // a model without devices, so the head keeps its one definition.
    SingleLineModel head;
    head.settings = model.settings;
    head.sourceDate = model.sourceDate;
    const Json headJson = exportSingleLineModel(head);

    LeitplanWriter writer;
    writer.raw("{");
    bool first = true;
    // The head supplies the keys and their order. Its values for the three lists are ignored and
    // written from the real model instead, so a list key renamed in exportSingleLineModel must be
    // renamed here too, or the head's own value would be written.
    for (const auto& [key, value] : headJson.items()) {
        writer.key(key, first);
        first = false;
        if (key == "devices") {
            writer.list(model.devices.size(), [&](std::size_t k) {
                if (cancel) cancel->throwIfCancelled();
                writer.value(deviceToJson(model.devices[k]), 2);
            });
        } else if (key == "connections") {
            writer.list(model.connections.size(),
                        [&](std::size_t k) { writer.value(connectionToJson(model.connections[k]), 2); });
        } else if (key == "openPoints") {
            writer.list(points.size(), [&](std::size_t k) { writer.value(Json(points[k]), 2); });
        } else {
            writer.value(value, 1);
        }
    }
    writer.raw("\n}");
    return writer.take();
}

// Validation comes before writing, so the writer works on a model that has passed it. Throws if
// the project has no electrical design enabled.
std::string exportLeitplanFile(const Json& project, const CancellationToken* cancel) {
    requireCondition(isElectricalDesignEnabled(project), kLeitplanNeedsPlan);
    const SingleLineModel model = buildSingleLineModel(project);
    validateSingleLineModel(model);
    if (cancel) cancel->throwIfCancelled();
    return writeLeitplanFile(model, listElectricianPlanOpenPoints(project), cancel);
}

}  // namespace vantero
