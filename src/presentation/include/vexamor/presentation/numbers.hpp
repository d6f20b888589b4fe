#pragma once
// Numbers as a person reads them: one place decides digits, the decimal mark and "N/A".

#include <optional>
#include <string>

#include "vexamor/presentation/catalogue.hpp"

namespace vexamor::presentation {

// `value` with `decimals` digits after the decimal mark of `language`; "N/A" (by the catalogue)
// for a missing or non-finite value.
std::string format_fixed(std::optional<double> value, int decimals,
                         Language language = Language::croatian);

}  // namespace vexamor::presentation
