#pragma once

// Flate (zlib format) compression for the PDF streams that the writer leaves as given: the
// embedded fonts, their ToUnicode maps and the text layer's operators. They are small, so zlib
// (which qpdf needs anyway) serves them at its default level.

#include <string>
#include <string_view>

class PdfFlate {
public:
    std::string compress(std::string_view bytes);
};
