/*
 * Turns a filled form into a JSON object and back. Writing builds the object section by section
 * from the form's texts. Reading checks the size, parses the bytes, checks the schema name and
 * version, and then walks the members through `MemberReader` objects. These readers share one
 * optional failure: the first problem fills it, later reads give empty values, and the form is
 * handed out only if it is still empty at the end. Writer and reader use the same literal keys, so
 * a key changed on one side must change on the other.
 */
#include "storage/document_json.h"

#include <QLocale>

#include <optional>

namespace {

// Shared by writer and reader; another format here would make dates in documents already written
// unreadable.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// The numbers of a row stay texts, just as the grid holds them, and the reader accepts nothing
// else: a `qty` of 2 without quotes is refused. Note that the field `desc` goes under the key
// `description`.
Json item_json(const ItemRow &row)
{
    Json item = Json::object();
    item["qty"] = utf8(row.qty);
    item["description"] = utf8(row.desc);
    item["rate"] = utf8(row.rate);
    item["amount"] = utf8(row.amount);
    return item;
}

// Reads the members of one object of the data, remembering the first thing that was wrong;
// after that every read gives an empty value, so a caller reads on and checks once at the end.
class MemberReader {
public:
    // Keeps references to the object and to the failure, so both must outlive the reader; `where`
    // is the path put before member names in messages and is empty for the top object.
    MemberReader(const Json &object, QString where, std::optional<Failure> &failure)
        : object_(object)
        , where_(std::move(where))
        , failure_(failure)
    {
    }

    // An empty result can mean an empty text, a missing member, a wrong kind or an earlier
    // failure; only the shared failure tells these apart.
    QString text(const char *key)
    {
        const Json *value = member(key);
        if (!value)
            return {};
        if (!value->is_string())
            return wrong_kind(key, *value, "a text"), QString();
        return QString::fromStdString(value->get_ref<const std::string &>());
    }

    bool flag(const char *key)
    {
        const Json *value = member(key);
        if (!value)
            return false;
        if (!value->is_boolean())
            return wrong_kind(key, *value, "true or false"), false;
        return value->get<bool>();
    }

    // Goes through `text`, so a missing or non-text member is already reported there and comes
    // back as empty. A well-formed but impossible date such as "2024-02-30" gives an invalid QDate
    // and is reported here.
    QDate date(const char *key)
    {
        const QString written = text(key);
        if (written.isEmpty())
            return {}; // no date was set
        QDate date = QDate::fromString(written, kDateFormat);
        if (!date.isValid()) {
            // Both values go into one `arg` call, so a "%1" or "%2" inside the text from the data
            // is not itself replaced.
            fail(QStringLiteral("\"%1\" is not a date written yyyy-MM-dd: \"%2\".")
                     .arg(name(key), written));
        }
        return date;
    }

    // The member when it is an object, for reading its own members.
    const Json *object(const char *key)
    {
        const Json *value = member(key);
        if (value && !value->is_object())
            return wrong_kind(key, *value, "an object"), nullptr;
        return value;
    }

    // Null when the member is missing, is not a list, or an earlier read failed. Otherwise the
    // pointer leads into the source data, so it is good only as long as that data lives.
    const Json *array(const char *key)
    {
        const Json *value = member(key);
        if (value && !value->is_array())
            return wrong_kind(key, *value, "a list"), nullptr;
        return value;
    }

    // The full path of a member for messages: `qty` read with the path "items[2]" becomes
    // "items[2].qty", while a member of the top object keeps its bare key.
    QString name(const char *key) const
    {
        const QString own = QString::fromUtf8(key);
        return where_.isEmpty() ? own : where_ + QLatin1Char('.') + own;
    }

    void fail(QString reason)
    {
        // Only the first reason is kept, so the message names the earliest problem in reading
        // order.
        if (!failure_)
            failure_ = Failure { std::move(reason) };
    }

private:
    const Json *member(const char *key)
    {
        // This check makes all reads after a failure come back empty without looking at the data.
        if (failure_)
            return nullptr;
        const auto found = object_.find(key);
        if (found == object_.end()) {
            fail(QStringLiteral("\"%1\" is missing.").arg(name(key)));
            return nullptr;
        }
        return &*found;
    }

    void wrong_kind(const char *key, const Json &value, const char *wanted)
    {
        fail(QStringLiteral("\"%1\" is %2 where %3 belongs.")
                 .arg(name(key), json_kind_text(value), QLatin1String(wanted)));
    }

