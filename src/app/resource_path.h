#pragma once

#include <QString>

// The absolute path of one of the program's own pictures (icon.png, splash.png). An installed
// or bundled build carries them in its resource folder beside the executable
// (<prefix>/share/ledgerine, a macOS bundle's Resources, or the folder of a Windows build
// that holds them); a build run in place reads them from the working folder. The path is
// only joined, never tested: callers decide what a missing picture means.
QString resource_path(const QString &relative_path);

// The folder resource_path joins onto, as absolute path.
QString resource_folder();
