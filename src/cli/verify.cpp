/*
 * Checks a PDF report by reading the analysis embedded in it and redoing that analysis.
 * verify_report reads the file whole, compares the attachment's SHA-256 with the printed hash and
 * checks the recorded version against the running one. It then reruns the recorded command with
 * the recorded seed through a SeededAppHandle and compares the new result with the recorded one,
 * value by value. A status of 0 confirms the report, 1 reports a difference, and 2 marks a report
 * that cannot be judged.
 */
#include "verify.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <optional>

#include "vexamor/bridge/seeded_handle.hpp"
#include "vexamor/identity.hpp"
#include "vexamor/pdf_generator/embedded_analysis.hpp"
#include "vexamor/presentation/catalogue.hpp"

namespace vexamor::cli {

namespace {

namespace pr = vexamor::presentation;
using Json = nlohmann::ordered_json;

// No report of ours comes near; a larger file is refused before it is read.
constexpr off_t kLargestReport = 64 << 20;
// The records nest a few levels; anything deeper was not written by us.
constexpr int kDeepestRecord = 64;

Verdict unreadable(const std::filesystem::path& report, std::string_view id, pr::Language language) {
    return Verdict{2, pr::text(id, {{"path", report.string()}}, language)};
}

Verdict differs(std::string what, pr::Language language) {
    return Verdict{1, pr::text("verify.differs", {{"what", std::move(what)}}, language)};
}

std::optional<std::string> read_whole(const std::filesystem::path& path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO; fstat then refuses anything but a regular
    // file before any byte is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::string bytes;
    // The size limit is checked before the buffer is allocated, so it never grows past
    // kLargestReport.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kLargestReport;
    if (ok) bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        // Any error, or an end of file before st_size bytes, makes the whole read fail.
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return bytes;
}

// Where `recomputed` first differs from `recorded` ("result.levels[1].lower"), or nullopt.
// Numbers must agree exactly: the same version, request and seed give the same doubles.
std::optional<std::string> first_difference(const Json& recorded, const Json& recomputed,
                                            const std::string& at, int depth) {
    // Past the depth limit, the path reached so far is reported as the difference, which bounds
    // the recursion on deeply nested input.
    if (depth > kDeepestRecord) return at;
    // Numbers are compared as doubles whatever their stored kind, so 2 and 2.0 agree; two NaNs
    // also count as equal.
    if (recorded.is_number() && recomputed.is_number()) {
        const double a = recorded.get<double>();
        const double b = recomputed.get<double>();
        if (a == b || (std::isnan(a) && std::isnan(b))) return std::nullopt;
        return at + ": " + recorded.dump() + " ≠ " + recomputed.dump();
    }
    // Differing types name only the path, without values, for example a string where null was
    // recorded.
    if (recorded.type() != recomputed.type()) return at;
    if (recorded.is_object()) {
        // With equal sizes, finding every recorded key in recomputed proves the key sets match, so
        // an extra recomputed key is caught here.
        if (recorded.size() != recomputed.size()) return at;
        for (auto it = recorded.begin(); it != recorded.end(); ++it) {
            const auto other = recomputed.find(it.key());
            if (other == recomputed.end()) return at + "." + it.key();
            if (auto found = first_difference(*it, *other, at + "." + it.key(), depth + 1)) return found;
        }
        return std::nullopt;
    }
    if (recorded.is_array()) {
        if (recorded.size() != recomputed.size()) return at;
        for (std::size_t i = 0; i < recorded.size(); ++i) {
            const std::string here = at + "[" + std::to_string(i) + "]";
            if (auto found = first_difference(recorded[i], recomputed[i], here, depth + 1)) return found;
        }
        return std::nullopt;
    }
    if (recorded != recomputed) return at + ": " + recorded.dump() + " ≠ " + recomputed.dump();
    return std::nullopt;
}

std::optional<std::optional<std::uint64_t>> seed_of(const Json& analysis) {
    const auto seed = analysis.find("seed");
    // The outer optional is empty for a malformed seed; an empty inner one means the analysis was
    // recorded without a seed.
    if (seed == analysis.end() || seed->is_null()) return std::optional<std::uint64_t>();
    if (!seed->is_number_unsigned()) return std::nullopt;
    return std::optional<std::uint64_t>(seed->get<std::uint64_t>());
}

}  // namespace

Verdict verify_report(const std::filesystem::path& report, bridge::AppHandle& app) {
    const pr::Language language = app.language();
    const auto bytes = read_whole(report);
    if (!bytes) return unreadable(report, "verify.cannot_read", language);
    pdf::ReadFailure why{};
    const auto embedded = pdf::read_embedded_analysis(*bytes, &why);
    if (!embedded) {
        return unreadable(report, why.problem == pdf::ReadProblem::not_a_report ? "verify.not_a_report"
                                                                               : "verify.damaged",
                          language);
    }
    const std::string hash = pdf::sha256_hex(embedded->attachment);
    if (hash != embedded->printed_hash)
        return differs(pr::text("verify.checksum", {{"attached", hash}, {"printed", embedded->printed_hash}}, language), language);

    // Parsing without exceptions yields a discarded value on bad JSON, which fails is_object and
    // is reported as damaged.
    const Json analysis = Json::parse(embedded->attachment, nullptr, false);
    if (!analysis.is_object() || !analysis.contains("command") || !analysis.at("command").is_string() ||
        !analysis.contains("version") || !analysis.at("version").is_string())
        return unreadable(report, "verify.damaged", language);
    const std::string version = analysis.at("version").get<std::string>();
    if (version != identity::kVersion)
        return differs(pr::text("verify.version", {{"recorded", version}, {"running", std::string(identity::kVersion)}}, language), language);

    const std::string command = analysis.at("command").get<std::string>();
    const Json args = analysis.value("args", Json());
    // A recorded report generation, or an entry without args, has nothing to rerun, so the
    // checksum alone is confirmed.
    if (command == "generate_pdf" || args.is_null())
        return Verdict{0, pr::text("verify.checksum_only", {{"hash", hash}}, language)};
    const auto seed = seed_of(analysis);
    if (bridge::command_kind(command) != bridge::CommandKind::analysis || !seed)
        return unreadable(report, "verify.damaged", language);

    bridge::SeededAppHandle seeded(app, *seed);
    const bridge::TextAnswer answer = bridge::dispatch_parsed_text_now(command, args, seeded);
    if (!answer) return differs(pr::text("verify.not_recomputed", {{"message", answer.message()}}, language), language);
    // A recomputed answer that is not valid JSON parses to a discarded value, whose type matches
    // no recorded result, so the difference is reported at "result".
    const Json recomputed = Json::parse(*answer, nullptr, false);
    if (auto difference = first_difference(analysis.value("result", Json()), recomputed, "result", 0))
        return differs(pr::text("verify.value", {{"where", *difference}}, language), language);
    return Verdict{0, pr::text("verify.confirmed", {{"hash", hash}}, language)};
}

}  // namespace vexamor::cli
