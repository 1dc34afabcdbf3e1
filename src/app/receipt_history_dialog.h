#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// Shows the whole receipt history as read-only text, for one viewing, with "Export CSV…" under
// it; the window that opens the dialog connects that button.
class ReceiptHistoryDialog : public QDialog {
    Q_OBJECT

public:
    explicit ReceiptHistoryDialog(const QString &history_text, QWidget *parent = nullptr);

    QPlainTextEdit *history_box = nullptr;
    QPushButton *export_csv_btn = nullptr;
};
