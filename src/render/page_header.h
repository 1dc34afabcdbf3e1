#pragma once

// The upper part of the receipt page: top logo, business name, tagline, banner, contact
// lines, document title, customer line, date box and document number.
//
//   int draw_page_header(Canvas &page, const ReceiptPageData &data, const QImage &top_logo)
//       Draws the header as a vertical stack from y 42 (below the logo when there is one),
//       each element pushing the next down by its own measured height, and returns
//       section_y, the top of the customer line; the item grid starts at section_y + 145.
//       `top_logo` is the logo fitted to 210 x 130 (PageLogos::top) or a null image.

#include <QImage>
#include <QStringList>

class Canvas;
struct ReceiptPageData;

inline constexpr int kPageMargin = 70;
inline constexpr int kPageCentreX = 700;

int draw_page_header(Canvas &page, const ReceiptPageData &data, const QImage &top_logo);

// Contact lines under the banner, each only when its source is not empty: the address;
// email and phone joined by three spaces (or the one that is filled); "TIN: ", "CAC: " and
// "Website: " lines.
QStringList contact_lines(const ReceiptPageData &data);
