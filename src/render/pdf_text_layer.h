#pragma once

// The PDF's invisible text layer: every line the page drew, laid over the picture as text that
// can be selected, searched and copied, but is never painted (text render mode 3).
//
//   PdfTextLayer build_text_layer(pdf, texts, placement)
//       Each line is set in an embedded subset of the face it was drawn in (a Type 0 font with
//       a CIDFontType2 descendant, CIDToGIDMap Identity over the subset's glyph numbers), one
//       font per face and pixel size so that the widths (W) are the drawn, hinted advances and
//       every glyph starts at its drawn pen position. The fonts' Ascent and Descent are the
//       size's own, so a reader's box of a word spans the drawn line from its ascender line to
//       its descender. A ToUnicode map gives back the drawn characters. Characters the face
//       has no glyph for are left out (their advance is kept), and a face that cannot be cut
//       leaves its lines out: the layer never carries a broken font.

#define POINTERHOLDER_TRANSITION 4

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <string>
#include <vector>

#include "render/pdf_flate.h"
#include "render/text.h"

// Where the page picture lies on the PDF page.
struct PdfPlacement {
    double left = 0; // points
    double bottom = 0; // points
    double scale = 1; // points per page pixel
    int image_height = 0; // page pixels
};

struct PdfTextLayer {
    std::string content; // content stream operators; empty when there is no text
    QPDFObjectHandle fonts; // the /Font resource dictionary
};

PdfTextLayer build_text_layer(
    QPDF &pdf, const std::vector<DrawnText> &texts, const PdfPlacement &placement, PdfFlate &flate);
