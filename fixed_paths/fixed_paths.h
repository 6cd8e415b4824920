// The program's fixed paths as literals, written as a Windows user of the program knows them;
// plain C++, for programs without Qt too. Where they lie on a system other than Windows is
// paths.h's business.
#pragma once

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

}  // namespace paths
