#include <gtest/gtest.h>

#include "document/error_sentence.hpp"
#include "document/format_error.hpp"
#include "document/pending.hpp"

namespace vantero {
namespace {

TEST(ErrorSentence, APendingMarkerReadsAsTheGermanNoticeAndOtherErrorsAsThemselves) {
    const auto pending = [] { VANTERO_PENDING("applyStringDesignProposal"); };
    try {
        pending();
    } catch (const std::logic_error& error) {
        EXPECT_EQ(errorSentence(error), kFunctionNotAvailable);
        EXPECT_EQ(errorSentence(std::current_exception()), kFunctionNotAvailable);
    }
    EXPECT_EQ(errorSentence(FormatError("Keine Module platziert.")), "Keine Module platziert.");
    EXPECT_EQ(errorSentence(std::logic_error("index out of range")), "index out of range");
    EXPECT_EQ(errorSentence(std::exception_ptr()), "");
}

}  // namespace
}  // namespace vantero
