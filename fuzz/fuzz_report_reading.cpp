// verify's reading of a report: any bytes give the attachment and the printed hash, or a refusal
// naming what is wrong; never a crash, a hang or an exception.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vexamor/pdf_generator/embedded_analysis.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    vexamor::pdf::ReadFailure why{};
    const auto read = vexamor::pdf::read_embedded_analysis(bytes, &why);
    if (read.ok() && read->attachment.size() > vexamor::pdf::kAttachmentLimit) __builtin_trap();
    return 0;
}
