#pragma once

#include <QString>

#include <string_view>

// English cardinal words of a whole number, short scale, lower case: "zero"; tens and units
// joined by a hyphen ("thirty-four"); groups of thousands separated by ", " and "and" before a
// last part below one hundred ("one thousand, two hundred and thirty-four"); "minus " before a
// negative number. The number is given as decimal text ("-1234"): an optional "-" and ASCII
// digits, leading zeros allowed, of any length, so every whole part a double can hold is covered.
//
// The scale words are named up to "vigintillion" (10^63). Past that the number of vigintillions is
// itself put in words: 10^66 is "one thousand vigintillion", 10^126 "one vigintillion
// vigintillion". Text that is not such a number gives the empty text.
QString number_to_words(std::string_view decimal);
