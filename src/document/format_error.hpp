#pragma once
#include <stdexcept>
#include <string>

namespace vantero {

// A broken rule, reported with one German sentence for the user.
// what() is the sentence alone; fullText() adds the type prefix that the
// status lines show.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const std::string& sentence) : std::runtime_error(sentence) {}
    const char* sentence() const noexcept { return what(); }
    std::string fullText() const { return std::string("FormatException: ") + what(); }
};

// A document part of another shape than the rules read (a number where a
// section or a list belongs). Not a broken rule, so not a FormatError, but
// still one German sentence for the user that names the field by its
// dotted path.
class DocumentShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Projektdatei: \"<path>\" hat eine ungültige Form."
[[noreturn]] void throwShapeError(const std::string& path);
// "Projektdatei: \"<path>\" muss eine Liste sein."
[[noreturn]] void throwListShapeError(const std::string& path);

// The text a status line shows for any error: the prefixed form for format
// errors, the plain text for everything else.
std::string errorFullText(const std::exception& error);

}  // namespace vantero
