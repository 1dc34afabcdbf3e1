#pragma once

#include <QString>

class Prompter;
class QWidget;

// Tells the user, once, that a data file could not be read and where its old content was kept
// before a new file took its name. Says nothing when nothing was kept (an empty kept_path).
void tell_kept_copy(
    Prompter &prompter, QWidget *parent, const QString &damaged_file, const QString &kept_path);
