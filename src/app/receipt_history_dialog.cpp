#include "app/receipt_history_dialog.h"

#include <QIcon>
#include <QPlainTextEdit>
#include <QVBoxLayout>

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
    history_box->setPlainText(history_text);
    layout->addWidget(history_box);
}
