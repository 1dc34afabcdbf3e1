#pragma once

// A document's own data: the form as it was generated, as the JSON file that travels inside
// the document's PDF, so that the document can be opened again into the form. The schema is
// docs/document-schema.md; this is its one reader and writer.
//
// Writing keeps every field as the form held it (texts untrimmed, every grid row, the totals
// as shown) and the logo's path only, never the picture. Reading is strict: any member of the
// wrong kind, a missing member, another schema name or a version other than 1 is refused
// with the reason, since a half-read document would go out with fields the user never saw.
// Members the reader does not know are passed over.

#include <QByteArray>

#include "model/receipt_form.h"
#include "model/result.h"
#include "storage/json_file.h"

// The name of the attached file inside a document's PDF.
inline const QString kDocumentDataFileName = QStringLiteral("ledgerine-document.json");

// The schema's name and the one version this program reads and writes.
inline constexpr char kDocumentSchemaName[] = "ledgerine-document";
inline constexpr int kDocumentSchemaVersion = 1;

// Far above a real document (a filled form takes a few kilobytes); larger data is refused
// before it is parsed.
inline constexpr qsizetype kMaxDocumentJsonBytes = 1024 * 1024;
// The form's grid has eight rows; a document holds no more.
inline constexpr size_t kMaxDocumentItems = 8;

Json document_json(const ReceiptForm &form);

// The data file's bytes, in the application's JSON file form (json_file.h).
QByteArray document_json_bytes(const ReceiptForm &form);

// The form that the data describes, or why it cannot be used.
Result<ReceiptForm> document_from_json(const Json &value);

// The same from the file's bytes: UTF-8 JSON of at most kMaxDocumentJsonBytes.
Result<ReceiptForm> document_from_json_bytes(const QByteArray &bytes);
