#pragma once

// Flate (zlib format) compression for the PDF streams that the writer leaves as given: the
// embedded fonts, their ToUnicode maps and the text layer's operators. One compressor serves
// every stream of a document, so its tables are set up once rather than per stream.

#include <string>
#include <string_view>

struct libdeflate_compressor;

class PdfFlate {
public:
    PdfFlate();
    ~PdfFlate();
    PdfFlate(const PdfFlate &) = delete;
    PdfFlate &operator=(const PdfFlate &) = delete;

    std::string compress(std::string_view bytes);

private:
    libdeflate_compressor *m_compressor;
};
