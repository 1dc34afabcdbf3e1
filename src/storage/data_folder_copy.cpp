/*
 * Pairs each old data file with its new path and, where a copy is due, reads the old one whole
 * before handing its bytes to the atomic writer.
 */
#include "storage/data_folder_copy.h"

#include <QFileInfo>

#include "storage/json_file.h"

void copy_missing_data_files(const DataFiles &from, const DataFiles &to)
{
    const std::pair<const QString &, const QString &> moves[] = {
        { from.profile_file, to.profile_file },
        { from.history_file, to.history_file },
        { from.customers_file, to.customers_file },
    };
    for (const auto &[old_file, new_file] : moves) {
        if (!QFileInfo::exists(old_file) || QFileInfo::exists(new_file))
            continue;
        const FileBytes old = read_file_bytes(old_file);
        // After a failed read nothing may be written, since the next call would take any file
        // there as already copied.
        if (old.read)
            (void)write_file_atomically(new_file, old.bytes);
    }
}
