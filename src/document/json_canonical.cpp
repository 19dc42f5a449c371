#include <algorithm>
#include <cmath>
#include <vector>

#include <sodium.h>

#include "document/json.hpp"
#include "document/json_fingerprint.hpp"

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
    crypto_hash_sha256_state* hash = nullptr;

    void settle() {
        if (hash == nullptr || text.size() < kFlushBytes) return;
        crypto_hash_sha256_update(hash, reinterpret_cast<const unsigned char*>(text.data()), text.size());
        text.clear();
    }
    static constexpr std::size_t kFlushBytes = 1 << 16;
};

void appendCanonical(CanonicalOut& sink, const Json& value);

void appendCanonicalObject(CanonicalOut& sink, const Json& value) {
    std::string& out = sink.text;
    std::vector<const std::pair<const std::string, Json>*> entries;
    entries.reserve(value.size());
    for (const auto& entry : value.get_ref<const Json::object_t&>()) entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(),
              [](const auto* a, const auto* b) { return utf16Less(a->first, b->first); });
    out += '{';
    bool first = true;
    for (const auto* entry : entries) {
        if (!first) out += ',';
        first = false;
        appendJsonText(out, entry->first);
        out += ':';
        appendCanonical(sink, entry->second);
        sink.settle();
    }
    out += '}';
}

void appendCanonical(CanonicalOut& sink, const Json& value) {
    std::string& out = sink.text;
    if (value.is_object()) {
        appendCanonicalObject(sink, value);
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ',';
            first = false;
            appendCanonical(sink, item);
            sink.settle();
        }
        out += ']';
    } else if (value.is_number_float()) {
        const double v = value.get<double>();
        if (v == 0.0) {
            out += '0';  // -0.0 too
            return;
        }
        // The one number-text rule; a whole real then drops its ".0" and
        // reads as an integer ("100000000000000020" for 1e17 + 16, as the
        // shortest digits say, not the binary expansion).
        appendNumberText(out, v);
        if (std::isfinite(v) && v == std::trunc(v) && out.size() >= 2 && out.compare(out.size() - 2, 2, ".0") == 0) {
            out.resize(out.size() - 2);
        }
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

namespace {

std::string hexOf(const unsigned char (&digest)[crypto_hash_sha256_BYTES]) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out(2 * sizeof digest, '0');
    for (std::size_t k = 0; k < sizeof digest; ++k) {
        out[2 * k] = hex[digest[k] >> 4];
        out[2 * k + 1] = hex[digest[k] & 0xF];
    }
    return out;
}

}  // namespace

std::string sha256Hex(std::string_view bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return hexOf(digest);
}

std::string fingerprintJson(const Json& value) {
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    CanonicalOut sink;
    sink.hash = &state;
    appendCanonical(sink, value);
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(sink.text.data()), sink.text.size());
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    return hexOf(digest);
}

std::string fingerprint(const Json& value) { return fingerprintJson(value); }

}  // namespace vantero
