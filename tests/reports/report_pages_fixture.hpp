#pragma once
// Page groups built into a report document and read back: the texts of the
// page model and the pdftotext output of the saved file.
#include <functional>
#include <string>
#include <vector>

#include "report_fixture.hpp"
#include "reports/page_frame.hpp"
#include "reports/report_numbers.hpp"
#include "support/result_fixtures.hpp"

namespace vantero::testing_support {

// The context of a result with its project's installer as the current one.
inline ReportContext pagesContext(Json result) {
    ReportContextOptions options;
    const Json& installer = jsonAt(jsonAt(result, "project"), "installer");
    if (installer.is_object()) options.installer = installer;
    return initReportContext(std::move(result), regularFontBytes(), boldFontBytes(), options);
}

// Every text run of the blocks once laid out, joined by line breaks.
inline std::string blockTexts(const std::vector<BlockPtr>& blocks) {
    std::string out;
    for (const BlockPtr& b : blocks) {
        if (!b) continue;
        if (!b->text.empty()) out += b->text + "\n";
        out += blockTexts(b->children);
        out += blockTexts(b->headerCells);
        for (const auto& row : b->rows) out += blockTexts(row);
    }
    return out;
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The table blocks among the blocks (top level and inside columns).
inline std::vector<const Block*> tablesOf(const std::vector<BlockPtr>& blocks) {
    std::vector<const Block*> out;
    for (const BlockPtr& b : blocks) {
        if (!b) continue;
        if (b->kind == BlockKind::Table) out.push_back(b.get());
        for (const Block* t : tablesOf(b->children)) out.push_back(t);
    }
    return out;
}

// The text of a table cell made from a value.
inline std::string cellText(const BlockPtr& cell) { return blockTexts({cell}); }

// The value cell of the first row labelled label in any table.
inline std::string rowValue(const std::vector<BlockPtr>& blocks, const std::string& label, std::size_t column = 1) {
    for (const Block* table : tablesOf(blocks)) {
        for (const auto& row : table->rows) {
            if (row.size() > column && cellText(row[0]) == label + "\n") {
                std::string text = cellText(row[column]);
                if (!text.empty()) text.pop_back();
                return text;
            }
        }
    }
    return "<none>";
}

// pdftotext of the saved document with runs of white space made single blanks.
inline std::string pdfText(PdfDocument& document) {
    const std::string raw = popplerOutput(savePdfDocument(document), "pdftotext {} -");
    std::string out;
    bool blank = false;
    for (char c : raw) {
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r';
        if (space) {
            if (!blank) out += ' ';
            blank = true;
        } else {
            out += c;
            blank = false;
        }
    }
    return out;
}

}  // namespace vantero::testing_support
