#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "app/clock.h"
#include "app/desktop_opener.h"
#include "app/prompter.h"
#include "model/currency.h"
#include "model/item_row.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTextEdit;
class QFrame;
class AnimatedSplashScreen;
struct CounterError;
struct GenerationOutcome;
struct CustomersChanged;

// The platform seams the window talks through; any left empty gets the real implementation.
struct PlatformSeams {
    std::shared_ptr<Prompter> prompter;
    std::shared_ptr<DesktopOpener> opener;
    std::shared_ptr<Clock> clock;
};

// The main window: owns the whole form and every handler. Handlers read the form, call the
// use cases of the workflow layer and tell the user what happened. Each box's file builds the
// box and holds its handlers (business_box.cpp, customer_box.cpp, logo_box.cpp, items_box.cpp,
// actions_box.cpp, live_card.cpp); the form is read and shown through form_binding.h.
class ReceiptApp : public QWidget {
    Q_OBJECT

public:
    explicit ReceiptApp(PlatformSeams seams = {}, QWidget *parent = nullptr);
    ~ReceiptApp() override;

    // --- construction and looks (receipt_app.cpp, receipt_app_theme.cpp)
    void init_ui();
    void style_table();
    QString get_light_theme() const;
    QString get_dark_theme() const;
    void apply_theme();
    void update_theme_dependent_widgets();
    void toggle_theme();

    // --- live preview and logo (live_card.cpp, logo_box.cpp)
    void update_live_preview();
    void upload_logo();
    void show_logo_preview(const QString &file_path);

    // --- currencies and money text (items_box.cpp)
    QString get_selected_currency_name() const;
    const CurrencyInfo &get_currency_info() const;
    QString get_currency_symbol() const;
    QString get_currency_minor_symbol() const;
    QString amount_to_words(double amount) const;

    // --- item grid and totals (items_box.cpp); reset and numbering (document_actions.cpp)
    void on_table_item_changed(QTableWidgetItem *item);
    QTableWidgetItem *create_table_item(const QString &text) const;
    void update_totals();
    std::vector<ItemRow> collect_items() const;
    void clear_form();
    // Empty optional when the counter file could not be used; the user has been told why.
    std::optional<QString> get_next_invoice_number();

    // --- generation and preview (document_actions.cpp)
    void generate_receipt();
    void preview_receipt();

    // --- folders and settings (folder_settings.cpp)
    QString get_default_user_data_dir() const;
    QString get_default_user_output_dir() const;
    void load_app_settings();
    void save_app_settings();
    void choose_output_folder();
    void choose_data_folder();
    // Claims the data folder for this window: one data folder, one window. When another running
    // window holds it, tells the user ("Ledgerine is already open...") and returns false, and no
    // working window should open.
    bool hold_data_folder();
    QString get_receipt_save_folder();
    QString get_archive_folder();

    // --- business profile (business_box.cpp), customers (customer_box.cpp), history
    // (document_actions.cpp)
    void save_business_profile();
    void load_business_profile();
    void load_customers_into_dropdown();
    void filter_customers();
    void save_customer();
    void load_selected_customer();
    void delete_selected_customer();
    void view_receipt_history();

    // --- archive, opening output, WhatsApp (output_actions.cpp)
    void open_output_folder();
    void open_latest_receipt_folder();
    void open_last_pdf();
    void open_last_png();
    void archive_old_receipts();
    void send_whatsapp_message();
    void open_whatsapp();

    // --- state
    QString logo_path; // empty means none
    QString data_folder;
    QString settings_file;
    QString output_folder;
    QString profile_file;
    QString history_file;
    QString customers_file;
    bool updating_table = false;
    QString last_generated_image_path;
    QString last_generated_pdf_path;
    QString current_theme = QStringLiteral("light");
    // Folders that could not be created at start-up, told to the user once the window shows.
    QStringList startup_folder_problems;

    // --- header
    QLabel *header_icon = nullptr;
    QLabel *title = nullptr;
    QLabel *subtitle = nullptr;
    QLabel *brand_note = nullptr;
    QLabel *status_label = nullptr;
    QPushButton *theme_toggle_btn = nullptr;
    QLabel *edition_badge = nullptr;

    // --- business box
    QLineEdit *business_name_input = nullptr;
    QLineEdit *tagline_input = nullptr;
    QLineEdit *address_input = nullptr;
    QLineEdit *email_input = nullptr;
    QLineEdit *phone_input = nullptr;
    QLineEdit *tin_input = nullptr;
    QLineEdit *cac_input = nullptr;
    QLineEdit *website_input = nullptr;
    QLineEdit *business_header_line_input = nullptr;
    QComboBox *currency_selector_input = nullptr;
    QComboBox *template_selector_input = nullptr;
    QPushButton *save_profile_btn = nullptr;
    QPushButton *load_profile_btn = nullptr;