    const Json &object_;
    QString where_;
    std::optional<Failure> &failure_;
};

// The schema's name and version, checked before anything else: data of another kind or of a
// version this program does not know is refused as such, whatever else it holds.
std::optional<Failure> schema_problem(const Json &value)
{
    const auto schema = value.find("schema");
    if (schema == value.end() || !schema->is_string())
        return Failure { QStringLiteral(
            "The document data names no schema, so it is not a Ledgerine document.") };
    const QString schema_name = QString::fromStdString(schema->get<std::string>());
    if (schema_name != QLatin1String(kDocumentSchemaName)) {
        return Failure {
            QStringLiteral("The document data is of the schema \"%1\", not \"%2\".")
                .arg(schema_name, QLatin1String(kDocumentSchemaName)),
        };
    }
    const auto version = value.find("version");
    // An integer is required: a version written as 1.0 or "1" ends here, just like a missing one.
    if (version == value.end() || !version->is_number_integer())
        return Failure { QStringLiteral("The document data has no version number.") };
    if (*version == kDocumentSchemaVersion)
        return std::nullopt;
    const QString number = QString::fromStdString(version->dump());
    // The parser stores non-negative integers as unsigned, so 2 gets the message about a newer
    // version, while 0 falls through to the general one. A negative number skips this block, as
    // reading it as unsigned would turn it into a huge value.
    if (version->is_number_unsigned()) {
        if (version->get<unsigned long long>() > kDocumentSchemaVersion) {
            return Failure { QStringLiteral("The document data is of version %1, from a newer "
                                            "Ledgerine; this version reads version %2 only.")
                                 .arg(number)
                                 .arg(kDocumentSchemaVersion) };
        }
    }
    return Failure {
        QStringLiteral("The document data is of version %1; Ledgerine reads version %2 only.")
            .arg(number)
            .arg(kDocumentSchemaVersion),
    };
}

// The members are read in this order, which also decides which of several problems is reported.
BusinessDetails read_business(MemberReader &reader)
{
    BusinessDetails business;
    business.business_name = reader.text("business_name");
    business.tagline = reader.text("tagline");
    business.address = reader.text("address");
    business.email = reader.text("email");
    business.phone = reader.text("phone");
    business.tin = reader.text("tin");
    business.cac_number = reader.text("cac_number");
    business.website = reader.text("website");
    business.business_header_line = reader.text("business_header_line");
    return business;
}

// The object member `key` of `top`, read by `read`; an empty value when it is missing or not an
// object (and `failure` says so).
template <typename T, typename Read>
T read_object(MemberReader &top, const char *key, std::optional<Failure> &failure, Read read)
{
    const Json *object = top.object(key);
    if (!object)
        return T {};
    // The nested reader writes to the same failure as `top`, so a problem inside this object also
    // stops the reads that follow on `top`.
    MemberReader reader(*object, top.name(key), failure);
    return read(reader);
}

// Call it only while `failure` is empty: the checks here assign to it directly instead of going
// through `fail`, and would replace an earlier reason.
std::vector<ItemRow> read_items(
    const Json &items, const QString &where, std::optional<Failure> &failure)
{
    std::vector<ItemRow> rows;
    // Checked before any row is read: 8 rows pass, 9 are refused as a whole rather than cut to 8.
    if (items.size() > kMaxDocumentItems) {
        failure = Failure { QStringLiteral("\"%1\" holds %2 rows; a document holds at most %3.")
                                .arg(where)
                                .arg(items.size())
                                .arg(kMaxDocumentItems) };
        return rows;
    }
    // The row index counts from 0 in messages, so the third row is "items[2]". A row that fails
    // halfway is still appended, but the loop then stops and the caller discards the form.
    for (size_t k = 0; k < items.size() && !failure; ++k) {
        const QString row_name = QStringLiteral("%1[%2]").arg(where).arg(k);
        if (!items[k].is_object()) {
            failure = Failure { QStringLiteral("\"%1\" is %2 where an object belongs.")
                                    .arg(row_name, json_kind_text(items[k])) };
            break;
        }
        MemberReader row(items[k], row_name, failure);
        ItemRow item;
        item.qty = row.text("qty");
        item.desc = row.text("description");
        item.rate = row.text("rate");
        item.amount = row.text("amount");
        rows.push_back(std::move(item));
    }
    return rows;
}

} // namespace

