#pragma once
// The documents the builders make from the fixture projects, read back as a
// reader sees them (pdftotext), for the text scan of every document kind.
#include <string>
#include <vector>

namespace vantero::document_text_scan {

struct ScannedDocument {
    std::string name;                // kind and fixture: "Ausführlicher Bericht · rooftop"
    std::vector<std::string> lines;  // the reader's text, one line each, blank lines left out
    std::string failure;             // the builder's error; empty when it built
};

// Built once per test program and kept.
const std::vector<ScannedDocument>& scannedDocuments();

// The lines of a PDF as pdftotext gives them.
std::vector<std::string> pdfLines(const std::string& pdf);
// The non-blank lines of a text.
std::vector<std::string> textLines(const std::string& text);

}  // namespace vantero::document_text_scan
