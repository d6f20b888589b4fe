#include "deflate.hpp"

#include <new>

namespace vexamor::pdf {

namespace {
constexpr std::size_t output_step = 64 * 1024;
}

Deflater::Deflater() {
    if (deflateInit(&stream_, Z_BEST_SPEED) != Z_OK) throw std::bad_alloc();
}

Deflater::~Deflater() { deflateEnd(&stream_); }

void Deflater::add(std::string_view data) {
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream_.avail_in = static_cast<uInt>(data.size());
    run(Z_NO_FLUSH);
}

std::string Deflater::finish() {
    stream_.next_in = nullptr;
    stream_.avail_in = 0;
    run(Z_FINISH);
    out_.resize(used_);
    return std::move(out_);
}

// Deflates until the input is used up (and, when finishing, the stream is complete). The output
// grows in steps, so a well-compressed stream never touches more memory than it needs.
void Deflater::run(int flush) {
    for (;;) {
        if (used_ == out_.size()) out_.resize(out_.size() + output_step);
        stream_.next_out = reinterpret_cast<Bytef*>(out_.data() + used_);
        stream_.avail_out = static_cast<uInt>(out_.size() - used_);
        const int status = deflate(&stream_, flush);
        used_ = out_.size() - stream_.avail_out;
        if (status == Z_STREAM_END) return;
        if (status != Z_OK && status != Z_BUF_ERROR) throw std::bad_alloc();
        if (flush == Z_NO_FLUSH && stream_.avail_in == 0 && stream_.avail_out != 0) return;
    }
}

std::string deflate_stream(std::string_view data) {
    Deflater deflater;
    deflater.add(data);
    return deflater.finish();
}

}  // namespace vexamor::pdf
