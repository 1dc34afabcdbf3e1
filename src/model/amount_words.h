#pragma once

#include <QString>

#include "model/currency.h"

// The amount in words as the form and the page show it, in the given currency:
// "One Thousand Two Hundred Thirty-Four Naira, Fifty Kobo Only". The amount is rounded to two
// places as in the money text; the hundredth part is named only when that rounding leaves a
// non-zero fraction, and an amount above -1 carries no "Minus". The unit names stand unchanged
// whatever the number ("Two Dollar Only").
//
// An amount that is not finite has no words: the result is the empty text, so the words field
// stays empty while the totals show "inf" or "nan", and nothing misleading reaches the page.
QString amount_to_words(double amount, const CurrencyInfo &currency);

// The cleaning applied to the converter's words: every "," removed, every " and" removed, then
// every letter that starts a word or follows a hyphen upper case and every other letter lower case.
QString clean_number_words(QString words);
