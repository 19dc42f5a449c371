#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "document/fraction_text.hpp"
#include "document/json.hpp"
#include "document/json_fingerprint.hpp"
#include "document/sha256_stream.hpp"

namespace vantero {

namespace {

// Decodes one code point of UTF-8 at i (advancing i); malformed bytes are
// taken one by one as their own value.
std::uint32_t nextCodePoint(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    const std::size_t need = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 1;
    if (need == 1 || i + need > s.size()) {
        ++i;
        return b0;
    }
    std::uint32_t cp = b0 & (0x7Fu >> need);
    for (std::size_t k = 1; k < need; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
    i += need;
    return cp;
}

// The first UTF-16 code unit of a code point.
std::uint32_t leadUnit(std::uint32_t cp) { return cp < 0x10000 ? cp : 0xD800 + ((cp - 0x10000) >> 10); }

// Canonical text either collected whole or streamed into a digest: with a
// hash state the buffer is handed on whenever it has grown past a block, so
// a large project is never held as one text.
struct CanonicalOut {
    std::string text;
    Sha256Stream* hash = nullptr;
    // A run of reals of one series with their commas, moved into text in one
    // piece: series are most of a large project, and one append per number
    // costs more than writing it.
    static constexpr std::size_t kRunBytes = 4096;
    char run[kRunBytes + 64];
    std::size_t runLength = 0;

    void endRun() {
        if (runLength == 0) return;
        text.append(run, runLength);
        runLength = 0;
    }
    void settle() {
        if (hash == nullptr || text.size() < kFlushBytes) return;
        hash->update(text);
        text.clear();
    }
    static constexpr std::size_t kFlushBytes = 1 << 16;
};

void appendCanonical(CanonicalOut& sink, const Json& value);

// Writes v at out, which has room for 48 characters; returns the end.
char* writeCanonicalReal(char* out, double v) {
    if (v == 0.0) {
        *out = '0';  // -0.0 too
        return out + 1;
    }
    const double magnitude = std::fabs(v);
    // Two shortcuts that write what the rule below writes, without its
    // detour through scientific digits (number series make up most of a
    // large project): a whole value below 2^53 is exactly its integer, and
    // the shortest fixed form of a fraction between 1e-6 and 1e15 has the
    // shortest digits with the point in place.
    if (magnitude < 9007199254740992.0 && v == std::trunc(v)) {
        return std::to_chars(out, out + 48, static_cast<std::int64_t>(v)).ptr;
    }
    if (magnitude >= 1e-6 && magnitude < 1e15) return writeShortestFraction(out, v);
    // The one number-text rule; a whole real then drops its ".0" and reads
    // as an integer ("100000000000000020" for 1e17 + 16, as the shortest
    // digits say, not the binary expansion).
    std::string text;
    appendNumberText(text, v);
    if (std::isfinite(v) && v == std::trunc(v) && text.size() >= 2 && text.compare(text.size() - 2, 2, ".0") == 0) {
        text.resize(text.size() - 2);
    }
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

using CanonicalEntry = std::pair<std::string_view, const Json*>;

void appendCanonicalEntries(CanonicalOut& sink, std::vector<CanonicalEntry>& entries) {
    std::string& out = sink.text;
    std::sort(entries.begin(), entries.end(),
              [](const CanonicalEntry& a, const CanonicalEntry& b) { return utf16Less(a.first, b.first); });
    out += '{';
    bool first = true;
    for (const CanonicalEntry& entry : entries) {
        if (!first) out += ',';
        first = false;
        appendJsonText(out, entry.first);
        out += ':';
        appendCanonical(sink, *entry.second);
        sink.settle();
    }
    out += '}';
}

void appendCanonicalObject(CanonicalOut& sink, const Json& value) {
    std::vector<CanonicalEntry> entries;
    entries.reserve(value.size());
    for (const auto& entry : value.get_ref<const Json::object_t&>()) entries.emplace_back(entry.first, &entry.second);
    appendCanonicalEntries(sink, entries);
}

void appendCanonical(CanonicalOut& sink, const Json& value) {
    std::string& out = sink.text;
    if (value.is_object()) {
        appendCanonicalObject(sink, value);
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const Json& item : value.get_ref<const Json::array_t&>()) {
            // Series of reals are most of a large project: written here
            // without the way through the general case.
            if (item.is_number_float()) {
                if (!first) sink.run[sink.runLength++] = ',';
                const char* end = writeCanonicalReal(sink.run + sink.runLength, *item.get_ptr<const double*>());
                sink.runLength = static_cast<std::size_t>(end - sink.run);
                if (sink.runLength >= CanonicalOut::kRunBytes) {
                    sink.endRun();
                    sink.settle();
                }
            } else {
                sink.endRun();
                if (!first) out += ',';
                appendCanonical(sink, item);
                sink.settle();
            }
            first = false;
        }
        sink.endRun();
        out += ']';
    } else if (value.is_number_float()) {
        char buf[48];
        out.append(buf, writeCanonicalReal(buf, value.get<double>()));
    } else {
        appendJson(out, value);
    }
}

}  // namespace

bool utf16Less(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        if (ca < 0x80 && cb < 0x80) {
            if (ca != cb) return ca < cb;
            ++i;
            ++j;
            continue;
        }
        const std::uint32_t pa = nextCodePoint(a, i);
        const std::uint32_t pb = nextCodePoint(b, j);
        if (pa == pb) continue;
        const std::uint32_t la = leadUnit(pa);
        const std::uint32_t lb = leadUnit(pb);
        if (la != lb) return la < lb;
        return pa < pb;  // same high surrogate: the low ones order as the code points
    }
    return i >= a.size() && j < b.size();
}

std::size_t utf16Length(std::string_view utf8) {
    std::size_t n = 0;
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c & 0xC0) != 0x80) n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

std::string canonicalJson(const Json& value) {
    CanonicalOut sink;
    appendCanonical(sink, value);
    return std::move(sink.text);
}

std::string sha256Hex(std::string_view bytes) {
    Sha256Stream hash;
    hash.update(bytes);
    return hash.finishHex();
}

std::string fingerprintJson(const Json& value) {
    Sha256Stream hash;
    CanonicalOut sink;
    sink.hash = &hash;
    appendCanonical(sink, value);
    hash.update(sink.text);
    return hash.finishHex();
}

std::string fingerprintJsonObject(std::vector<std::pair<std::string_view, const Json*>> entries) {
    Sha256Stream hash;
    CanonicalOut sink;
    sink.hash = &hash;
    appendCanonicalEntries(sink, entries);
    hash.update(sink.text);
    return hash.finishHex();
}

std::string fingerprint(const Json& value) { return fingerprintJson(value); }

}  // namespace vantero