    // --- customer box
    QLineEdit *customer_search_input = nullptr;
    QComboBox *customer_selector_input = nullptr;
    QLineEdit *customer_name_input = nullptr;
    QLineEdit *customer_phone_input = nullptr;
    QPushButton *save_customer_btn = nullptr;
    QPushButton *delete_customer_btn = nullptr;
    QComboBox *document_type_input = nullptr;
    QLineEdit *invoice_number_input = nullptr;
    QDateEdit *date_input = nullptr;
    QTextEdit *amount_words_input = nullptr;
    QLineEdit *account_name_input = nullptr;
    QLineEdit *account_number_input = nullptr;
    QLineEdit *bank_name_input = nullptr;
    QTextEdit *receipt_notes_input = nullptr;
    QCheckBox *show_payment_details_checkbox = nullptr;

    // --- logo box
    QPushButton *upload_logo_btn = nullptr;
    QFrame *logo_preview_frame = nullptr;
    QLabel *logo_preview = nullptr;
    QLabel *logo_hint_title = nullptr;
    QLabel *logo_hint_text = nullptr;

    // --- items and totals
    QTableWidget *items_table = nullptr;
    QLineEdit *vat_percent_input = nullptr;
    QLineEdit *subtotal_input = nullptr;
    QLineEdit *vat_amount_input = nullptr;
    QLineEdit *gross_total_input = nullptr;

    // --- actions box
    QPushButton *generate_btn = nullptr;
    QPushButton *preview_btn = nullptr;
    QPushButton *history_btn = nullptr;
    QPushButton *open_document_btn = nullptr;
    QPushButton *clear_btn = nullptr;
    QPushButton *open_folder_btn = nullptr;
    QPushButton *open_latest_folder_btn = nullptr;
    QPushButton *open_last_pdf_btn = nullptr;
    QPushButton *open_last_png_btn = nullptr;
    QLabel *output_folder_label = nullptr;
    QLabel *data_folder_label = nullptr;
    QPushButton *support_btn = nullptr;
    QPushButton *whatsapp_btn = nullptr;
    QLabel *brand_label = nullptr;

    // --- live mini preview
    QGroupBox *preview_box_ref = nullptr;
    QLabel *preview_logo = nullptr;
    QLabel *preview_business_name = nullptr;
    QLabel *preview_tagline = nullptr;
    QLabel *preview_doc_type = nullptr;
    QLabel *preview_customer = nullptr;
    QLabel *preview_doc_number = nullptr;
    QLabel *preview_template = nullptr;
    QLabel *preview_notes = nullptr;

    // --- utility bar
    QFrame *utility_bar = nullptr;
    QPushButton *choose_output_folder_btn = nullptr;
    QPushButton *choose_data_folder_btn = nullptr;
    QPushButton *archive_old_receipts_btn = nullptr;

private:
    // The start-up folder problems are told through the window's own prompter.
    friend void show_main_window(AnimatedSplashScreen &splash, ReceiptApp &window);

    Prompter &prompter() const { return *seams_.prompter; }
    DesktopOpener &opener() const { return *seams_.opener; }
    const Clock &clock() const { return *seams_.clock; }

    struct LastFileTexts;
    void open_last_file(const QString &path, const LastFileTexts &texts);
    // Takes the chosen data folder's lock unless this window holds it already; false, after
    // telling the user, when another window holds it.
    bool claim_data_folder(const QString &chosen);
    void derive_data_files();
    QWidget *build_header();
    QWidget *build_business_box();
    QWidget *build_customer_box();
    QWidget *build_logo_box();
    QWidget *build_items_box();
    QWidget *build_totals_box();
    QWidget *build_actions_box();
    QWidget *build_preview_box();
    QWidget *build_utility_bar();
    void connect_watched_fields();
    void tell_generation(const GenerationOutcome &outcome);
    // "Open Document…": a generated PDF's data back into the form as a new draft.
    void open_document();
    // "Export CSV…" of the history dialog, asked and told over that dialog.
    void export_receipt_history(QWidget *dialog);
    void tell_counter_problem(const CounterError &error);
    // False when the customers file could not be written.
    // Otherwise tells the user, under `title`, what was `not_done` and why.
    bool tell_customers_changed(
        const CustomersChanged &changed, const QString &title, const QString &not_done);

    PlatformSeams seams_;

    // The card's decoded, scaled logo, kept between refreshes (app/preview_logo_cache.h).
    struct PreviewLogoCache;
    std::unique_ptr<PreviewLogoCache> preview_logo_cache_;
    std::shared_ptr<class PageLogoCache> page_logo_cache_; // the page's logo between generations
    std::shared_ptr<class DataFolderLock> data_folder_lock_; // held from start-up on
};