// The reader requires every key written here. A key added to both sides without a new version
// number would make documents written earlier fail as incomplete.
Json document_json(const ReceiptForm &form)
{
    Json document = Json::object();
    document["schema"] = kDocumentSchemaName;
    document["version"] = kDocumentSchemaVersion;

    const BusinessDetails &b = form.business;
    // Each section is filled through its reference before the next key is added to `document`.
    // Keep it so, because adding a key to an object that keeps insertion order can move its
    // members and leave older references dangling.
    Json &business = document["business"] = Json::object();
    business["business_name"] = utf8(b.business_name);
    business["tagline"] = utf8(b.tagline);
    business["address"] = utf8(b.address);
    business["email"] = utf8(b.email);
    business["phone"] = utf8(b.phone);
    business["tin"] = utf8(b.tin);
    business["cac_number"] = utf8(b.cac_number);
    business["website"] = utf8(b.website);
    business["business_header_line"] = utf8(b.business_header_line);

    Json &customer = document["customer"] = Json::object();
    customer["name"] = utf8(form.customer.name);
    customer["phone"] = utf8(form.customer.phone);

    Json &header = document["document"] = Json::object();
    header["type"] = utf8(form.header.document_type);
    header["number"] = utf8(form.header.number);
    // An unset date is written as empty text, which `MemberReader::date` reads back as no date
    // without a failure.
    header["date"]
        = utf8(form.header.date.isValid() ? form.header.date.toString(kDateFormat) : QString());

    Json &items = document["items"] = Json::array();
    for (const ItemRow &row : form.items)
        items.push_back(item_json(row));

    Json &totals = document["totals"] = Json::object();
    totals["subtotal"] = utf8(form.totals.subtotal);
    totals["vat_amount"] = utf8(form.totals.vat_amount);
    totals["gross_total"] = utf8(form.totals.gross_total);
    totals["amount_in_words"] = utf8(form.totals.amount_in_words);
    // Stands beside `totals` in the data although the form keeps it among the totals; the reader
    // takes it from the top object too.
    document["vat_percent"] = utf8(form.totals.vat_percent);

    Json &payment = document["payment"] = Json::object();
    payment["show"] = form.payment.show;
    payment["account_name"] = utf8(form.payment.account_name);
    payment["account_number"] = utf8(form.payment.account_number);
    payment["bank_name"] = utf8(form.payment.bank_name);

    document["notes"] = utf8(form.notes);
    document["template"] = utf8(form.template_name);
    document["currency"] = utf8(form.currency_name);
    document["logo_path"] = utf8(form.logo_path);
    return document;
}

QByteArray document_json_bytes(const ReceiptForm &form)
{
    return json_file_bytes(document_json(form));
}

// The order of the checks matters: the kind of the value first, then the schema, and only then the
// members, so foreign data is refused for its schema and not for some missing member.
Result<ReceiptForm> document_from_json(const Json &value)
{
    if (!value.is_object())
        return Failure {
            QStringLiteral("The document data is %1, not an object.").arg(json_kind_text(value))
        };
    if (std::optional<Failure> problem = schema_problem(value))
        return std::move(*problem);

    std::optional<Failure> failure;
    MemberReader top(value, {}, failure);
    ReceiptForm form;
    form.business = read_object<BusinessDetails>(top, "business", failure, read_business);
    form.customer = read_object<CustomerDetails>(top, "customer", failure, [](MemberReader &r) {
        // Braced initialisers are evaluated from left to right, so the texts are read in the order
        // written. They are also matched to the struct's fields by position, so reordering those
        // fields would silently swap values.
        return CustomerDetails { r.text("name"), r.text("phone") };
    });
    form.header = read_object<DocumentHeader>(top, "document", failure, [](MemberReader &r) {
        return DocumentHeader { r.text("type"), r.text("number"), r.date("date") };
    });
    if (const Json *items = top.array("items"); items && !failure)
        form.items = read_items(*items, top.name("items"), failure);
    form.totals = read_object<TotalsTexts>(top, "totals", failure, [](MemberReader &r) {
        return TotalsTexts { QString(), r.text("subtotal"), r.text("vat_amount"),
            r.text("gross_total"), r.text("amount_in_words") };
    });
    // Must follow the assignment of `form.totals`, which replaces the whole struct and would wipe
    // a value set earlier.
    form.totals.vat_percent = top.text("vat_percent");
    form.payment = read_object<PaymentDetails>(top, "payment", failure, [](MemberReader &r) {
        return PaymentDetails { r.flag("show"), r.text("account_name"), r.text("account_number"),
            r.text("bank_name") };
    });
    form.notes = top.text("notes");
    form.template_name = top.text("template");
    form.currency_name = top.text("currency");
    form.logo_path = top.text("logo_path");

    // The single check for all the reads above; a partly filled form is dropped here.
    if (failure)
        return std::move(*failure);
    return form;
}

Result<ReceiptForm> document_from_json_bytes(const QByteArray &bytes)
{
    // Data of exactly 1,048,576 bytes is still read; one byte more is refused. The English locale
    // groups the digits alike on every system.
    if (bytes.size() > kMaxDocumentJsonBytes) {
        const QLocale english(QLocale::English);
        return Failure { QStringLiteral("The document data takes %1 bytes; at most %2 are read.")
                             .arg(english.toString(bytes.size()),
                                 english.toString(kMaxDocumentJsonBytes)) };
    }
    JsonReadResult parsed = parse_json_bytes(bytes);
    if (!parsed.ok())
        return Failure { QStringLiteral("The document data is not readable JSON: ")
            + parsed.error };
    return document_from_json(parsed.value);
}
