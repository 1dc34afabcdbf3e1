#pragma once

// Files carried inside a PDF: written into a document being built, read back from PDF bytes.

#define POINTERHOLDER_TRANSITION 4

#include <qpdf/QPDF.hh>

#include "render/pdf_writer.h"

// Adds the file to the catalog's EmbeddedFiles name tree and its associated files (/AF), with
// its MIME type, size and /AFRelationship /Data: the document's own data.
void attach_file(QPDF &pdf, const PdfAttachment &attachment);
