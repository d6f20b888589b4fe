#pragma once
// An analysis's sections of results as the report prints them: a compact ruled table of label,
// value and limits, in two columns side by side when it is long, with each line's note once as a
// numbered footnote under it.

#include <string>

#include "page_flow.hpp"
#include "vexamor/presentation/presentation.hpp"

namespace vexamor::pdf {

// `method` is the method the identification already names; its own line is not repeated.
// `side_by_side`: in two columns when they fit on a page, else in one across the content width.
void draw_results(PageFlow& flow, const presentation::Presentation& shown, const std::string& method,
                  bool side_by_side);

}  // namespace vexamor::pdf
