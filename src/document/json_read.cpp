// Our JSON reader: strict RFC 8259 text, integers without fraction or
// exponent stay integers, reals that overflow become infinite (so the import
// guard names them), and the nesting depth is bounded before it can hurt.
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "document/json_key_index.hpp"
#include "document/utf8.hpp"

namespace vantero {

namespace {

// Recursive descent over borrowed text. Each reading method starts at p_ and leaves it just behind
// what it consumed, which is where its caller goes on. Errors leave by exception, so nothing is
// rolled back and a Reader that has thrown is finished.
class Reader {
public:
    Reader(std::string_view text, int maxDepth) : p_(text.data()), begin_(text.data()), end_(text.data() + text.size()), maxDepth_(maxDepth) {}

    // The outermost value is read at depth 0, so a top-level list or object has depth 1. Blanks
    // may follow it, but other text behind it is refused.
    Json document() {
        Json v = value(0);
        skipBlank();
        if (p_ != end_) fail();
        return v;
    }

private:
    const char* p_;
    const char* begin_;
    const char* end_;
    int maxDepth_;

    // Scratch space of the object being read at one depth, reused by the
    // next object at that depth.
    struct Level {
        std::vector<std::pair<std::string, Json>> entries;
        // Positions in rising order, which lets object() skip them with one cursor.
        std::vector<std::size_t> repeated;  // later entries of a key seen before

        static std::string_view keyAt(const void* self, std::size_t k) {
            return static_cast<const Level*>(self)->entries[k].first;
        }
    };
    // Held by pointer because object() keeps a Level& while nested values are read: a deeper
    // object may resize this vector, which moves the pointers but not the levels.
    std::vector<std::unique_ptr<Level>> levels_;

    Level& levelAt(int depth) {
        const auto d = static_cast<std::size_t>(depth);
        if (levels_.size() <= d) levels_.resize(d + 1);
        if (!levels_[d]) levels_[d] = std::make_unique<Level>();
        return *levels_[d];
    }

    [[noreturn]] void fail() const {
        // The position counts bytes from 1, not characters, so an "ä" before the fault adds two.
        throw FormatError("Ungültiges JSON (Zeichen " + std::to_string(p_ - begin_ + 1) + ").");
    }

    void skipBlank() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    void expectWord(std::string_view word) {
        // The length is compared first, so the view cannot reach past end_. A word with more
        // letters, such as "truex", passes here and fails in the caller, which finds the "x" where
        // a separator or the end belongs.
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) fail();
        p_ += word.size();
    }

    Json value(int depth) {
        skipBlank();
        if (p_ >= end_) fail();
        switch (*p_) {
            case '{': return object(depth + 1);
            case '[': return array(depth + 1);
            case '"': return Json(string());
            case 't': expectWord("true"); return Json(true);
            case 'f': expectWord("false"); return Json(false);
            case 'n': expectWord("null"); return Json(nullptr);
            // Any other character lands here too, and number() refuses it unless it is a minus or
            // a digit.
            default: return number();
        }
    }

    void enter(int depth) const {
        // Runs before the container's content is read, so recursion stops at the limit. With
        // maxDepth_ 2, "[[1]]" is read and a third "[" is refused.
        if (depth > maxDepth_) throw FormatError("Datei zu tief verschachtelt.");
    }

    Json object(int depth) {
        enter(depth);
        ++p_;
        Json result = Json::object();
        skipBlank();
        if (p_ < end_ && *p_ == '}') {
            ++p_;
            return result;
        }
        Level& level = levelAt(depth);
        while (true) {
            skipBlank();
            // After a comma this demands another key, so a trailing comma as in {"a":1,} fails.
            if (p_ >= end_ || *p_ != '"') fail();
            std::string key = string();
            skipBlank();
            if (p_ >= end_ || *p_ != ':') fail();
            ++p_;
            // Nested objects collect their entries at depth + 1 or deeper, so this list is not
            // touched while value() runs.
            level.entries.emplace_back(std::move(key), value(depth));
            skipBlank();
            if (p_ >= end_) fail();
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ == '}') {
                ++p_;
                break;
            }
            fail();
        }
        // Repeated keys are found through one hash index over the whole
        // object: the map's own insert would search every key already there.
        // A repeated key keeps its first place and takes the last value.
        auto& entries = level.entries;
        if (entries.size() > 1) {
            JsonKeyIndex index(&Level::keyAt, &level);
            index.reserve(entries.size());
            for (std::size_t k = 0; k < entries.size(); ++k) {
                // npos means the key is new and now indexed; otherwise the result is the position
                // of its first entry. For the keys a, b, a the third gives 0: entry 0 takes the
                // later value and 2 goes into repeated, leaving a, b. Just the values are moved
                // here, since the index still reads the keys from entries.
                const std::size_t first = index.findOrAdd(k);
                if (first == JsonKeyIndex::npos) continue;
                entries[first].second = std::move(entries[k].second);
                level.repeated.push_back(k);
            }
        }
        auto& members = objectEntries(result);
        members.reserve(entries.size() - level.repeated.size());
        std::size_t skip = 0;
        for (std::size_t k = 0; k < entries.size(); ++k) {
            if (skip < level.repeated.size() && level.repeated[skip] == k) {
                ++skip;
                continue;
            }
            members.emplace_back(std::move(entries[k].first), std::move(entries[k].second));
        }
        // The next object at this depth starts with the same Level, so leftovers would turn up
        // among its entries. clear() keeps the capacity, which is what the reuse saves.
        entries.clear();
        level.repeated.clear();
        return result;
    }

