#pragma once

#include <QString>

// Name casing, for the customer name: surrounding whitespace trimmed, inner runs of whitespace
// made one blank, every letter that does not follow a letter upper case and every letter that
// follows one lower case ("mary o'neil" gives "Mary O'Neil", "2nd" gives "2Nd"). Letters of every
// script count; combining accents belong to the letter before them.
QString normalize_name_case(const QString &text);

// Item casing, for item descriptions, word by word after the same whitespace tidying:
// a word of at most five characters whose letters are all upper case (caseless scripts aside)
// stays as it is ("HP", "5KG", "PVC-2"); a word holding a digit is put in upper case ("50KG");
// any other word gets its first character upper case and the rest lower case ("T-shirt").
// Lengths count characters, not bytes or UTF-16 units.
QString normalize_item_case(const QString &text);
