#pragma once

#include <QDateTime>
#include <QString>

// Where one generated document goes.
struct OutputPaths {
    QString png;
    QString pdf;
};

// receipt_<yyyyMMdd_HHmmss>.png/.pdf in the folder, or receipt_<stamp>_2 and so on when a
// document of that second already exists, so an earlier document is never replaced.
OutputPaths free_output_paths(const QString &folder, const QDateTime &when);
