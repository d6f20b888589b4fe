/*
 * Looks up display texts by id in two tables built into the program, one per language, and fills
 * named {placeholders} in them. Both lookups scan the table in order and take the first row whose
 * id matches, so a duplicated id keeps its first text. An id with no row comes back as the id
 * itself.
 */
#include "vexamor/presentation/catalogue.hpp"

#include <algorithm>
#include <array>
#include <span>

namespace vexamor::presentation {

namespace {

struct Entry {
    std::string_view id;
    std::string_view text;
};

// The rows are generated from po/<lang>.po at build time.
constexpr Entry croatian_entries[] = {
#include "catalogue_hr.inc"
};
constexpr Entry english_entries[] = {
#include "catalogue_en.inc"
};

// Language::english picks the English rows; every other value falls back to the Croatian ones.
std::span<const Entry> entries_of(Language language) {
    return language == Language::english ? std::span<const Entry>(english_entries)
                                         : std::span<const Entry>(croatian_entries);
}

}  // namespace

std::string_view text(std::string_view id, Language language) {
    const auto entries = entries_of(language);
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const Entry& entry) { return entry.id == id; });
    // The view points into the table's static storage or, for an unknown id, into the caller's
    // `id`, so it must not outlive that argument.
    return found == entries.end() ? id : found->text;
}

std::string text(std::string_view id, const Placeholders& values, Language language) {
    const std::string_view pattern = text(id, language);
    std::string out;
    out.reserve(pattern.size() + 16);
    std::size_t at = 0;
    while (at < pattern.size()) {
        const std::size_t open = pattern.find('{', at);
        if (open == std::string_view::npos) break;
        const std::size_t close = pattern.find('}', open);
        // A '{' with no later '}' ends the scan, and the rest from that brace on is appended as it
        // stands below.
        if (close == std::string_view::npos) break;
        out.append(pattern.substr(at, open - at));
        const std::string_view name = pattern.substr(open + 1, close - open - 1);
        const auto value = std::find_if(values.begin(), values.end(),
                                        [&](const auto& pair) { return pair.first == name; });
        // An unmatched name is copied back with its braces, so "{value} {unit}" with only
        // value="1,2" gives "1,2 {unit}".
        if (value == values.end()) {
            out.append(pattern.substr(open, close - open + 1));
        } else {
            out.append(value->second);
        }
        at = close + 1;
    }
    out.append(pattern.substr(std::min(at, pattern.size())));
    return out;
}

std::vector<std::string_view> catalogue_ids(Language language) {
    std::vector<std::string_view> ids;
    for (const Entry& entry : entries_of(language)) ids.push_back(entry.id);
    return ids;
}

}  // namespace vexamor::presentation
