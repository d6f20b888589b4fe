/*
 * Serialises PDF objects as text. Token builders create names, integers, reals, references, arrays
 * and literal strings. Dictionary collects key/value tokens in insertion order. PdfDocument
 * appends numbered objects and streams to one byte string, recording where each object begins.
 * finish sorts those offsets, writes the cross-reference table and the trailer naming the root
 * object, and then hands over the bytes. Objects may be added in any order but must be numbered
 * 1..N with no gaps.
 */
#include "vexamor/pdf_generator/pdf_objects.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdio>

#include "vexamor/pdf_generator/number_format.hpp"

namespace vexamor::pdf {

namespace {

// Printable ASCII other than space and the delimiters is kept as is. This includes '#', so a
// literal '#' is itself escaped.
bool is_regular_name_char(unsigned char c) {
    constexpr std::string_view delimiters = "()<>[]{}/%#";
    return c > 0x20 && c < 0x7F && delimiters.find(static_cast<char>(c)) == std::string_view::npos;
}

void append_hex_byte(std::string& out, char prefix, unsigned char byte) {
    std::array<char, 4> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%02X", byte);
    out += prefix;
    out += buffer.data();
}

}  // namespace

// Every other byte becomes #XX, for example "A B" gives /A#20B and "a/b" gives /a#2Fb.
Token name(std::string_view text) {
    Token token{"/"};
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (is_regular_name_char(c)) token.text += ch;
        else append_hex_byte(token.text, '#', c);
    }
    return token;
}

Token integer(long long value) { return Token{std::to_string(value)}; }

Token real(float value) { return Token{pdf_number(value)}; }

// Generation 0 is always used, matching the xref entries that finish writes.
Token reference(int object_number) { return Token{std::to_string(object_number) + " 0 R"}; }

Token array(const std::vector<Token>& items) {
    Token token{"["};
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) token.text += ' ';
        token.text += items[i].text;
    }
    token.text += ']';
    return token;
}

// Backslash and both parentheses are escaped, so unbalanced parentheses cannot end the string
// early. Control characters use their short escapes, and any other byte outside printable ASCII is
// written in octal, for example byte 0xE8 as \350.
Token literal_string(std::string_view bytes) {
    Token token{"("};
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\\': token.text += "\\\\"; continue;
        case '(': token.text += "\\("; continue;
        case ')': token.text += "\\)"; continue;
        case '\n': token.text += "\\n"; continue;
        case '\r': token.text += "\\r"; continue;
        case '\t': token.text += "\\t"; continue;
        case '\b': token.text += "\\b"; continue;
        case '\f': token.text += "\\f"; continue;
        default: break;
        }
        if (c >= 0x20 && c < 0x7F) {
            token.text += ch;
            continue;
        }
        // Three octal digits always, so a following digit cannot join the escape.
        std::array<char, 5> octal{};
        std::snprintf(octal.data(), octal.size(), "\\%03o", c);
        token.text += octal.data();
    }
    token.text += ')';
    return token;
}

Dictionary& Dictionary::add(std::string_view key, Token value) {
    // Keys go through name(), so "Length" becomes /Length. A repeated key is appended again, not
    // replaced.
    entries_.emplace_back(name(key).text, std::move(value));
    return *this;
}

Token Dictionary::token() const {
    Token token{"<<"};
    for (const auto& [key, value] : entries_) token.text += " " + key + " " + value.text;
    token.text += " >>";
    return token;
}

PdfDocument::PdfDocument(std::size_t expected_size) {
    // The extra 4096 bytes leave room for the xref table and trailer, so they can be appended
    // without growing the string again.
    bytes_.reserve(expected_size + 4096);
    // The comment of high bytes tells transfer tools that the file is binary.
    bytes_ += "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
}

void PdfDocument::begin_object(int number) {
    // The offset is taken before the "N 0 obj" header, because that is where an xref entry must
    // point.
    offsets_.emplace_back(number, bytes_.size());
    bytes_ += std::to_string(number) + " 0 obj\n";
}

void PdfDocument::add_object(int number, const Dictionary& dictionary) {
    begin_object(number);
    bytes_ += dictionary.token().text;
    bytes_ += "\nendobj\n";
}

void PdfDocument::add_stream(int number, Dictionary dictionary, std::string_view data) {
    begin_object(number);
    // Length counts only the data; the newlines around it belong to the stream and endstream
    // keywords.
    dictionary.add("Length", integer(static_cast<long long>(data.size())));
    bytes_ += dictionary.token().text;
    bytes_ += "\nstream\n";
    bytes_ += data;
    bytes_ += "\nendstream\nendobj\n";
}

std::string PdfDocument::finish(int root) && {
    // Sorting by object number lets entry i+1 follow the free entry 0 in order.
    std::sort(offsets_.begin(), offsets_.end());
    const std::size_t xref_offset = bytes_.size();
    // The count includes object 0, so three objects give Size 4.
    const std::size_t size = offsets_.size() + 1;
    bytes_ += "xref\n0 " + std::to_string(size) + "\n";
    // The head of the free list has generation 65535. Every entry is exactly 20 bytes, including
    // the trailing " \n".
    bytes_ += "0000000000 65535 f \n";
    for (std::size_t i = 0; i < offsets_.size(); ++i) {
        assert(offsets_[i].first == static_cast<int>(i + 1) && "objects are numbered 1..N without gaps");
        std::array<char, 24> entry{};
        // %010zu pads the offset with zeros to ten digits, for example offset 15 becomes
        // 0000000015.
        std::snprintf(entry.data(), entry.size(), "%010zu 00000 n \n", offsets_[i].second);
        bytes_ += entry.data();
    }
    bytes_ += "trailer\n" +
              Dictionary{}.add("Size", integer(static_cast<long long>(size))).add("Root", reference(root)).token().text;
    // startxref holds the byte offset of the "xref" keyword, recorded before the table was
    // written.
    bytes_ += "\nstartxref\n" + std::to_string(xref_offset) + "\n%%EOF\n";
    return std::move(bytes_);
}

}  // namespace vexamor::pdf
