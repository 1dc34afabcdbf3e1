#pragma once

#include <QString>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// Small builders shared by the boxes of the main window's form.
QLineEdit *line_edit(const QString &placeholder, QWidget *parent);
QPushButton *secondary_button(const QString &caption, QWidget *parent);
// The labelled-field grid of the business, customer and totals boxes.
QGridLayout *form_grid();
// A plain label in column 0 and the field in column 1.
void add_row(QGridLayout *grid, int row, const QString &label, QWidget *field, QWidget *parent);
