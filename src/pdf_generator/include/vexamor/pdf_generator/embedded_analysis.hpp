#pragma once
// The analysis a report carries: a PDF attached file (ISO 32000 §7.11.4) named
// vexamor-analysis.json, and the SHA-256 the page prints, kept also in the document information
// so a program can read it back without reading the page's text.

#include <string>
#include <string_view>

#include "vexamor/result.hpp"

namespace vexamor::pdf {

inline constexpr std::string_view kAttachmentName = "vexamor-analysis.json";
// The document-information key that holds the printed hash.
inline constexpr std::string_view kPrintedHashKey = "VexamorAnalysisSHA256";
// Larger attachments are refused when reading: no report of ours comes near.
inline constexpr std::size_t kAttachmentLimit = 16u << 20;

// Lowercase hexadecimal SHA-256 of `bytes`.
std::string sha256_hex(std::string_view bytes);

// `pdf` with `content` attached under kAttachmentName (as application/json) and its SHA-256
// under kPrintedHashKey in the document information.
Result<std::string> attach_analysis(std::string_view pdf, std::string_view content);

struct EmbeddedAnalysis {
    std::string attachment;    // the attached file's bytes
    std::string printed_hash;  // the hash the report says it printed
};

enum class ReadProblem { not_a_report, damaged };

struct ReadFailure {
    ReadProblem problem;
    std::string detail;  // for the developer, never shown as the message
};

// Reads the attachment and the printed hash of a report. Any input, however malformed, gives a
// value or a ReadFailure; nothing is thrown.
Result<EmbeddedAnalysis> read_embedded_analysis(std::string_view pdf, ReadFailure* why = nullptr);

}  // namespace vexamor::pdf
