#pragma once

// The lower part of the receipt page, from the item grid down to the bottom logo.
//
//   void draw_page_body(Canvas &page, const ReceiptPageData &data, const PageLogos &logos,
//                       int table_y)
//       Grid header row and eight ruled rows from table_y (light quantity, amount and minor
//       columns painted over the ruling), the logo watermark over the grid, the item texts,
//       the notes box, the totals block (three rows with VAT, two without), the payment
//       details box (when asked for and at least one payment text is filled), the amount in words,
//       the signature line and the bottom logo with the business name under it. Each block takes
//       its top from the bottom of the one before. `logos` holds the fitted watermark and bottom
//       logo (null images where left out).
//
//   QString rate_text(const QString &rate)
//       The rate as the grid shows it: the whole part of its number, cut toward zero and
//       grouped with "," (1,500.75 gives 1,500); the cell's own text when the number is zero
//       or unreadable (or not finite).
//   QString vat_percent_text(double percent)
//       The shortest decimal text that reads back as the same number, always with a point or
//       an exponent: 7.5 gives "7.5", 10 gives "10.0", 1e16 gives "1e+16", 0.00001 "1e-05".

#include <QString>

class Canvas;
struct PageLogos;
struct ReceiptPageData;

void draw_page_body(Canvas &page, const ReceiptPageData &data, const PageLogos &logos, int table_y);

QString rate_text(const QString &rate);
QString vat_percent_text(double percent);
