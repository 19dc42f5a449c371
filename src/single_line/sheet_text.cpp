// Texts on a sheet: XML escaping and the word-wrapped text block, which
// counts Unicode characters (code points), not UTF-8 bytes.
#include <algorithm>
#include <cmath>
#include <optional>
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
        // A word too long for a line breaks after a hyphen or slash in it,
        // else between two letters, with at least three of them on the next
        // line; the caller prefers a size at which no word needs that.
        while (word.chars > maxChars_) {
            emit();
            std::size_t head = charsBeforeBreak(word.bytes, maxChars_);
            if (head == 0) {
                head = std::min(maxChars_, word.chars > 3 ? word.chars - 3 : word.chars);
                ++splitWords_;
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
    // Words broken between two letters.
    std::size_t splitWords() const { return splitWords_; }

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
    std::size_t splitWords_ = 0;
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

std::size_t textLength(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

SheetBox textBox(double x, double y, std::size_t chars, double fontSize) {
    return SheetBox{x, y - 0.8 * fontSize, x + static_cast<double>(chars) * 0.6 * fontSize, y + 0.25 * fontSize};
}

std::string escapeXml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendEscapedXml(out, text);
    return out;
}

void SvgSheetWriter::writeTextBlock(SheetNumber x, double y, std::span<const std::string_view> paragraphs,
                                    double maxWidth, int maxLines, double fontSize, bool bold) {
    if (!(maxWidth >= 4 * 0.6 * fontSize)) throw std::logic_error("writeTextBlock: width below four characters");
    if (maxLines <= 0) return;
    const auto layout = [&](double size, double width) {
        LineBreaker breaker(static_cast<std::size_t>(std::floor(width / (0.6 * size))));
        std::string scratch;
        for (std::string_view paragraph : paragraphs) breakParagraph(paragraph, breaker, scratch);
        BlockLayout l{{}, breaker.splitWords(), size};
        for (Line& line : breaker.lines()) l.lines.push_back({std::move(line.text), line.chars});
        return l;
    };
    BlockLayout first = layout(fontSize, maxWidth);
    const std::size_t room = static_cast<std::size_t>(maxLines);
    if (first.lines.size() <= room && first.splitWords == 0) {
        writeBlockLines(x, y, first, bold);
        return;
    }
    // The full text always: at the given size growing downwards, or up to
    // twice as wide, where there is room; then a half unit smaller, down to
    // seven tenths of the size. The choice waits for the sheet's other
    // texts, so the block takes no room a label written after it stands in;
    // until then it holds its own room of maxLines lines.
    const SheetBox top = textBox(x.value(), y, 0, fontSize);
    const SheetBox own{top.left, top.top, top.left + maxWidth,
                       top.bottom + static_cast<double>(room - 1) * (4 + fontSize)};
    PendingBlock block{buffer_.size(), x, y, room, bold, texts_.size(), own, {}};
    texts_.push_back(own);
    block.layouts.push_back(std::move(first));
    for (double size = fontSize; size >= 0.7 * fontSize - 1e-9; size -= 0.5) {
        for (const double widen : {1.0, 1.5, 2.0}) {
            if (widen == 1.0) block.fallback = block.layouts.size();
            if (size != fontSize || widen != 1.0) block.layouts.push_back(layout(size, widen * maxWidth));
        }
    }
    pending_.push_back(std::move(block));
}

void SvgSheetWriter::writeBlockLines(SheetNumber x, double y, const BlockLayout& layout, bool bold) {
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        writeText(x, y + static_cast<double>(i) * (4 + layout.fontSize), layout.lines[i].text, layout.fontSize, bold);
    }
}

void SvgSheetWriter::placePendingBlocks() {
    if (pending_.empty()) return;
    std::vector<PendingBlock> pending = std::move(pending_);
    pending_.clear();
    std::string tail = buffer_.substr(pending.front().offset);
    buffer_.resize(pending.front().offset);
    std::size_t copied = pending.front().offset;
    for (PendingBlock& block : pending) {
        buffer_.append(tail, copied - pending.front().offset, block.offset - copied);
        copied = block.offset;
        // Lines outside the block's own room may take space where the frame,
        // every other text and every drawn stroke or symbol leave it free.
        const auto fits = [&](const BlockLayout& l) {
            for (std::size_t i = 0; i < l.lines.size(); ++i) {
                const SheetBox box = textBox(block.x.value(), block.y + static_cast<double>(i) * (4 + l.fontSize),
                                             l.lines[i].chars, l.fontSize);
                if (box.right <= block.own.right && box.bottom <= block.own.bottom) continue;
                if (box.left < 18 || box.right > width_ - 18 || box.top < 20 || box.bottom > height_ - 22) return false;
                for (std::size_t t = 0; t < texts_.size(); ++t) {
                    if (t != block.reserved && overlaps(texts_[t], box)) return false;
                }
                // Nor may a stroke pass between this line and the one above.
                SheetBox spread = box;
                if (i > 0) spread.top -= 4 - 0.05 * l.fontSize;
                for (const SheetBox& d : drawn_) {
                    if (overlaps(d, spread)) return false;
                }
            }
            return true;
        };
        // Sizes that keep every word whole before those that break one.
        const BlockLayout* chosen = nullptr;
        for (const bool whole : {true, false}) {
            for (const BlockLayout& l : block.layouts) {
                if ((!whole || l.splitWords == 0) && fits(l)) {
                    chosen = &l;
                    break;
                }
            }
            if (chosen) break;
        }
        // Where nothing fits, the smallest size in the block's own width.
        if (!chosen) chosen = &block.layouts[block.fallback];
        // Its lines take the place of the room it held.
        writeBlockLines(block.x, block.y, *chosen, block.bold);
        texts_[block.reserved] = SheetBox{};
    }
    buffer_.append(tail, copied - pending.front().offset, std::string::npos);
}

void SvgSheetWriter::writeTextBlock(SheetNumber x, double y, std::initializer_list<std::string_view> paragraphs,
                                    double maxWidth, int maxLines, double fontSize, bool bold) {
    writeTextBlock(x, y, std::span<const std::string_view>(paragraphs.begin(), paragraphs.size()), maxWidth, maxLines,
                   fontSize, bold);
}

}  // namespace vantero
