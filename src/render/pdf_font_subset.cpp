/*
 * Cuts a font to a set of glyphs with HarfBuzz and reports how the old glyph numbers map to the
 * new ones. The bytes pass through a chain of HarfBuzz objects: blob, face, input, plan, cut face
 * and its blob, each held by an owning pointer that releases it on every return. The name and
 * measurements are read from the uncut face, so they describe the whole font.
 */
#include "render/pdf_font_subset.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <memory>

namespace {

template <typename T, void (*destroy)(T *)> struct HbDeleter {
    void operator()(T *object) const { destroy(object); }
};
using Blob = std::unique_ptr<hb_blob_t, HbDeleter<hb_blob_t, hb_blob_destroy>>;
using Face = std::unique_ptr<hb_face_t, HbDeleter<hb_face_t, hb_face_destroy>>;
using Input
    = std::unique_ptr<hb_subset_input_t, HbDeleter<hb_subset_input_t, hb_subset_input_destroy>>;
using Plan = std::unique_ptr<hb_subset_plan_t, HbDeleter<hb_subset_plan_t, hb_subset_plan_destroy>>;

std::string postscript_name(hb_face_t *face)
{
    // Holds at most 127 bytes and the terminator; a longer name is cut short. It starts zeroed, so
    // a font without this name gives an empty string.
    char name[128] = {};
    unsigned length = sizeof name;
    hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &length, name);
    std::string clean;
    // A PDF name of printable ASCII; the standard asks PostScript names to be so already.
    for (const char *c = name; *c; ++c) {
        if (*c > ' ' && *c < 127 && *c != '/' && *c != '(' && *c != ')' && *c != '[' && *c != ']'
            && *c != '<' && *c != '>' && *c != '{' && *c != '}' && *c != '%' && *c != '#')
            clean += *c;
    }
    return clean;
}

// The font's box from its head table (big-endian, at offset 36: xMin, yMin, xMax, yMax).
void read_head(hb_face_t *face, FontSubset &subset)
{
    subset.units_per_em = static_cast<int>(hb_face_get_upem(face));
    const Blob head(hb_face_reference_table(face, HB_TAG('h', 'e', 'a', 'd')));
    unsigned length = 0;
    const auto *data
        = reinterpret_cast<const unsigned char *>(hb_blob_get_data(head.get(), &length));
    // The four 16-bit values fill bytes 36 to 43. A missing or shorter table leaves the box at its
    // zeros.
    if (length < 44)
        return;
    // The cast restores the sign: bytes FF 38 make 65336, which becomes -200.
    for (int k = 0; k < 4; ++k)
        subset.bbox[k] = static_cast<std::int16_t>((data[36 + 2 * k] << 8) | data[37 + 2 * k]);
}

} // namespace

std::optional<FontSubset> subset_font(
    const QByteArray &face_bytes, const std::set<unsigned> &glyphs)
{
    if (face_bytes.isEmpty())
        return std::nullopt;
    // The blob points into face_bytes without a copy, so the array has to stay unchanged while the
    // face is in use.
    const Blob blob(hb_blob_create(face_bytes.constData(), static_cast<unsigned>(face_bytes.size()),
        HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    const Face face(hb_face_create(blob.get(), 0));
    // HarfBuzz returns a face even for bytes that are no font; having no glyphs gives those away.
    if (hb_face_get_glyph_count(face.get()) == 0)
        return std::nullopt;

    const Input input(hb_subset_input_create_or_fail());
    if (!input)
        return std::nullopt;
    hb_set_t *glyph_set = hb_subset_input_glyph_set(input.get());
    for (const unsigned glyph : glyphs)
        hb_set_add(glyph_set, glyph);
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_NO_HINTING);
    // The tags join HarfBuzz's default drop list. Leaving out GSUB also keeps glyphs reachable
    // only by substitution from being pulled in.
    hb_set_t *dropped = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const hb_tag_t tag : { HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'),
             HB_TAG('G', 'D', 'E', 'F'), HB_TAG('k', 'e', 'r', 'n'), HB_TAG('D', 'S', 'I', 'G'),
             HB_TAG('g', 'a', 's', 'p'), HB_TAG('h', 'd', 'm', 'x'), HB_TAG('V', 'D', 'M', 'X'),
             HB_TAG('L', 'T', 'S', 'H'), HB_TAG('J', 'S', 'T', 'F'), HB_TAG('M', 'A', 'T', 'H') })
        hb_set_add(dropped, tag);

    const Plan plan(hb_subset_plan_create_or_fail(face.get(), input.get()));
    if (!plan)
        return std::nullopt;
    const Face cut(hb_subset_plan_execute_or_fail(plan.get()));
    if (!cut)
        return std::nullopt;
    const Blob cut_blob(hb_face_reference_blob(cut.get()));
    unsigned length = 0;
    const char *data = hb_blob_get_data(cut_blob.get(), &length);
    if (!data || length == 0)
        return std::nullopt;

    FontSubset subset;
    subset.bytes = QByteArray(data, static_cast<qsizetype>(length));
    // Borrowed from the plan, so it is not destroyed here and is valid only while the plan lives.
    const hb_map_t *mapping = hb_subset_plan_old_to_new_glyph_mapping(plan.get());
    for (const unsigned glyph : glyphs) {
        const hb_codepoint_t mapped = hb_map_get(mapping, glyph);
        // A glyph the plan did not keep gets no entry, so callers have to look a number up before
        // using it.
        if (mapped != HB_MAP_VALUE_INVALID)
            subset.new_glyph.emplace(glyph, mapped);
    }
    subset.postscript_name = postscript_name(face.get());
    read_head(face.get(), subset);
    return subset;
}
