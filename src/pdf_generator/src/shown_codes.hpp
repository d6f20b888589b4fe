#pragma once
// Which character codes each font shows in a page's content stream, read back from the stream
// itself so that the embedded fonts can be cut to exactly what the page prints.

#include <bitset>
#include <map>
#include <string>
#include <string_view>

namespace vexamor::pdf {

using CodeSet = std::bitset<256>;

// Font resource name ("F1") -> the codes of every string shown while that font was selected, by
// Tj, TJ, ' and ". Follows Tf through q/Q; strings shown before any Tf count for no font.
std::map<std::string, CodeSet, std::less<>> shown_codes_by_font(std::string_view content);

}  // namespace vexamor::pdf
