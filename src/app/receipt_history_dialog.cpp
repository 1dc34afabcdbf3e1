/*
 * Builds a modal dialog with the history text filling it and the export button in a row below.
 */
#include "app/receipt_history_dialog.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/form_widgets.h"
#include "app/resource_path.h"

ReceiptHistoryDialog::ReceiptHistoryDialog(const QString &history_text, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Ledgerine"));
    setWindowIcon(QIcon(resource_path(QStringLiteral("icon.png"))));
    setMinimumSize(900, 650);
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    history_box = new QPlainTextEdit(this);
    history_box->setReadOnly(true);
    // Set as plain text, so any markup in the history shows as typed.
    history_box->setPlainText(history_text);
    layout->addWidget(history_box);

    auto *button_row = new QHBoxLayout;
    export_csv_btn = secondary_button(QStringLiteral("Export CSV\u2026"), this);
    // Placed before the button, the stretch takes the spare width and pushes the button to the
    // row's end.
    button_row->addStretch(1);
    button_row->addWidget(export_csv_btn);
    layout->addLayout(button_row);
}
