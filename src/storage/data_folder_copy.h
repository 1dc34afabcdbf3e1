#pragma once

#include "storage/folders.h"

// Copies each data file (profile, history, customers) that `from` has and `to` lacks, whole and
// atomically; a file the new folder already has wins, and the old files stay where they are.
// The settings file is not copied: it is written anew for the new folder. A file that cannot be
// read or written is left behind without a word, as the user can still copy it by hand.
void copy_missing_data_files(const DataFiles &from, const DataFiles &to);
