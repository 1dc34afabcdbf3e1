#include "render/pdf_flate.h"

#include <libdeflate.h>

#include <new>

PdfFlate::PdfFlate()
    : m_compressor(libdeflate_alloc_compressor(6))
{
    if (!m_compressor)
        throw std::bad_alloc();
}

PdfFlate::~PdfFlate()
{
    libdeflate_free_compressor(m_compressor);
}

std::string PdfFlate::compress(std::string_view bytes)
{
    std::string out(libdeflate_zlib_compress_bound(m_compressor, bytes.size()), '\0');
    const std::size_t length = libdeflate_zlib_compress(
        m_compressor, bytes.data(), bytes.size(), out.data(), out.size());
    out.resize(length); // never 0: the bound always fits
    return out;
}
