#pragma once

// The one place where the window's fields and the form value meet. Every handler that needs
// what the user typed reads it here, and every handler that fills the form writes it here.

#include <vector>

#include "model/receipt_form.h"

class ReceiptApp;
class QTableWidget;
struct ProfileRead;

// Every field of the form as it stands, texts untrimmed, grid cells trimmed.
ReceiptForm read_form(const ReceiptApp &app);

// Only what the live card shows (business name and tagline, customer name, document type and
// number, notes, template and currency); every other field stays empty. The card follows every
// keystroke, so it reads no more than it needs.
ReceiptForm read_card_fields(const ReceiptApp &app);

// Every row of the item grid, empty ones too, each cell trimmed.
std::vector<ItemRow> read_grid_rows(const QTableWidget *table);

// Puts a whole form back into the window, as a reopened document shows it: the totals and the
// words as they were written, not recomputed.
void show_form(ReceiptApp &app, const ReceiptForm &form);

// Puts a loaded profile into the form in file order, the logo last. Each change sets off its
// own wiring (totals, live preview); a value of the wrong type stopped the reading, and the
// filling stops at the same field.
void show_profile(ReceiptApp &app, const ProfileRead &loaded);

// Empties the form for the next document. The order matters: the currency change recomputes
// the totals over the rows still in the grid, and the VAT change recomputes them over the
// emptied grid, leaving "Zero Naira Only" in the words field when the VAT text was not
// already "0". The date becomes `today`. The TIN, CAC number and website are kept, as is the
// customer search text.
void clear_form_fields(ReceiptApp &app, const QDate &today);
