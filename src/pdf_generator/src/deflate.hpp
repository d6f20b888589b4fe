#pragma once
// zlib streams for the document's FlateDecode filter.

#include <string>
#include <string_view>

namespace vexamor::pdf {

// What the data looks like, which decides how zlib searches for repeats.
enum class DeflateContent {
    general,  // text and font programs: zlib's fastest level already gets most of the gain
    pixels,   // a chart's rows: long runs of one byte (white) compress as well by run length alone
};

// The data as one zlib stream (header, deflate data, Adler-32), as FlateDecode reads it.
// Throws std::bad_alloc when memory runs out, like the rest of the document assembly.
std::string deflate_stream(std::string_view data, DeflateContent content);

}  // namespace vexamor::pdf
