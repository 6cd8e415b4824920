// The program's fixed paths, and where they lie on this system.
//
// The paths are literals, written as a Windows user of the program knows them. Where drive C
// lies, for this program and for the simulator (simulator/folder_mapping.h), and where the two
// differ, is written once in docs/drive-c.md. Tests point the drive at a temporary folder with
// setDriveRoot(); the program itself never changes it.
#pragma once

#include <QString>

#include "fixed_paths/fixed_paths.h"

namespace paths {

// Where a fixed path lies on this system. Paths on another drive than C, or relative ones,
// map under drive C's folder as well, so the program never writes outside it.
QString localPath(const QString& fixedPath);

// Where a fixed path lies when drive C is the folder `root`: the same mapping as localPath(),
// under another drive, so that several runs can each have a drive C of their own at once.
QString localPathIn(const QString& root, const QString& fixedPath);

// The local folder that stands for drive C.
QString driveRoot();

// Points drive C at another folder (tests); an empty text restores the default.
void setDriveRoot(const QString& folder);

// The path of part type k's input files, as fixed paths.
QString plantStateFile(int partType);
QString processPlanFile(int partType);

}  // namespace paths
