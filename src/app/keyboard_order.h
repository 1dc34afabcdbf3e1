#pragma once

class QWidget;
class ReceiptApp;

// Tab walks the form as it reads: the header, the left column from top to bottom, the right
// column from top to bottom, then the utility bar.
void set_tab_order(ReceiptApp &app);

// Enter or Return on a focused button presses it, as Space does.
void press_buttons_on_enter(QWidget *root);
