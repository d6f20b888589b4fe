#pragma once
// zlib streams for the document's FlateDecode filter, at zlib's fastest level: the report's
// streams (font subsets, page text, a chart's pixels that are mostly one colour) get nearly all
// of their gain there, in a fraction of the time. Memory running out throws std::bad_alloc, like
// the rest of the document assembly.

#include <string>
#include <string_view>

#include <zlib.h>

namespace vexamor::pdf {

// One zlib stream (header, deflate data, Adler-32) fed piece by piece, so that large data such as
// a chart's rows need not be held whole.
class Deflater {
public:
    Deflater();
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void add(std::string_view data);
    // The whole stream; the deflater is spent afterwards.
    std::string finish();

private:
    void run(int flush);

    z_stream stream_{};
    std::string out_;        // room for the output; the first used_ bytes are written
    std::size_t used_ = 0;
};

// The data as one zlib stream.
std::string deflate_stream(std::string_view data);

}  // namespace vexamor::pdf
