/*
 * Embeds the analysis JSON in a finished report PDF as a named attachment and reads it back, both
 * through qpdf. attach_analysis loads the PDF from memory and adds the attachment. It also records
 * the content's SHA-256, from sha256_hex, in the trailer's Info dictionary under kPrintedHashKey,
 * and writes the file again. read_embedded_analysis returns the attachment bytes and that stored
 * hash. Through ReadFailure, it also reports whether a refused file is not a report or is damaged.
 */
#include "vexamor/pdf_generator/embedded_analysis.hpp"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFCryptoProvider.hh>
#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <new>
#include <stdexcept>

namespace vexamor::pdf {

namespace {

// Collects a stream's decoded bytes and stops at `limit`, so a small compressed stream cannot
// inflate into all of memory.
class BoundedCollector final : public Pipeline {
public:
    BoundedCollector(std::string& into, std::size_t limit)
        : Pipeline("bounded collector", nullptr), into_(into), limit_(limit) {}
    // The check subtracts instead of adding so it cannot overflow: into_ never grows past limit_,
    // so limit_ minus its size is the room left. The thrown length_error ends the read, and
    // read_embedded_analysis turns it into a damaged-file refusal.
    void write(unsigned char const* data, size_t length) override {
        if (length > limit_ - into_.size()) throw std::length_error("attachment over the limit");
        into_.append(reinterpret_cast<const char*>(data), length);
    }
    void finish() override {}

private:
    std::string& into_;
    std::size_t limit_;
};

// Fills the ReadFailure when the caller passed one, and returns the same detail as the failure
// message.
Result<EmbeddedAnalysis> refuse(ReadFailure* why, ReadProblem problem, std::string detail) {
    if (why) *why = ReadFailure{problem, detail};
    return fail(std::move(detail));
}

}  // namespace

// Each digest byte becomes two lowercase hex digits, high nibble first; the 32 bytes of SHA-256
// give 64 characters.
std::string sha256_hex(std::string_view bytes) {
    auto sha = QPDFCryptoProvider::getImpl();
    sha->SHA2_init(256);
    sha->SHA2_update(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    sha->SHA2_finalize();
    const std::string digest = sha->SHA2_digest();
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(digest.size() * 2);
    for (const char c : digest) {
        const auto byte = static_cast<unsigned char>(c);
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0f];
    }
    return hex;
}

Result<std::string> attach_analysis(std::string_view pdf, std::string_view content) {
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        document.processMemoryFile("report", pdf.data(), pdf.size());
        auto stream = QPDFEFStreamObjectHelper::createEFStream(document, std::string(content));
        stream.setSubtype("application/json");
        auto spec = QPDFFileSpecObjectHelper::createFileSpec(document, std::string(kAttachmentName),
                                                             stream);
        spec.setDescription("Vexamor analysis: request, seed, version and result");
        // Replacing by name means a PDF that already holds an attachment of this name ends up with
        // only the new one.
        QPDFEmbeddedFileDocumentHelper(document).replaceEmbeddedFile(std::string(kAttachmentName),
                                                                     spec);
        // The hash the footer prints, where a program finds it without reading the page.
        auto trailer = document.getTrailer();
        // An existing Info dictionary is kept and extended; only a missing or non-dictionary entry
        // is replaced with a new indirect dictionary.
        if (!trailer.getKey("/Info").isDictionary())
            trailer.replaceKey("/Info", document.makeIndirectObject(QPDFObjectHandle::newDictionary()));
        trailer.getKey("/Info").replaceKey("/" + std::string(kPrintedHashKey),
                                           QPDFObjectHandle::newUnicodeString(sha256_hex(content)));
        QPDFWriter writer(document);
        writer.setOutputMemory();
        // cairo's streams are already compressed: copied as they are, not inflated and redone.
        writer.setDecodeLevel(qpdf_dl_none);
        // The same content gives the same file: no random document identifier.
        writer.setDeterministicID(true);
        writer.write();
        const auto buffer = writer.getBufferSharedPointer();
        return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        return fail(std::string("the analysis could not be attached: ") + error.what());
    }
}

Result<EmbeddedAnalysis> read_embedded_analysis(std::string_view pdf, ReadFailure* why) {
    // Checking the header before qpdf parses the bytes classes an arbitrary file as not a report
    // rather than as damaged.
    if (pdf.substr(0, 5) != "%PDF-")
        return refuse(why, ReadProblem::not_a_report, "no PDF header");
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        // A file that needs repairing is not a report as written: refuse it instead of guessing.
        document.setAttemptRecovery(false);
        document.processMemoryFile("report", pdf.data(), pdf.size());
        QPDFEmbeddedFileDocumentHelper attachments(document);
        const auto spec = attachments.getEmbeddedFile(std::string(kAttachmentName));
        if (!spec) return refuse(why, ReadProblem::not_a_report, "no attachment");
        auto stream = spec->getEmbeddedFileStream();
        if (!stream.isStream()) return refuse(why, ReadProblem::damaged, "attachment is no stream");

        EmbeddedAnalysis found;
        BoundedCollector collector(found.attachment, kAttachmentLimit);
        // A false result means the stream's filters could not be undone; the collector's limit
        // counts decoded bytes, not stored ones.
        if (!stream.pipeStreamData(&collector, nullptr, 0, qpdf_dl_generalized, true))
            return refuse(why, ReadProblem::damaged, "attachment cannot be decoded");

        auto info = document.getTrailer().getKey("/Info");
        const std::string key = "/" + std::string(kPrintedHashKey);
        // A file without the printed hash is refused as not a report, even though its attachment
        // decoded.
        if (!info.isDictionary() || !info.getKey(key).isString())
            return refuse(why, ReadProblem::not_a_report, "no printed hash");
        found.printed_hash = info.getKey(key).getUTF8Value();
        return found;
    } catch (const std::bad_alloc&) {
        return refuse(why, ReadProblem::damaged, "out of memory");
    } catch (const std::exception& error) {
        return refuse(why, ReadProblem::damaged, error.what());
    }
}

}  // namespace vexamor::pdf