    Json array(int depth) {
        enter(depth);
        ++p_;
        Json result = Json::array();
        auto& items = result.get_ref<Json::array_t&>();
        skipBlank();
        if (p_ < end_ && *p_ == ']') {
            ++p_;
            return result;
        }
        while (true) {
            // After a comma a value must follow: in "[1,]" value() meets the bracket and number()
            // refuses it.
            items.push_back(value(depth));
            skipBlank();
            if (p_ >= end_) fail();
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ == ']') {
                ++p_;
                return result;
            }
            fail();
        }
    }

    // Gives 0 to 0xFFFF from exactly four hex digits in either case and leaves p_ behind them:
    // "00e4" becomes 0xE4.
    unsigned hex4() {
        if (end_ - p_ < 4) fail();
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p_++;
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
            else fail();
        }
        return v;
    }

    // Length of a valid UTF-8 sequence at p, or 0.
    std::size_t utf8Sequence(const char* p) const {
        char32_t cp = 0;
        return decodeUtf8(std::string_view(p, static_cast<std::size_t>(end_ - p)), 0, cp);
    }

    std::string string() {
        ++p_;  // opening quote
        std::string out;
        while (true) {
            // Plain ASCII is gathered as a run and copied in one append. The run ends at a quote,
            // a backslash, a control character or a byte of a longer UTF-8 sequence, each handled
            // below.
            const char* run = p_;
            while (p_ < end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
                   static_cast<unsigned char>(*p_) < 0x80) {
                ++p_;
            }
            out.append(run, static_cast<std::size_t>(p_ - run));
            if (p_ >= end_) fail();
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return out;
            }
            // Control characters must be written as escapes inside a string; a raw line break or
            // tab is refused.
            if (c < 0x20) fail();
            if (c >= 0x80) {
                // Checked as a whole sequence and then copied unchanged, so out stays valid UTF-8.
                const std::size_t n = utf8Sequence(p_);
                if (n == 0) fail();
                out.append(p_, n);
                p_ += n;
                continue;
            }
            // backslash
            ++p_;
            if (p_ >= end_) fail();
            const char e = *p_++;
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    std::uint32_t cp = hex4();
                    // A high surrogate must be followed at once by an escaped low one, and the two
                    // make one code point: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600. A low surrogate on its own is refused, as UTF-8 has no form for it.
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (end_ - p_ < 6 || p_[0] != '\\' || p_[1] != 'u') fail();
                        p_ += 2;
                        const unsigned low = hex4();
                        if (low < 0xDC00 || low > 0xDFFF) fail();
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        fail();
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default: fail();
            }
        }
    }

    Json number() {
        const char* start = p_;
        if (p_ < end_ && *p_ == '-') ++p_;
        if (p_ >= end_) fail();
        // A leading zero ends the integer part, so for "012" the number is 0 and the caller
        // refuses the "12" left over.
        if (*p_ == '0') {
            ++p_;
        } else if (*p_ >= '1' && *p_ <= '9') {
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        } else {
            fail();
        }
        bool real = false;
        if (p_ < end_ && *p_ == '.') {
            real = true;
            ++p_;
            if (p_ >= end_ || *p_ < '0' || *p_ > '9') fail();
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            real = true;
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ >= end_ || *p_ < '0' || *p_ > '9') fail();
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        }
        // The signed type is tried first, so the unsigned kind is used just for values above its
        // range, such as 9223372036854775808. An integer too large for both, or too far below
        // zero, falls through and becomes a real. "-0" becomes the integer 0 and loses its sign.
        if (!real) {
            std::int64_t i = 0;
            const auto r = std::from_chars(start, p_, i);
            if (r.ec == std::errc() && r.ptr == p_) return Json(i);
            std::uint64_t u = 0;
            const auto ru = std::from_chars(start, p_, u);
            if (ru.ec == std::errc() && ru.ptr == p_) return Json(u);
        }
        double d = 0.0;
        const auto r = std::from_chars(start, p_, d);
        if (r.ec == std::errc::result_out_of_range) {
            // Overflow reads as infinity (underflow as zero), as JSON readers
            // commonly do; the import guard then refuses the infinite value.
            const bool negative = *start == '-';
            const char* e = start;
            while (e < p_ && *e != 'e' && *e != 'E') ++e;
            const bool tiny = e < p_ && e + 1 < p_ && e[1] == '-';
            d = tiny ? (negative ? -0.0 : 0.0) : (negative ? -HUGE_VAL : HUGE_VAL);
        } else if (r.ec != std::errc() || r.ptr != p_) {
            fail();
        }
        return Json(d);
    }
};

}  // namespace

// Strings are copied out of text, so the result does not depend on it after the call.
Json parseJson(std::string_view text, int maxDepth) {
    Reader reader(text, maxDepth);
    return reader.document();
}

}  // namespace vantero
