#include <unistd.h>

#include <atomic>
#include <string>

#include "vexamor/file_writing.hpp"
#include "vexamor/pdf_generator/document.hpp"

namespace vexamor::pdf {

namespace {

// A name no other writer in this or another process picks: the target's name, pid and a counter.
std::filesystem::path temporary_sibling(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    auto name = "." + path.filename().string() + "." + std::to_string(::getpid()) + "." +
                std::to_string(counter.fetch_add(1)) + ".tmp";
    return path.parent_path() / name;
}

}  // namespace

Result<void> write_file_replacing(const std::filesystem::path& path, std::string_view bytes) {
    // The report is a new file under a new name each time; the rename keeps a failed write from
    // leaving a truncated one, and flushing is left to the system as for any saved document.
    return files::replace_file(path, bytes, temporary_sibling(path), files::Durability::left_to_system);
}

}  // namespace vexamor::pdf
