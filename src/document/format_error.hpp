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

// The text a status line shows for any error: the prefixed form for format
// errors, the plain text for everything else.
std::string errorFullText(const std::exception& error);

}  // namespace vantero
