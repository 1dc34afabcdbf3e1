#pragma once

#include <QStyledItemDelegate>

// The item grid's cell editor: the usual editor, larger and with a clear blue frame.
class ReceiptTableDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
};
