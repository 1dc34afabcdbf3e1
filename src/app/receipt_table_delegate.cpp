#include "app/receipt_table_delegate.h"

#include <QFont>
#include <QWidget>

QWidget *ReceiptTableDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (!editor)
        return nullptr;
    editor->setFont(QFont(QStringLiteral("Segoe UI"), 11));
    editor->setStyleSheet(QStringLiteral(
        "background: #ffffff; color: #172033; border: 2px solid #2563eb; border-radius: 6px; "
        "padding: 4px 8px; font-size: 11pt;"));
    editor->setMinimumHeight(30);
    return editor;
}
