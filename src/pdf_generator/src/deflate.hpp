#pragma once
// zlib streams for the document's FlateDecode filter.

#include <string>
#include <string_view>

namespace vexamor::pdf {

// The data as one zlib stream (header, deflate data, Adler-32), as FlateDecode reads it, at
// zlib's fastest level: the report's streams (font subsets, page text, a chart's pixels that are
// mostly one colour) get nearly all of their gain there, in a fraction of the time.
// Throws std::bad_alloc when memory runs out, like the rest of the document assembly.
std::string deflate_stream(std::string_view data);

}  // namespace vexamor::pdf
