#pragma once
// The JSON value model shared by the whole program: the value type, our own
// reader and writers, canonical JSON, fingerprints, dotted paths and the
// rule checks that report a broken rule as a FormatError.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "document/format_error.hpp"

namespace vantero {

using Json = nlohmann::ordered_json;

// ---- reading and writing -------------------------------------------------

// Reads JSON text. Malformed text, and text nested deeper than maxDepth
// brackets, is refused with a FormatError. Numbers without fraction or
// exponent become integers.
Json parseJson(std::string_view text, int maxDepth = 512);

// Plain JSON text without whitespace. Throws std::domain_error on a
// non-finite number.
std::string writeJson(const Json& value);
// JSON text indented by two spaces, as written into files for users.
std::string writeJsonIndented(const Json& value);
// Appends to out instead of returning a new string.
void appendJson(std::string& out, const Json& value);
// Appends text as a quoted JSON string with our escape rule.
void appendJsonText(std::string& out, std::string_view text);

// One number-to-text rule for JSON and messages: integers as digits, reals
// in the shortest round-trip form with ".0" when whole, exponent form only
// from 1e21 up or below 1e-6 ("1e+21", "1.5e-7"). Throws on non-finite.
std::string numberText(double value);
std::string numberText(const Json& number);
// Appends numberText(value) without a temporary string.
void appendNumberText(std::string& out, double value);

// Canonical JSON: keys sorted by UTF-16 code units at every level, finite
// whole numbers written as integers, no whitespace.
std::string canonicalJson(const Json& value);
// Lower-case hex SHA-256 of the canonical JSON of value.
std::string fingerprint(const Json& value);
// Lower-case hex SHA-256 of raw bytes.
std::string sha256Hex(std::string_view bytes);

// ---- values ---------------------------------------------------------------

// A number (integer or real, non-finite included) as double; anything else
// gives the fallback. Texts are never parsed.
double readNumber(const Json& value, double fallback = 0.0);
// The value at key of an object, or null when value is no object or lacks it.
const Json& jsonAt(const Json& object, std::string_view key);
// True when value is an object that holds key with a non-null value.
bool isPresent(const Json& object, std::string_view key);
// Numeric comparison for numbers (2.0 equals 2), exact otherwise.
bool jsonEquals(const Json& a, const Json& b);
// True when value is a number equal to n.
bool numberIs(const Json& value, double n);
// True when value is the text t.
bool textIs(const Json& value, std::string_view t);
// Independent copy through JSON text; the value must be an object.
Json deepCopyJson(const Json& value);
// Sets every entry of source into target (both objects): a key already in
// target keeps its place and takes the new value, new keys follow in
// source's order. Linear in both sizes, unlike one target[key] per entry.
void assignEntries(Json& target, const Json& source);
void assignEntries(Json& target, Json&& source);
// The entry list under an object, for code that appends without the map's
// own search of every key (the caller keeps the keys distinct). Throws
// std::invalid_argument when value is no object.
using JsonEntries = Json::object_t::Container;
JsonEntries& objectEntries(Json& object);
const JsonEntries& objectEntries(const Json& object);
// Copy of an object without the entries of the given keys, in linear time.
Json objectWithout(const Json& object, std::initializer_list<std::string_view> keys);
// Length in UTF-16 code units of UTF-8 text.
std::size_t utf16Length(std::string_view utf8);
// Compares two UTF-8 texts by their UTF-16 code units.
bool utf16Less(std::string_view a, std::string_view b);

// ---- rule checks ----------------------------------------------------------

void requireCondition(bool condition, const std::string& sentence);
// Same, without building a string unless the rule is broken.
void requireCondition(bool condition, const char* sentence);
// min and max are Json numbers; the message writes them German with their
// declared decimals: "von 0 bis 10.000.000", "von 5,5 bis 15,5".
void requireNumberInRange(const Json& value, const std::string& label, const Json& min,
                          const Json& max, bool integer = false);
void requireTextMaxLength(const Json& value, const std::string& label, std::size_t limit = 500);
void requireIsoDate(const Json& value, const std::string& label, bool allowEmpty = false);
// True when text is an ISO calendar date YYYY-MM-DD that exists.
bool isIsoDate(std::string_view text);

// The guard for every JSON value from outside: at most 16 levels below the
// top, no "__proto__", "constructor" or "prototype" key, finite numbers.
void checkImportedJson(const Json& value, int depth = 0);

// ---- dotted paths ---------------------------------------------------------

// Error of a path step that cannot be followed (no German sentence).
class PathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void setValueAtPath(Json& root, std::string_view path, Json value);
// The value found, or null when the walk meets null or a missing key.
Json readValueAtPath(const Json& root, std::string_view path);

}  // namespace vantero
