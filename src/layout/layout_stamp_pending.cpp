/*
 * Gives computeLayoutStamp a pending body; link this or layout_stamp.cpp, not both.
 */
#include "layout/layout_stamp.hpp"

#include "document/pending.hpp"

namespace vantero {

std::string computeLayoutStamp(const Json&, const Json&) { VANTERO_PENDING("computeLayoutStamp"); }

}  // namespace vantero
