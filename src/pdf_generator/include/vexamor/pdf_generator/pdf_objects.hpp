#pragma once
// A small PDF object writer: values, dictionaries, numbered objects and streams, and the
// cross-reference table and trailer that finish the file.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexamor::pdf {

// One PDF value, already in its file syntax.
struct Token {
    std::string text;
};

Token name(std::string_view name);
Token integer(long long value);
Token real(float value);
Token reference(int object_number);
Token array(const std::vector<Token>& items);
// A literal string with the escapes for backslash, parentheses and non-printing bytes.
Token literal_string(std::string_view bytes);

class Dictionary {
public:
    Dictionary& add(std::string_view key, Token value);
    Token token() const;

private:
    std::vector<std::pair<std::string, Token>> entries_;
};

class PdfDocument {
public:
    explicit PdfDocument(std::size_t expected_size = 0);

    void add_object(int number, const Dictionary& dictionary);
    // A stream object: the dictionary's entries followed by /Length of the data.
    void add_stream(int number, Dictionary dictionary, std::string_view data);
    // Cross-reference table over objects 1..N (every number must have been added) and the
    // trailer naming `root`; returns the whole file.
    std::string finish(int root) &&;

private:
    void begin_object(int number);

    std::string bytes_;
    std::vector<std::pair<int, std::size_t>> offsets_;
};

}  // namespace vexamor::pdf
