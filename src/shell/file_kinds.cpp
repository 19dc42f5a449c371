/*
 * Turns a suggested file name or a MIME type into the filter text and default suffix of a save
 * dialog. saveFileKind looks up the ending found by extensionOf in kKinds and turns to the MIME
 * type only when the name has no usable ending; described formats the row that matched. The table
 * is constant and nothing is kept between calls.
 */
#include "shell/file_kinds.hpp"

#include <QStringList>
#include <array>

#include "workspace/files.hpp"

namespace vantero {
namespace {

struct Kind {
    const char* label;
    // With a single extension the second entry is null, so loops over the array have to test for
    // it. The first must be set, as described reads it untested.
    std::array<const char*, 2> extensions;  // the first one is added to a bare name
    // Null for a kind that is found by its extension only.
    const char* mimeType;
};

// Every kind of file the program hands to the save dialog.
constexpr Kind kKinds[] = {
    {"PDF-Dokument", {"pdf"}, "application/pdf"},
    {"ZIP-Archiv", {"zip"}, "application/zip"},
    {"JSON-Datei", {"json"}, "application/json"},
    {"CSV-Datei", {"csv"}, "text/csv"},
    {"SVG-Grafik", {"svg"}, "image/svg+xml"},
    {"PNG-Bild", {"png"}, "image/png"},
    {"JPEG-Bild", {"jpg", "jpeg"}, "image/jpeg"},
    {"WebP-Bild", {"webp"}, "image/webp"},
    {"GIF-Bild", {"gif"}, "image/gif"},
    {"HEIC-Bild", {"heic", "heif"}, "image/heic"},
    {"WAV-Audio", {"wav"}, "audio/wav"},
    {"GeoJSON-Datei", {"geojson"}, "application/geo+json"},
    {"KML-Datei", {"kml"}, "application/vnd.google-earth.kml+xml"},
    {"XML-Datei", {"xml"}, "application/xml"},
    {"HTML-Dokument", {"html", "htm"}, "text/html"},
    {"Textdatei", {"txt"}, "text/plain"},
    {"Word-Dokument", {"docx"}, "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"Word-Dokument", {"doc"}, "application/msword"},
    {"Excel-Tabelle", {"xlsx"}, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"Excel-Tabelle", {"xls"}, "application/vnd.ms-excel"},
    {"Vantero-Projektübertragung", {"vtproject"}, nullptr},
    {"Vantero-Aufnahme", {"vtsite"}, nullptr},
    {"Vantero-Datenbank", {"sqlite"}, nullptr},
};

// The JPEG row gives the filter "JPEG-Bild (*.jpg *.jpeg)" and the suffix "jpg".
SaveFileKind described(const Kind& kind) {
    QStringList patterns;
    for (const char* extension : kind.extensions) {
        if (extension != nullptr) patterns << QStringLiteral("*.") + QString::fromUtf8(extension);
    }
    return {QString::fromUtf8(kind.label) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                QLatin1Char(')'),
            QString::fromUtf8(kind.extensions[0])};
}

// The letters and digits after the last dot of the base name, lower case;
// empty without such an ending ("Foto 1.3. (2)").
QString extensionOf(const QString& name) {
    const QString base = QString::fromStdString(pathBaseName(name.toStdString()));
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    // Covers a name without a dot (-1) and one whose only dot leads it (0), such as ".profile".
    if (dot <= 0) return {};
    const QString extension = base.mid(dot + 1).toLower();
    // The longest extension in kKinds, "vtproject", has 9 characters and fits the limit; a longer
    // one added there would never be found by name.
    if (extension.isEmpty() || extension.size() > 10) return {};
    for (const QChar c : extension) {
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))) {
            return {};
        }
    }
    return extension;
}

}  // namespace

SaveFileKind saveFileKind(const QString& suggestedName, const QString& mimeType) {
    const QString extension = extensionOf(suggestedName);
    if (!extension.isEmpty()) {
        for (const Kind& kind : kKinds) {
            for (const char* e : kind.extensions) {
                if (e != nullptr && extension == QLatin1String(e)) return described(kind);
            }
        }
        // An ending missing from the table still wins over the MIME type: "karte.dwg" gives
        // "DWG-Datei (*.dwg)" and the suffix "dwg".
        return {extension.toUpper() + QStringLiteral("-Datei (*.") + extension + QLatin1Char(')'), extension};
    }
    // Case and outer spaces don't matter, but the rest has to match in full: " Text/CSV " finds
    // the CSV row, a type followed by parameters finds none.
    const QString type = mimeType.trimmed().toLower();
    for (const Kind& kind : kKinds) {
        if (kind.mimeType != nullptr && type == QLatin1String(kind.mimeType)) return described(kind);
    }
    return {};
}

}  // namespace vantero
