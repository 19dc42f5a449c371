/*
 * Checks that errorSentence returns an error's own message, whether it is given the exception or a
 * pointer to it.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "document/error_sentence.hpp"
#include "document/format_error.hpp"

namespace vantero {
namespace {

TEST(ErrorSentence, AnErrorReadsAsItsOwnMessage) {
    EXPECT_EQ(errorSentence(FormatError("Keine Module platziert.")), "Keine Module platziert.");
    EXPECT_EQ(errorSentence(std::logic_error("index out of range")), "index out of range");
    EXPECT_EQ(errorSentence(std::make_exception_ptr(FormatError("Dach fehlt."))), "Dach fehlt.");
    // A thrown int has no message to read, so a fixed sentence takes its place.
    EXPECT_EQ(errorSentence(std::make_exception_ptr(42)), "Hintergrundvorgang wurde unerwartet beendet.");
    EXPECT_EQ(errorSentence(std::exception_ptr()), "");
}

}  // namespace
}  // namespace vantero
