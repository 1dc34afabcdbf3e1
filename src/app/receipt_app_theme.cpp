/*
 * Gives the window the look named by current_theme, first as one sheet for the whole window and
 * then as separate sheets for widgets with a look of their own. Toggling changes the name, saves
 * it, applies it and refreshes the preview, in that order, because saving and applying both read
 * current_theme.
 */
#include "app/receipt_app.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>

#include "app/theme_sheets.h"

QString ReceiptApp::get_light_theme() const
{
    return window_style_sheet(Theme::Light);
}

QString ReceiptApp::get_dark_theme() const
{
    return window_style_sheet(Theme::Dark);
}

void ReceiptApp::apply_theme()
{
    const Theme theme = theme_from_name(current_theme);
    setStyleSheet(theme == Theme::Dark ? get_dark_theme() : get_light_theme());
    // The button may not exist yet when a theme is applied early.
    if (theme_toggle_btn)
        theme_toggle_btn->setText(theme_button_caption(theme));
    update_theme_dependent_widgets();
}

void ReceiptApp::update_theme_dependent_widgets()
{
    if (!preview_logo)
        return; // the window is still being built
    // Applying a theme also sets the status text back, whatever it showed before.
    if (status_label)
        status_label->setText(QStringLiteral("\u25CF Ready"));

    const Theme theme = theme_from_name(current_theme);
    const std::pair<QWidget *, ThemedWidget> widgets[] = {
        { status_label, ThemedWidget::StatusLabel },
        { edition_badge, ThemedWidget::EditionBadge },
        { support_btn, ThemedWidget::SupportButton },
        { whatsapp_btn, ThemedWidget::WhatsappButton },
        { preview_box_ref, ThemedWidget::PreviewBox },
        { preview_logo, ThemedWidget::PreviewLogo },
        { preview_business_name, ThemedWidget::PreviewBusinessName },
        { preview_tagline, ThemedWidget::PreviewTagline },
        { preview_customer, ThemedWidget::PreviewCustomer },
        { preview_doc_number, ThemedWidget::PreviewDocNumber },
        { preview_template, ThemedWidget::PreviewTemplate },
        { preview_notes, ThemedWidget::PreviewNotes },
        { logo_hint_title, ThemedWidget::LogoHintTitle },
        { logo_preview, ThemedWidget::LogoPreview },
        { output_folder_label, ThemedWidget::FolderLabel },
        { data_folder_label, ThemedWidget::FolderLabel },
    };
    // Widgets that do not exist are null in the table and are passed over. Both folder labels
    // share one kind and so one sheet.
    for (const auto &[widget, kind] : widgets) {
        if (widget)
            widget->setStyleSheet(widget_style_sheet(kind, theme));
    }
    // The calendar's own pure red for weekends reads on neither look's background.
    if (QCalendarWidget *calendar = date_input ? date_input->calendarWidget() : nullptr) {
        // A date field without a calendar popup has no calendar widget, which the test above lets
        // pass.
        QTextCharFormat weekend;
        weekend.setForeground(weekend_colour(theme));
        for (const Qt::DayOfWeek day : { Qt::Saturday, Qt::Sunday })
            calendar->setWeekdayTextFormat(day, weekend);
    }
}

void ReceiptApp::toggle_theme()
{
    // Only the exact name "light" leads to dark. Any other name, "dark" included, leads to light,
    // so one toggle is enough to reach a known name.
    current_theme = current_theme == QLatin1String("light") ? QStringLiteral("dark")
                                                            : QStringLiteral("light");
    save_app_settings();
    apply_theme();
    update_live_preview();
}
