#pragma once

// The receipt history handed to the accountant: written as a CSV file (storage/history_csv.h)
// where the user chose, replacing a file of that name only once the new one is complete.

#include <QString>

#include "model/result.h"

// Reads the history file and writes its CSV at `csv_path`. A history that is missing, cannot
// be read or is not a list of records, and a file that cannot be written, give the reason;
// then no file has been written or changed.
Status export_history_csv(const QString &history_file, const QString &csv_path);
