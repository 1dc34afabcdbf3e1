/*
 * Builds an invisible text layer that places selectable text over the page picture. A first pass
 * over the drawn texts collects the glyphs of each face, and each face is then cut and embedded
 * once. A second pass writes the text operators with the subset's glyph numbers and records the
 * advances drawn at each size. The fonts are made last, from those advances. The order matters:
 * codes need the finished subset, and width lists need the finished second pass.
 */
#include "render/pdf_text_layer.h"

#include <QByteArray>

#include <map>
#include <optional>
#include <set>
#include <utility>

#include "render/pdf_font_subset.h"

namespace {

// Fixed notation is used because PDF numbers have no exponent form.
std::string number(double value, int decimals = 4)
{
    QByteArray text = QByteArray::number(value, 'f', decimals);
    // Short numbers keep the content stream small: 12.5000 is written 12.5.
    if (text.contains('.')) {
        // Only zeros after a decimal point may go; without the test above, 100 would shrink to 1.
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
    }
    // A tiny negative such as -0.00001 rounds to -0.0000 and is trimmed to -0.
    if (text == "-0")
        text = "0";
    return text.toStdString();
}

// Fills the digits from the right, so 300 becomes 012C. Only the low 16 bits are kept, so larger
// values have to be split first, as utf16_hex does.
std::string hex4(unsigned value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out(4, '0');
    for (int k = 3; k >= 0; --k, value >>= 4)
        out[static_cast<std::size_t>(k)] = digits[value & 0xf];
    return out;
}

// UTF-16BE in hex, as ToUnicode maps take it.
std::string utf16_hex(char32_t code_point)
{
    if (code_point < 0x10000)
        return hex4(code_point);
    // Characters above FFFF become a surrogate pair: for 1F600, v is F600, its upper bits give
    // D83D and its lower ten DE00.
    const char32_t v = code_point - 0x10000;
    return hex4(0xD800 + (v >> 10)) + hex4(0xDC00 + (v & 0x3ff));
}

// One loaded font file and what the document uses of it.
struct FaceUse {
    explicit FaceUse(Font font)
        : any_size(std::move(font))
    {
    }
    Font any_size; // keeps the face (and its bytes) alive
    std::set<unsigned> glyphs;
    std::map<unsigned, char32_t> first_character; // glyph -> the first character drawn with it
    // Stays empty when no glyph was used or the cut failed; texts in that face are then left out
    // of the layer.
    std::optional<FontSubset> subset;
    QPDFObjectHandle font_file;
    QPDFObjectHandle to_unicode;
    // The tagged font name with its leading slash, shared by the font and descriptor dictionaries.
    std::string base_name;
};

// One face at one pixel size: one Type 0 font of the document.
struct SizeUse {
    explicit SizeUse(Font font_at_size)
        : font(std::move(font_at_size))
    {
    }
    Font font;
    std::string resource; // "/F1", ...
    std::map<unsigned, int> advances; // subset glyph -> drawn advance in pixels
};

// A subset's tag: six capitals from its glyphs, so the same use gives the same name.
std::string subset_tag(const std::set<unsigned> &glyphs)
{
    // The set is sorted, so the hash depends on which glyphs are used and not on the order they
    // were drawn in.
    quint32 hash = 2166136261u;
    for (const unsigned glyph : glyphs)
        hash = (hash ^ glyph) * 16777619u;
    std::string tag(6, 'A');
    for (char &c : tag) {
        // Takes base-26 digits, lowest first: a hash of 27 gives B, B and then four A's.
        c = static_cast<char>('A' + hash % 26);
        hash /= 26;
    }
    return tag;
}

// Lets readers turn glyph codes back into characters. The face must already have its subset, and
// first_character must hold only glyphs found in it, since at() throws for others.
std::string to_unicode_cmap(const FaceUse &face)
{
    std::string map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<unsigned, char32_t>> entries;
    for (const auto &[glyph, character] : face.first_character)
        entries.emplace_back(face.subset->new_glyph.at(glyph), character);
    // A bfchar block may hold at most 100 entries, so 250 are written as blocks of 100, 100 and
    // 50.
    for (std::size_t start = 0; start < entries.size(); start += 100) {
        const std::size_t end = std::min(entries.size(), start + 100);
        map += std::to_string(end - start) + " beginbfchar\n";
        for (std::size_t k = start; k < end; ++k)
            map += "<" + hex4(entries[k].first) + "> <" + utf16_hex(entries[k].second) + ">\n";
        map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return map;
}

QPDFObjectHandle integer_array(std::initializer_list<long long> values)
{
    QPDFObjectHandle array = QPDFObjectHandle::newArray();
    for (const long long value : values)
        array.appendItem(QPDFObjectHandle::newInteger(value));
    return array;
}

// Describes one face at one size. The embedded file and the character map are shared between
// sizes, while widths, ascent and descent are computed from this size's pixel measurements.
// Advances must be complete before the call, because the width list is written out here.
QPDFObjectHandle make_type0_font(QPDF &pdf, const FaceUse &face, const SizeUse &size)
{
    const double px = size.font.size();
    const FontSubset &subset = *face.subset;
    // Converts font units to the thousandths of the text size that PDF uses: with 2048 units per
    // em, 1536 becomes 750.
    const double unit = 1000.0 / subset.units_per_em;

    QPDFObjectHandle descriptor = QPDFObjectHandle::newDictionary();
    descriptor.replaceKey("/Type", QPDFObjectHandle::newName("/FontDescriptor"));
    descriptor.replaceKey("/FontName", QPDFObjectHandle::newName(face.base_name));
    descriptor.replaceKey("/Flags", QPDFObjectHandle::newInteger(4)); // symbolic: own glyph set
    descriptor.replaceKey("/FontBBox",
        integer_array({ std::lround(subset.bbox[0] * unit), std::lround(subset.bbox[1] * unit),
            std::lround(subset.bbox[2] * unit), std::lround(subset.bbox[3] * unit) }));
    descriptor.replaceKey("/ItalicAngle", QPDFObjectHandle::newInteger(0));
    // The size's hinted line, so readers box each word from the drawn ascender line down.
    const double ascent = size.font.ascender() * 1000.0 / px;
    const double descent = -size.font.descender() * 1000.0 / px;
    descriptor.replaceKey("/Ascent", QPDFObjectHandle::newReal(number(ascent, 3)));
    descriptor.replaceKey("/Descent", QPDFObjectHandle::newReal(number(descent, 3)));
    descriptor.replaceKey("/CapHeight", QPDFObjectHandle::newReal(number(ascent, 3)));
    descriptor.replaceKey("/StemV", QPDFObjectHandle::newInteger(80));
    descriptor.replaceKey("/FontFile2", face.font_file);

    // Runs of consecutive glyphs share one list: "c [w1 w2 ...]".
    QPDFObjectHandle widths = QPDFObjectHandle::newArray();
    QPDFObjectHandle run;
    unsigned next = 0;
    // The map is sorted, so one pass finds the runs. At 20 px, advances of 10, 12 and 9 for glyphs
    // 3, 4 and 7 give 3 [500 600] 7 [450].
    for (const auto &[glyph, advance] : size.advances) {
        // The run is not an array until the first glyph, which therefore opens a list even when
        // its number equals the initial next, 0.
        if (!run.isArray() || glyph != next) {
            if (run.isArray())
                widths.appendItem(run);
            widths.appendItem(QPDFObjectHandle::newInteger(glyph));
            run = QPDFObjectHandle::newArray();
        }
        run.appendItem(QPDFObjectHandle::newReal(number(advance * 1000.0 / px, 3)));
        next = glyph + 1;
    }
    if (run.isArray())
        widths.appendItem(run);

    QPDFObjectHandle system_info = QPDFObjectHandle::newDictionary();
    system_info.replaceKey("/Registry", QPDFObjectHandle::newString("Adobe"));
    system_info.replaceKey("/Ordering", QPDFObjectHandle::newString("Identity"));
    system_info.replaceKey("/Supplement", QPDFObjectHandle::newInteger(0));

    QPDFObjectHandle cid_font = QPDFObjectHandle::newDictionary();
    cid_font.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    cid_font.replaceKey("/Subtype", QPDFObjectHandle::newName("/CIDFontType2"));
    cid_font.replaceKey("/BaseFont", QPDFObjectHandle::newName(face.base_name));
    cid_font.replaceKey("/CIDSystemInfo", system_info);
    cid_font.replaceKey("/FontDescriptor", pdf.makeIndirectObject(descriptor));
    // Together with the Identity-H encoding, this makes each two-byte code in the content the
    // subset's glyph number itself.
    cid_font.replaceKey("/CIDToGIDMap", QPDFObjectHandle::newName("/Identity"));
    cid_font.replaceKey("/DW", QPDFObjectHandle::newInteger(0));
    cid_font.replaceKey("/W", widths);

    QPDFObjectHandle descendants = QPDFObjectHandle::newArray();
    descendants.appendItem(pdf.makeIndirectObject(cid_font));
    QPDFObjectHandle type0 = QPDFObjectHandle::newDictionary();
    type0.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    type0.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type0"));
    type0.replaceKey("/BaseFont", QPDFObjectHandle::newName(face.base_name));
    type0.replaceKey("/Encoding", QPDFObjectHandle::newName("/Identity-H"));
    type0.replaceKey("/DescendantFonts", descendants);
    type0.replaceKey("/ToUnicode", face.to_unicode);
    return pdf.makeIndirectObject(type0);
}

} // namespace

PdfTextLayer build_text_layer(
    QPDF &pdf, const std::vector<DrawnText> &texts, const PdfPlacement &placement, PdfFlate &flate)
{
    PdfTextLayer layer;
    layer.fonts = QPDFObjectHandle::newDictionary();

    // Keyed by face and not by size, so a font drawn at several sizes is embedded once with the
    // glyphs of all of them.
    std::map<const void *, FaceUse> faces;
    std::vector<std::u32string> characters(texts.size());
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const DrawnText &text = texts[k];
        // Text without a loaded face keeps its empty entry in characters, and the second pass
        // skips it because no face is found for it.
        if (!text.font.face_id())
            continue;
        // Whole code points are needed: a character outside the 16-bit range would otherwise be
        // looked up as two halves.
        characters[k] = text.text.toStdU32String();
        FaceUse &face = faces.try_emplace(text.font.face_id(), text.font).first->second;
        for (const char32_t c : characters[k]) {
            if (const unsigned glyph = text.font.glyph_index(c)) {
                face.glyphs.insert(glyph);
                // When several characters share a glyph, the first one drawn is kept, and copied
                // text shows that one.
                face.first_character.try_emplace(glyph, c);
            }
        }
    }
    for (auto &[id, face] : faces) {
        if (face.glyphs.empty())
            continue;
        face.subset = subset_font(face.any_size.face_bytes(), face.glyphs);
        if (!face.subset)
            continue;
        // Only glyphs the subset really holds are set, so no code points at a missing glyph.
        std::erase_if(face.first_character,
            [&](const auto &entry) { return !face.subset->new_glyph.contains(entry.first); });
        face.base_name = "/" + subset_tag(face.glyphs) + "+"
            + (face.subset->postscript_name.empty() ? std::string("Font")
                                                    : face.subset->postscript_name);
        QPDFObjectHandle file = pdf.newStream();
        // The data is already compressed, so the filter is named here for readers to undo it.
        file.replaceStreamData(flate.compress(std::string_view(face.subset->bytes.constData(),
                                   std::size_t(face.subset->bytes.size()))),
            QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
        // This is the font's length before compression, not the stream's stored length.
        file.getDict().replaceKey(
            "/Length1", QPDFObjectHandle::newInteger(face.subset->bytes.size()));
        face.font_file = file;
        face.to_unicode = pdf.newStream();
        // Has to follow the erasing above, as the map looks up every remaining glyph in the
        // subset.
        face.to_unicode.replaceStreamData(flate.compress(to_unicode_cmap(face)),
            QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
    }

    std::map<std::pair<const void *, int>, SizeUse> sizes;
    std::string content;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const DrawnText &text = texts[k];
        const auto found = faces.find(text.font.face_id());
        if (found == faces.end() || !found->second.subset)
            continue;
        const FaceUse &face = found->second;
        const auto key = std::make_pair(text.font.face_id(), text.font.size());
        auto [size_it, added] = sizes.try_emplace(key, text.font);
        SizeUse &size = size_it->second;
        // The new entry is already counted, so numbering starts at /F1.
        if (added)
            size.resource = "/F" + std::to_string(sizes.size());

        // Glyphs as hex codes; a left-out character moves the pen by its drawn advance.
        const double px = text.font.size();
        std::string shown;
        std::string run;
        int skipped = 0;
        bool any = false;
        for (const char32_t c : characters[k]) {
            const int advance = text.font.glyph(c).advance;
            const unsigned glyph = text.font.glyph_index(c);
            const auto mapped = face.subset->new_glyph.find(glyph);
            if (glyph == 0 || mapped == face.subset->new_glyph.end()) {
                skipped += advance;
                continue;
            }
            // The gap is written only when a kept glyph follows; one at the end of a text is
            // dropped, because the next text sets its own position.
            if (skipped != 0) {
                if (!run.empty())
                    shown += "<" + run + ">";
                run.clear();
                // TJ subtracts its numbers, in thousandths of the text size, so a negative one
                // moves right: 6 skipped pixels at size 12 are written -500.
                shown += " " + number(-skipped * 1000.0 / px, 3) + " ";
                skipped = 0;
            }
            run += hex4(mapped->second);
            // Recorded under the subset's number, the same number the content uses, so the width
            // list matches the codes.
            size.advances.try_emplace(mapped->second, advance);
            any = true;
        }
        if (!any)
            continue;
        if (!run.empty())
            shown += "<" + run + ">";
        const double x = placement.left + text.x * placement.scale;
        // The picture counts y downward from its top and PDF upward from the bottom. With a height
        // of 1000, y 100, ascender 20, scale 0.5 and bottom 0, the baseline lies at 440.
        const double baseline = placement.bottom
            + (placement.image_height - (text.y + text.font.ascender())) * placement.scale;
        // Tm replaces the text matrix, so each text is placed independently of the one before.
        // Font size and position use the same scale, which keeps the words over their pixels.
        content += size.resource + " " + number(px * placement.scale) + " Tf 1 0 0 1 " + number(x)
            + " " + number(baseline) + " Tm [" + shown + "] TJ\n";
    }
    // Runs after all texts are written, when each size has its full set of advances. The face
    // lookup cannot fail, since sizes are added only for faces that were found.
    for (const auto &[key, size] : sizes) {
        layer.fonts.replaceKey(size.resource, make_type0_font(pdf, faces.at(key.first), size));
    }
    // Mode 3 neither fills nor strokes, and set once it holds for the texts that follow. With
    // nothing to show, the content stays empty instead of holding a bare text block.
    if (!content.empty())
        layer.content = "BT 3 Tr\n" + content + "ET\n";
    return layer;
}
