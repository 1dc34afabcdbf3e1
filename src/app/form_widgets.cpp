/*
 * Creates the recurring pieces of the form, so that boxes built in different places share the same
 * spacing, styling name and label position.
 */
#include "app/form_widgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QLineEdit *line_edit(const QString &placeholder, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    return edit;
}

QPushButton *secondary_button(const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QStringLiteral("SecondaryButton"));
    return button;
}

QGridLayout *form_grid()
{
    // Created without a parent; the caller hands it to a box with setLayout, which takes
    // ownership.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    return grid;
}

void add_row(QGridLayout *grid, int row, const QString &label, QWidget *field, QWidget *parent)
{
    grid->addWidget(new QLabel(label, parent), row, 0);
    grid->addWidget(field, row, 1);
}
