/*
 * Reads a PDF content stream back to find which one-byte codes each font resource shows.
 * `ContentReader` splits the stream into string operands, names, words (operators and numbers) and
 * other delimiter items, skipping whitespace and comments. `shown_codes_by_font` gathers string
 * operands and the last name until a non-numeric word arrives. Tf then selects the font from that
 * name, q and Q save and restore the selection, and the four text-showing operators mark every
 * byte of the gathered strings under the selected font. Each non-numeric word clears what was
 * gathered.
 */
#include "shown_codes.hpp"

#include <cctype>
#include <optional>
#include <vector>

namespace vexamor::pdf {

namespace {

// The PDF whitespace characters, NUL included.
bool is_white(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

bool is_delimiter(char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
           c == '/' || c == '%';
}

// Returns -1 for anything that is not a hex digit; hex_string skips such characters.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the content stream's operands and operators one at a time, keeping only what the font
// bookkeeping needs: strings (unescaped), names, and operator words.
class ContentReader {
public:
    explicit ContentReader(std::string_view text) : text_(text) {}

    enum class Kind { string, name, word, other, end };
    struct Item {
        Kind kind = Kind::end;
        std::string text;
    };

    Item next() {
        for (;;) {
            while (pos_ < text_.size() && is_white(text_[pos_])) ++pos_;
            // At the end of the text, the default Item with Kind::end is returned.
            if (pos_ >= text_.size()) return {};
            const char c = text_[pos_];
            if (c == '%') {
                while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
                continue;
            }
            if (c == '(') return {Kind::string, literal_string()};
            // A lone '<' opens a hex string, while "<<" and a '<' that is the stream's final
            // character fall through to the delimiter case.
            if (c == '<' && pos_ + 1 < text_.size() && text_[pos_ + 1] != '<') return {Kind::string, hex_string()};
            if (c == '/') {
                ++pos_;
                return {Kind::name, word()};
            }
            if (is_delimiter(c)) {
                // Array and dictionary brackets: TJ's strings arrive one by one all the same.
                pos_ += (c == '<' || c == '>') && pos_ + 1 < text_.size() && text_[pos_ + 1] == c ? 2 : 1;
                return {Kind::other, {}};
            }
            // Anything else is a word: an operator such as Tf, or a number.
            return {Kind::word, word()};
        }
    }

private:
    // Reads up to whitespace or a delimiter, so the name "/F1" yields "F1".
    std::string word() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !is_white(text_[pos_]) && !is_delimiter(text_[pos_])) ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }

    // Unescaped parentheses nest, and the ')' that closes depth 0 ends the string without being
    // kept, so "(a(b)c)" yields "a(b)c". Escaped parentheses never change the depth.
    std::string literal_string() {
        std::string bytes;
        int depth = 0;
        ++pos_;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '(') ++depth;
            if (c == ')' && depth-- == 0) break;
            if (c != '\\') {
                bytes += c;
                continue;
            }
            // A backslash at the very end of the text ends the string.
            if (pos_ >= text_.size()) break;
            const char e = text_[pos_++];
            switch (e) {
            case 'n': bytes += '\n'; break;
            case 'r': bytes += '\r'; break;
            case 't': bytes += '\t'; break;
            case 'b': bytes += '\b'; break;
            case 'f': bytes += '\f'; break;
            // A backslash before a line end adds nothing; "\r\n" is consumed as one line end.
            case '\r':
                if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
                break;
            case '\n': break;
            default:
                // Up to three octal digits form one byte, keeping only its low eight bits: "\101"
                // gives 65.
                if (e >= '0' && e <= '7') {
                    int value = e - '0';
                    for (int digits = 1; digits < 3 && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '7';
                         ++digits)
                        value = value * 8 + (text_[pos_++] - '0');
                    bytes += static_cast<char>(value & 0xFF);
                } else {
                    bytes += e;  // \\, \(, \) and any other escaped character stand for themselves
                }
            }
        }
        return bytes;
    }

    // Non-hex characters such as spaces are skipped, and each two digits make a byte.
    std::string hex_string() {
        std::string bytes;
        int high = -1;
        ++pos_;
        while (pos_ < text_.size() && text_[pos_] != '>') {
            const int digit = hex_value(text_[pos_++]);
            if (digit < 0) continue;
            if (high < 0) {
                high = digit;
                continue;
            }
            bytes += static_cast<char>(high << 4 | digit);
            high = -1;
        }
        // An odd final digit is padded with a zero: "<41 4>" gives 0x41 then 0x40.
        if (high >= 0) bytes += static_cast<char>(high << 4);
        ++pos_;
        return bytes;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::map<std::string, CodeSet, std::less<>> shown_codes_by_font(std::string_view content) {
    std::map<std::string, CodeSet, std::less<>> shown;
    // No font is selected until the first Tf, so strings shown before it are dropped.
    std::optional<std::string> font;
    std::vector<std::optional<std::string>> saved_fonts;
    std::optional<std::string> last_name;
    std::vector<std::string> strings;  // operands since the last operator

    ContentReader reader(content);
    for (auto item = reader.next(); item.kind != ContentReader::Kind::end; item = reader.next()) {
        if (item.kind == ContentReader::Kind::string) {
            strings.push_back(std::move(item.text));
            continue;
        }
        if (item.kind == ContentReader::Kind::name) {
            last_name = std::move(item.text);
            continue;
        }
        if (item.kind != ContentReader::Kind::word) continue;
        const std::string& op = item.text;
        // Numeric operands are skipped without clearing the gathered operands, so "/F1 12 Tf"
        // still sees F1 as the last name.
        const bool is_number = !op.empty() && (std::isdigit(static_cast<unsigned char>(op[0])) || op[0] == '-' ||
                                               op[0] == '+' || op[0] == '.');
        if (is_number) continue;
        // When no name came since the last operator, the selection becomes no font.
        if (op == "Tf") font = last_name;
        else if (op == "q") saved_fonts.push_back(font);
        else if (op == "Q" && !saved_fonts.empty()) {
            font = saved_fonts.back();
            saved_fonts.pop_back();
        } else if ((op == "Tj" || op == "TJ" || op == "'" || op == "\"") && font) {
            CodeSet& codes = shown[*font];
            for (const std::string& s : strings)
                for (const char c : s) codes.set(static_cast<unsigned char>(c));
        }
        // Every operator consumes its operands, so strings and names never carry over to a later
        // operator.
        strings.clear();
        last_name.reset();
    }
    return shown;
}

}  // namespace vexamor::pdf
