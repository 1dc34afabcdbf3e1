#pragma once

#include <QString>

// Moves the application's data to another folder: the folder is created when missing and the
// data files it lacks are copied from the old folder (see copy_missing_data_files); from then
// on the files of data_files_in(new_folder) are the ones used.
void move_data_folder(const QString &old_folder, const QString &new_folder);
