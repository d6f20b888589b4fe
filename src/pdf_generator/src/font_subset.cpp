/*
 * Cuts a TrueType font to the given characters with HarfBuzz, and names the subset with a
 * six-letter tag derived from a hash. HarfBuzz objects are held in unique_ptrs whose deleters call
 * the matching destroy functions, so every early return releases them.
 */
#include "font_subset.hpp"

#include <hb-subset.h>
#include <hb.h>

#include <memory>

namespace vexamor::pdf {

namespace {

struct BlobRelease {
    void operator()(hb_blob_t* blob) const { hb_blob_destroy(blob); }
};
struct FaceRelease {
    void operator()(hb_face_t* face) const { hb_face_destroy(face); }
};
struct InputRelease {
    void operator()(hb_subset_input_t* input) const { hb_subset_input_destroy(input); }
};
using Blob = std::unique_ptr<hb_blob_t, BlobRelease>;
using Face = std::unique_ptr<hb_face_t, FaceRelease>;
using SubsetInput = std::unique_ptr<hb_subset_input_t, InputRelease>;

// Tables a PDF viewer never reads from an embedded TrueType program: glyphs are chosen through
// the encoding and the cmap and placed by /Widths, not shaped.
constexpr const char* unused_tables[] = {"GSUB", "GPOS", "GDEF", "kern", "JSTF", "BASE", "MATH", "DSIG"};

}  // namespace

std::optional<std::string> subset_font(std::span<const std::uint8_t> font, std::span<const char32_t> characters) {
    // The blob borrows the caller's bytes read-only, without copying them and without a release
    // callback, so font must stay alive until the subset is copied out below.
    const Blob blob(hb_blob_create(reinterpret_cast<const char*>(font.data()), static_cast<unsigned>(font.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    const Face face(hb_face_create(blob.get(), 0));
    const SubsetInput input(hb_subset_input_create_or_fail());
    if (!input) return std::nullopt;

    hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
    for (const char32_t c : characters) hb_set_add(unicodes, c);
    hb_set_t* dropped = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
    // Each four-character tag is packed into HarfBuzz's tag form before it is added to the set of
    // tables to drop.
    for (const char* tag : unused_tables) hb_set_add(dropped, hb_tag_from_string(tag, 4));
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS);

    const Face subset(hb_subset_or_fail(face.get(), input.get()));
    if (!subset) return std::nullopt;
    const Blob bytes(hb_face_reference_blob(subset.get()));
    unsigned length = 0;
    const char* data = hb_blob_get_data(bytes.get(), &length);
    // The data belongs to the subset face's blob, so it is copied into a string before the smart
    // pointers release it.
    if (data == nullptr || length == 0) return std::nullopt;
    return std::string(data, length);
}

std::string subset_tag(std::string_view font_name, std::span<const char32_t> characters) {
    // FNV-1a over the font's name and the characters.
    std::uint64_t hash = 0xcbf29ce484222325u;
    const auto mix = [&hash](std::uint64_t value) {
        hash ^= value;
        hash *= 0x100000001b3u;
    };
    // Name bytes and characters are mixed in one value at a time, so order matters: the same
    // characters in a different order give a different tag.
    for (const char c : font_name) mix(static_cast<unsigned char>(c));
    for (const char32_t c : characters) mix(c);
    std::string tag(6, 'A');
    // The tag's six letters are base-26 digits of the hash, lowest first, so only the hash modulo
    // 26 to the sixth decides the tag.
    for (char& letter : tag) {
        letter = static_cast<char>('A' + hash % 26);
        hash /= 26;
    }
    return tag;
}

}  // namespace vexamor::pdf
