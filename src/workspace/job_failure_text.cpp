/*
 * Rethrows the stored exception to learn its type, which an exception_ptr does not reveal; error
 * must not be null.
 */
#include "workspace/job_failure_text.hpp"

#include <stdexcept>

#include "workspace/background_job.hpp"

namespace vantero {

std::string jobFailureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return kJobEndedUnexpectedly;
    }
}

}  // namespace vantero
