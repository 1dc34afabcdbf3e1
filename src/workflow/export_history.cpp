/*
 * Reads the history, converts it to CSV in memory and saves that, stopping at the first step that
 * fails.
 */
#include "workflow/export_history.h"

#include "storage/atomic_file.h"
#include "storage/history_csv.h"
#include "storage/json_file.h"

Status export_history_csv(const QString &history_file, const QString &csv_path)
{
    const JsonReadResult history = read_json_file(history_file);
    if (history.status == JsonReadStatus::missing)
        return Failure { QStringLiteral("No receipt history found yet.") };
    if (!history.ok())
        return Failure { history.error };
    const Result<QByteArray> csv = history_csv_from_json(history.value);
    if (!csv)
        return Failure { csv.error() };
    // Reached only with the complete CSV in hand, so earlier failures leave the destination
    // untouched.
    return save_file_atomically(csv_path, *csv);
}
