#pragma once
// Expected texts are typed once, with the decimal point; Croatian writes the decimal comma, so a
// point between two digits becomes a comma. Other points (dates, ends of sentences) stay.

#include <cctype>
#include <string>
#include <string_view>

namespace vexamor::testing {

inline std::string croatian_numbers(std::string_view text) {
    std::string written(text);
    for (std::size_t i = 1; i + 1 < written.size(); ++i)
        if (written[i] == '.' && std::isdigit(static_cast<unsigned char>(written[i - 1])) &&
            std::isdigit(static_cast<unsigned char>(written[i + 1])))
            written[i] = ',';
    return written;
}

}  // namespace vexamor::testing
