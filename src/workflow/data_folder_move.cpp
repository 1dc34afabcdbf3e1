#include "workflow/data_folder_move.h"

#include "storage/data_folder_copy.h"
#include "storage/folders.h"

void move_data_folder(const QString &old_folder, const QString &new_folder)
{
    // A folder that cannot be created shows itself at the first file written to it.
    (void)make_folder(new_folder);
    copy_missing_data_files(data_files_in(old_folder), data_files_in(new_folder));
}
