#pragma once

#include <QDialog>

class QPlainTextEdit;

// Shows the whole receipt history as read-only text, for one viewing.
class ReceiptHistoryDialog : public QDialog {
    Q_OBJECT

public:
    explicit ReceiptHistoryDialog(const QString &history_text, QWidget *parent = nullptr);

    QPlainTextEdit *history_box = nullptr;
};
