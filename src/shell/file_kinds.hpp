#pragma once
// The kind of a file the program saves, as the save dialog names it: a
// German type label with its patterns ("PDF-Dokument (*.pdf)") and the
// extension added to a name typed without one.
#include <QString>

namespace vantero {

struct SaveFileKind {
    QString filter;         // "PDF-Dokument (*.pdf)"; empty when the kind is unknown
    QString defaultSuffix;  // "pdf", without dot
};

// By the suggested name's last extension, else by the MIME type; a name
// with an extension of no known kind gets "<EXT>-Datei (*.ext)".
SaveFileKind saveFileKind(const QString& suggestedName, const QString& mimeType);

}  // namespace vantero
