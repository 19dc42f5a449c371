/*
 * Looks up, merges, copies, compares and checks JSON values. Lookups treat a missing key and a
 * null alike. Merging, and comparing objects whose keys are ordered differently, build a
 * JsonKeyIndex over one entry list instead of searching it once per key. Functions that need an
 * object answer another kind of value with std::invalid_argument, while the range, text and date
 * checks and the import check raise FormatError with a German sentence.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "document/field_labels.hpp"
#include "document/figure_text.hpp"
#include "document/german_number.hpp"
#include "document/json.hpp"
#include "document/json_key_index.hpp"
#include "document/number_digits.hpp"
#include "document/range_rules.hpp"

namespace vantero {

std::string errorFullText(const std::exception& error) {
    if (const auto* format = dynamic_cast<const FormatError*>(&error)) return format->fullText();
    return error.what();
}

void throwShapeError(const std::string& path) {
    throw DocumentShapeError("Projektdatei: „" + documentPathText(path) + "“ hat eine ungültige Form.");
}

void throwListShapeError(const std::string& path) {
    throw DocumentShapeError("Projektdatei: „" + documentPathText(path) + "“ muss eine Liste sein.");
}

// The reference is the object's own storage. Appending through it makes no check for a key already
// there, so the caller must keep the keys distinct.
JsonEntries& objectEntries(Json& object) {
    if (!object.is_object()) throw std::invalid_argument("objectEntries needs an object");
    return object.get_ref<Json::object_t&>();
}

const JsonEntries& objectEntries(const Json& object) {
    if (!object.is_object()) throw std::invalid_argument("objectEntries needs an object");
    return object.get_ref<const Json::object_t&>();
}

// nlohmann counts an unsigned value as an integer too, so unsigned is asked first; read as signed,
// 2^63 and above would turn negative. Integers beyond 2^53 are rounded: 9007199254740993 reads as
// 9007199254740992.
double readNumber(const Json& value, double fallback) {
    if (value.is_number_float()) return value.get<double>();
    if (value.is_number_unsigned()) return static_cast<double>(value.get<std::uint64_t>());
    if (value.is_number_integer()) return static_cast<double>(value.get<std::int64_t>());
    return fallback;
}

const Json& jsonAt(const Json& object, std::string_view key) {
    // Shared by all calls, so a reference can be returned for a missing key and stays valid after
    // the call.
    static const Json null;
    if (!object.is_object()) return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

bool isPresent(const Json& object, std::string_view key) { return !jsonAt(object, key).is_null(); }

namespace {

std::string_view objectKeyAt(const void* object, std::size_t k) {
    return (*static_cast<const JsonEntries*>(object))[k].first;
}

// Index over target's keys, with room reserved so that appending never
// copies the entries already there.
JsonKeyIndex prepareTarget(Json& target, const Json& source) {
    // Both are checked before anything changes, so a refusal leaves target as it was.
    if (!target.is_object() || !source.is_object()) throw std::invalid_argument("assignEntries needs two objects");
    auto& members = objectEntries(target);
    // Keeps the address of target's entry list and reads keys through it, so target must outlive
    // the index and stay where it is.
    JsonKeyIndex index(&objectKeyAt, &members);
    index.reserve(members.size() + source.size());
    for (std::size_t k = 0; k < members.size(); ++k) index.add(k);
    members.reserve(members.size() + source.size());
    return index;
}

}  // namespace

void assignEntries(Json& target, const Json& source) {
    // Merging an object into itself changes nothing, and past this point the loop would write to
    // the list it is reading.
    if (&target == &source) return;
    JsonKeyIndex index = prepareTarget(target, source);
    auto& members = objectEntries(target);
    // Known keys keep their place and take the new value, new ones follow in source order: {a:1,
    // b:2} with {b:3, c:4} gives {a:1, b:3, c:4}.
    for (const auto& [key, value] : objectEntries(source)) {
        const std::size_t at = index.find(key);
        if (at != JsonKeyIndex::npos) {
            members[at].second = value;
        } else {
            members.emplace_back(key, value);
            // Follows the append because the index takes the position of an entry that exists.
            index.add(members.size() - 1);
        }
    }
}

// As the copying version, but the values are moved out. The keys are copied, so source keeps its
// entries, whose values should no longer be relied on.
void assignEntries(Json& target, Json&& source) {
    if (&target == &source) return;
    JsonKeyIndex index = prepareTarget(target, source);
    auto& members = objectEntries(target);
    for (auto& [key, value] : objectEntries(source)) {
        const std::size_t at = index.find(key);
        if (at != JsonKeyIndex::npos) {
            members[at].second = std::move(value);
        } else {
            members.emplace_back(key, std::move(value));
            index.add(members.size() - 1);
        }
    }
}

// The remaining entries keep their order, and a name in keys that the object lacks has no effect.
// The list is searched once per entry, which suits a handful of names.
Json objectWithout(const Json& object, std::initializer_list<std::string_view> keys) {
    if (!object.is_object()) throw std::invalid_argument("objectWithout needs an object");
    Json copy = Json::object();
    auto& members = objectEntries(copy);
    members.reserve(object.size());
    // The keys of one object are distinct, so each entry is appended as it is.
    for (const auto& entry : objectEntries(object)) {
        if (std::find(keys.begin(), keys.end(), std::string_view(entry.first)) == keys.end()) members.push_back(entry);
    }
    return copy;
}

// Numbers are equal by value whatever their kind, so 1 equals 1.0. The order of keys in an object
// does not matter, the order of items in a list does.
bool jsonEquals(const Json& a, const Json& b) {
    if (a.is_number() && b.is_number()) {
        // With a real on either side both are compared as doubles, so a large integer is rounded
        // first. Two integers are compared exactly below.
        if (a.is_number_float() || b.is_number_float()) return readNumber(a) == readNumber(b);
        if (a.is_number_unsigned() && b.is_number_unsigned()) return a.get<std::uint64_t>() == b.get<std::uint64_t>();
        if (a.is_number_unsigned() || b.is_number_unsigned()) {
            const Json& u = a.is_number_unsigned() ? a : b;
            const Json& s = a.is_number_unsigned() ? b : a;
            // The sign is tested before the cast, which would turn -1 into 18446744073709551615
            // and make it equal to that unsigned value.
            return s.get<std::int64_t>() >= 0 &&
                   static_cast<std::uint64_t>(s.get<std::int64_t>()) == u.get<std::uint64_t>();
        }
        return a.get<std::int64_t>() == b.get<std::int64_t>();
    }
    if (a.type() != b.type()) return false;
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!jsonEquals(a[i], b[i])) return false;
        }
        return true;
    }
    if (a.is_object()) {
        // Keys are distinct within an object, so equal sizes and every key of a found in b prove
        // that b has no others. It also keeps bm[k] in range in the loop below.
        if (a.size() != b.size()) return false;
        const auto& am = objectEntries(a);
        const auto& bm = objectEntries(b);
        // Same key order is the common case; otherwise look keys up through
        // an index, not by searching b once per key.
        std::size_t k = 0;
        while (k < am.size() && am[k].first == bm[k].first) {
            if (!jsonEquals(am[k].second, bm[k].second)) return false;
            ++k;
        }
        if (k == am.size()) return true;
        JsonKeyIndex index(&objectKeyAt, &bm);
        index.reserve(bm.size());
        for (std::size_t i = 0; i < bm.size(); ++i) index.add(i);
        // Goes on from the first differing key, as the entries before it have matched. For keys x,
        // y, z against x, z, y it starts at 1 and finds y at 2 and z at 1.
        for (; k < am.size(); ++k) {
            const std::size_t at = index.find(am[k].first);
            if (at == JsonKeyIndex::npos || !jsonEquals(am[k].second, bm[at].second)) return false;
        }
        return true;
    }
    return a == b;
}

// Without the kind test a text or null would be read as readNumber's fallback and could match n.
bool numberIs(const Json& value, double n) { return value.is_number() && readNumber(value) == n; }

bool textIs(const Json& value, std::string_view t) {
    return value.is_string() && value.get_ref<const std::string&>() == t;
}

namespace {

void requireFiniteReal(double v) {
    if (!std::isfinite(v)) throw std::domain_error("non-finite number in JSON value");
}

// Walks the containers themselves: the generic iterators cost more than the
// check on the long number series of a large project.
void requireFinite(const Json& value) {
    if (value.is_number_float()) {
        requireFiniteReal(*value.get_ptr<const double*>());
    } else if (value.is_array()) {
        for (const Json& item : value.get_ref<const Json::array_t&>()) {
            // Reals are tested here without a call per item, and integers, texts and switches need
            // no visit.
            if (item.is_number_float()) {
                requireFiniteReal(*item.get_ptr<const double*>());
            } else if (item.is_structured()) {
                requireFinite(item);
            }
        }
    } else if (value.is_object()) {
        for (const auto& entry : value.get_ref<const Json::object_t&>()) requireFinite(entry.second);
    }
}

}  // namespace

Json deepCopyJson(const Json& value) {
    if (!value.is_object()) throw std::invalid_argument("deepCopyJson needs an object");
    // Same result as writing and reading JSON text: the copy keeps the
    // number kinds, and a value JSON text cannot hold is refused.
    requireFinite(value);
    return value;
}

void requireCondition(bool condition, const std::string& sentence) {
    if (!condition) throw FormatError(sentence);
}

// Takes a literal as it is, so no std::string is built when the condition holds.
void requireCondition(bool condition, const char* sentence) {
    if (!condition) throw FormatError(sentence);
}

namespace {

bool numberWithin(const Json& value, double min, double max, bool whole) {
    if (!value.is_number()) return false;
    const double v = readNumber(value);
    // Both bounds belong to the range. whole looks at the value, not its kind, so 5.0 passes and
    // 5.5 does not.
    return std::isfinite(v) && v >= min && v <= max && (!whole || v == std::trunc(v));
}

[[noreturn]] void throwRangeSentence(const std::string& label, const std::string& min, const std::string& max) {
    throw FormatError(refusalFieldName(label) + ": gültige Zahl von " + min + " bis " + max + " erforderlich.");
}

// A bound is read by a person: whole bounds whole and grouped ("1.000"),
// others with the decimals they were declared with ("5,5", "0,001").
std::string rangeBoundText(const Json& bound) {
    if (!bound.is_number()) return numberText(bound);
    const double v = readNumber(bound);
    return std::isfinite(v) ? formatGermanNumber(v, writtenDecimals(v)) : numberText(bound);
}

}  // namespace

void requireNumberInRange(const Json& value, const std::string& label, const Json& min, const Json& max,
                          bool integer) {
    // The bounds are turned into text after a failure, so a value that passes costs no formatting.
    if (!numberWithin(value, readNumber(min), readNumber(max), integer)) {
        throwRangeSentence(label, rangeBoundText(min), rangeBoundText(max));
    }
}

void requireYearInRange(const Json& value, const std::string& label, double min, double max) {
    if (!numberWithin(value, min, max, true)) {
        // Years are not written through rangeBoundText, which would group 2000 as "2.000".
        throwRangeSentence(label, figureText(min, Figure::Year), figureText(max, Figure::Year));
    }
}

void requireTextMaxLength(const Json& value, const std::string& label, std::size_t limit) {
    // The limit is held against utf16Length, not the number of UTF-8 bytes. An empty text passes.
    if (value.is_string() && utf16Length(value.get_ref<const std::string&>()) <= limit) return;
    // A number, switch or list where a text belongs is told so; a missing
    // text is asked for with its limit.
    if (!value.is_null() && !value.is_string()) throw FormatError(refusalFieldName(label) + ": Text erforderlich.");
    throw FormatError(refusalFieldName(label) + ": Text mit höchstens " +
                      formatGermanNumber(static_cast<double>(limit)) + " Zeichen erforderlich.");
}

bool isIsoDate(std::string_view t) {
    // Comes first so that the fixed positions used below exist.
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
    for (const std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
        if (t[i] < '0' || t[i] > '9') return false;
    }
    const int year = (t[0] - '0') * 1000 + (t[1] - '0') * 100 + (t[2] - '0') * 10 + (t[3] - '0');
    const int month = (t[5] - '0') * 10 + (t[6] - '0');
    const int day = (t[8] - '0') * 10 + (t[9] - '0');
    // The month must be known to lie in 1 to 12 before it picks an entry of lengths.
    if (month < 1 || month > 12 || day < 1) return false;
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 is a leap year through the 400 rule and 1900 is not, so 2000-02-29 passes and
    // 1900-02-29 is refused.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int monthLength = month == 2 && leap ? 29 : lengths[month - 1];
    return day <= monthLength;
}

void requireIsoDate(const Json& value, const std::string& label, bool allowEmpty) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        // Lets an empty text through; a null is still refused, even with allowEmpty.
        if (allowEmpty && text.empty()) return;
        if (isIsoDate(text)) return;
    }
    throw FormatError(refusalFieldName(label) + ": gültiges Datum erforderlich.");
}

void checkImportedJson(const Json& value, int depth) {
    // Every value counts, not just containers. Starting from depth 0, a number inside 16 nested
    // lists passes and one inside 17 is refused.
    if (depth > 16) throw FormatError("Datei zu tief verschachtelt.");
    if (value.is_object()) {
        for (const auto& [key, item] : value.items()) {
            if (key == "__proto__" || key == "constructor" || key == "prototype") {
                throw FormatError("Ungültiger Importschlüssel.");
            }
            checkImportedJson(item, depth + 1);
        }
    } else if (value.is_array()) {
        for (const auto& item : value) checkImportedJson(item, depth + 1);
    } else if (value.is_number_float() && !std::isfinite(value.get<double>())) {
        // Catches the infinity that the reader makes of a number such as 1e400.
        throw FormatError("Zahlen müssen endlich sein.");
    }
}

}  // namespace vantero
