#pragma once
// Numbers and dates as a person reads them: one place decides digits, the decimal mark, "N/A" and
// the order of a date.

#include <optional>
#include <string>
#include <string_view>

#include "vexamor/presentation/catalogue.hpp"

namespace vexamor::presentation {

// `value` with `decimals` digits after the decimal mark of `language`; "N/A" (by the catalogue)
// for a missing or non-finite value.
std::string format_fixed(std::optional<double> value, int decimals,
                         Language language = Language::croatian);

// A calendar date the form keeps as YYYY-MM-DD, as `language` writes it: Croatian day first
// (14.03.2025.), English in the ISO form. Any other text (a date typed some other way, an empty
// field) is shown as it was given.
std::string format_date(std::string_view iso_date, Language language);

}  // namespace vexamor::presentation
