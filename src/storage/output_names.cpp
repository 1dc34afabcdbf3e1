/*
 * Derives a PNG and a PDF path from a time, counting up until neither exists; it creates no file
 * itself.
 */
#include "storage/output_names.h"

#include <QFileInfo>

#include "storage/folders.h"

OutputPaths free_output_paths(const QString &folder, const QDateTime &when)
{
    const QString stamp = when.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    for (int n = 1;; ++n) {
        const QString base = QStringLiteral("receipt_") + stamp
            + (n == 1 ? QString() : QStringLiteral("_") + QString::number(n));
        OutputPaths paths { join_path(folder, base + QStringLiteral(".png")),
            join_path(folder, base + QStringLiteral(".pdf")) };
        // Both must be free: if only the .pdf of a second exists, the pair moves on to _2.
        if (!QFileInfo::exists(paths.png) && !QFileInfo::exists(paths.pdf))
            return paths;
    }
}
