// The program's fixed paths, and where they lie on this system.
//
// The paths are literals, written as a Windows user of the program knows them. On Windows they
// are used as they stand. Elsewhere drive C is the folder "Ostrevan/drive_c" in the user's
// generic application data folder (on Linux usually ~/.local/share/Ostrevan/drive_c), and the
// rest of each path maps beneath it with "/" for "\". Tests point the drive at a temporary
// folder with setDriveRoot(); the program itself never changes it.
#pragma once

#include <QString>

namespace paths {

inline constexpr char kDatabase[] = "C:\\Ostrevan.mdb";
inline constexpr char kFilesDir[] = "c:\\files";
inline constexpr char kClearProgram[] = "c:/files/clear";
inline constexpr char kPlantProgram[] = "c:/files/plant";
// The simulator's first argument: the folder of its input files, with the final slash.
inline constexpr char kInputDirArgument[] = "c:/files/";
// Input file names: prefix, then the part type's index in decimal, then kInputFileSuffix.
inline constexpr char kPlantStatePrefix[] = "c:\\files\\partplantstate";
inline constexpr char kProcessPlanPrefix[] = "c:\\files\\partprocessplan";
inline constexpr char kInputFileSuffix[] = ".txt";

// Where a fixed path lies on this system. Paths on another drive than C, or relative ones,
// map under drive C's folder as well, so the program never writes outside it.
QString localPath(const QString& fixedPath);

// The local folder that stands for drive C.
QString driveRoot();

// Points drive C at another folder (tests); an empty text restores the default.
void setDriveRoot(const QString& folder);

// The path of part type k's input files, as fixed paths.
QString plantStateFile(int partType);
QString processPlanFile(int partType);

}  // namespace paths
