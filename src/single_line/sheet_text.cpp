// Texts on a sheet: XML escaping and the word-wrapped text block, which
// counts Unicode characters (code points), not UTF-8 bytes.
#include <cmath>
#include <stdexcept>

#include "document/utf8.hpp"
#include "single_line/svg_sheet_writer.hpp"

namespace vantero {

namespace {

// Bytes of the code point at text[i]; an ill-formed byte counts as one.
std::size_t codePointAt(std::string_view text, std::size_t i, char32_t& cp) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    const std::size_t n = decodeUtf8(text, i, cp);
    if (n == 0) {
        cp = 0xFFFD;
        return 1;
    }
    return n;
}

// Characters outside the XML 1.0 Char production that valid UTF-8 can hold.
bool forbiddenInXml(char32_t cp) {
    return (cp < 0x20 && cp != 0x09 && cp != 0x0A && cp != 0x0D) || cp == 0xFFFE || cp == 0xFFFF;
}

// White space as the trimming of user texts counts it.
bool isSpace(char32_t cp) {
    return cp == 0x20 || (cp >= 0x09 && cp <= 0x0D) || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000 || cp == 0xFEFF;
}

// A word of the text block: its bytes and its length in characters.
struct Word {
    std::string_view bytes;
    std::size_t chars = 0;
};

// Byte length of the first n characters of text.
std::size_t bytesOfChars(std::string_view text, std::size_t n) {
    std::size_t i = 0;
    char32_t cp = 0;
    for (std::size_t k = 0; k < n && i < text.size(); ++k) i += codePointAt(text, i, cp);
    return i;
}

// Characters of the longest head of word, at most maxChars, that ends in a
// hyphen or slash with more of the word after it; 0 when there is none.
std::size_t charsBeforeBreak(std::string_view word, std::size_t maxChars) {
    std::size_t chars = 0, best = 0;
    char32_t cp = 0;
    for (std::size_t i = 0; i < word.size() && chars < maxChars;) {
        i += codePointAt(word, i, cp);
        ++chars;
        if ((cp == '-' || cp == '/') && i < word.size()) best = chars;
    }
    return best;
}

struct Line {
    std::string text;
    std::size_t chars = 0;
};

class LineBreaker {
public:
    explicit LineBreaker(std::size_t maxChars) : maxChars_(maxChars) {}

    void take(Word word) {
        if (current_.chars > 0 && current_.chars + 1 + word.chars > maxChars_) emit();
        // A line break stands for the separator, so no line starts with one.
        if (current_.chars == 0 && isSeparator(word.bytes)) return;
        // A word is never split between two letters: one too long for a line
        // breaks after a hyphen or slash, or else is cut with "...", as a
        // text that runs out of lines is ("Verbrauchsab...", not
        // "Verbrauchsabgan" over "g").
        while (word.chars > maxChars_) {
            const std::size_t head = charsBeforeBreak(word.bytes, maxChars_);
            if (head == 0) {
                const std::size_t keep = bytesOfChars(word.bytes, maxChars_ - 3);
                lines_.push_back(Line{std::string(word.bytes.substr(0, keep)) + "...", maxChars_});
                return;
            }
            const std::size_t cut = bytesOfChars(word.bytes, head);
            lines_.push_back(Line{std::string(word.bytes.substr(0, cut)), head});
            word.bytes.remove_prefix(cut);
            word.chars -= head;
        }
        if (current_.chars > 0) {
            current_.text += ' ';
            ++current_.chars;
        }
        current_.text += word.bytes;
        current_.chars += word.chars;
    }
    void endParagraph() {
        if (current_.chars > 0) emit();
    }
    std::vector<Line>& lines() { return lines_; }

private:
    static bool isSeparator(std::string_view word) { return word == "·" || word == "—"; }

