#pragma once

// One page's worth of pixel memory, kept for the whole run and lent to one picture at a time.
//
// A generation's large pictures live one after another: a new logo is decoded, cropped and
// fitted, and let go before the page is drawn. Each taking fresh memory, the process would
// grow by both, and the allocator keeps what was let go without handing it to the next, larger
// picture; lent the same kept memory, they cost one page of memory in all, already in place
// from the first generation on.
//
//   QImage page_memory_image(int width, int height)
//       A Format_RGBA8888 picture of that size (rows of 4 * width bytes). Its pixels lie in the
//       kept memory when nothing else holds it and they fit in a page (kPageWidth x
//       kPageHeight); otherwise in memory of their own. Their values are undefined: the caller
//       writes every pixel. The kept memory is lent again once the last copy of the picture
//       has gone, so a picture made this way is for work that lets it go soon: one held for
//       long leaves every later picture to memory of its own.
//   bool uses_page_memory(const QImage &image)
//       Whether the picture's pixels lie in the kept memory; for tests.

#include <QImage>

QImage page_memory_image(int width, int height);

bool uses_page_memory(const QImage &image);
