/*
 * Compresses a whole buffer in one zlib call, with worst-case room taken up front.
 */
#include "render/pdf_flate.h"

#include <zlib.h>

#include <new>

std::string PdfFlate::compress(std::string_view bytes)
{
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(length, '\0');
    const int status = compress2(reinterpret_cast<Bytef *>(out.data()), &length,
        reinterpret_cast<const Bytef *>(bytes.data()), static_cast<uLong>(bytes.size()),
        Z_DEFAULT_COMPRESSION);
    if (status != Z_OK)
        throw std::bad_alloc(); // the bound always fits, so only memory can run out
    // compress2 has replaced length, the room on entry, with the bytes written.
    out.resize(length);
    return out;
}