    // Nor does one end with a separator: "U-PV · Ersatzstrom" over "Wechselrichter 1".
    void emit() {
        while (current_.chars > 0) {
            const std::size_t blank = current_.text.rfind(' ');
            const std::string_view last = std::string_view(current_.text).substr(blank == std::string::npos ? 0 : blank + 1);
            if (!isSeparator(last)) break;
            current_.text.erase(blank == std::string::npos ? 0 : blank);
            current_.chars -= blank == std::string::npos ? current_.chars : 2;
        }
        if (current_.chars == 0) return;
        lines_.push_back(std::move(current_));
        current_ = Line{};
    }
    std::size_t maxChars_;
    Line current_;
    std::vector<Line> lines_;
};

// Splits one paragraph at runs of white space, without the characters XML
// forbids, and hands its words to the breaker.
void breakParagraph(std::string_view paragraph, LineBreaker& breaker, std::string& scratch) {
    scratch.clear();
    bool forbidden = false;
    for (std::size_t i = 0; i < paragraph.size();) {
        char32_t cp = 0;
        const std::size_t n = codePointAt(paragraph, i, cp);
        if (forbiddenInXml(cp)) forbidden = true;
        i += n;
    }
    std::string_view text = paragraph;
    if (forbidden) {
        for (std::size_t i = 0; i < paragraph.size();) {
            char32_t cp = 0;
            const std::size_t n = codePointAt(paragraph, i, cp);
            if (!forbiddenInXml(cp)) scratch.append(paragraph.substr(i, n));
            i += n;
        }
        text = scratch;
    }
    std::size_t wordStart = 0;
    std::size_t wordChars = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        const std::size_t n = codePointAt(text, i, cp);
        if (isSpace(cp)) {
            if (wordChars > 0) breaker.take(Word{text.substr(wordStart, i - wordStart), wordChars});
            wordChars = 0;
            wordStart = i + n;
        } else {
            ++wordChars;
        }
        i += n;
    }
    if (wordChars > 0) breaker.take(Word{text.substr(wordStart), wordChars});
    breaker.endParagraph();
}

}  // namespace

void appendEscapedXml(std::string& out, std::string_view text) {
    std::size_t run = 0;  // start of the bytes not yet copied
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::string_view entity;
        std::size_t skip = 1;
        if (c == '&') {
            entity = "&amp;";
        } else if (c == '<') {
            entity = "&lt;";
        } else if (c == '>') {
            entity = "&gt;";
        } else if (c == '"') {
            entity = "&quot;";
        } else if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) {
            entity = "";
        } else if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                   (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
            entity = "";  // U+FFFE, U+FFFF
            skip = 3;
        } else {
            continue;
        }
        out.append(text, run, i - run);
        out.append(entity);
        i += skip - 1;
        run = i + 1;
    }
    out.append(text, run, std::string_view::npos);
}

std::string escapeXml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendEscapedXml(out, text);
    return out;
}

void SvgSheetWriter::writeTextBlock(SheetNumber x, double y, std::span<const std::string_view> paragraphs,
                                    double maxWidth, int maxLines, double fontSize, bool bold) {
    const double perChar = 0.6 * fontSize;
    if (!(maxWidth >= 4 * perChar)) throw std::logic_error("writeTextBlock: width below four characters");
    const auto maxChars = static_cast<std::size_t>(std::floor(maxWidth / perChar));
    LineBreaker breaker(maxChars);
    std::string scratch;
    for (std::string_view paragraph : paragraphs) breakParagraph(paragraph, breaker, scratch);
    std::vector<Line>& lines = breaker.lines();
    const std::size_t shown = std::min(lines.size(), static_cast<std::size_t>(std::max(maxLines, 0)));
    if (shown < lines.size() && shown > 0) {
        Line& last = lines[shown - 1];
        last.text.resize(bytesOfChars(last.text, std::min(last.chars, maxChars - 3)));
        last.text += "...";
    }
    for (std::size_t i = 0; i < shown; ++i) {
        writeText(x, y + static_cast<double>(i) * (4 + fontSize), lines[i].text, fontSize, bold);
    }
}

void SvgSheetWriter::writeTextBlock(SheetNumber x, double y, std::initializer_list<std::string_view> paragraphs,
                                    double maxWidth, int maxLines, double fontSize, bool bold) {
    writeTextBlock(x, y, std::span<const std::string_view>(paragraphs.begin(), paragraphs.size()), maxWidth, maxLines,
                   fontSize, bold);
}

}  // namespace vantero
