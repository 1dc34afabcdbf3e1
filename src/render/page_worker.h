#pragma once

// The thread kept for the whole run for the page's work that goes on beside the calling
// thread: the largest of a new logo's three fits (receipt_page.cpp), and the PDF's parts that
// need no picture while the PNG is encoded (workflow/generation.cpp). Kept rather than made for
// each page, it costs the first page nothing to start, and the memory its work leaves behind
// serves the next page's (logo_ops.cpp keeps plane memory per thread).
//
// Everything handed to it uses the fonts or the logo planes one thread at a time: the caller
// draws nothing until the work it handed over is done.

#include "model/kept_thread.h"

KeptThread &page_worker();
