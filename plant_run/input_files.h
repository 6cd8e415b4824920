// Writing the simulator's input files, a plant-state and a process-plan file for each part type
// in "c:\files". Their names and format, which the simulator's reader (simulator/input_files.h)
// holds them to, are written once, in docs/input-files.md.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "base/outcome.h"
#include "plant_run/final_table.h"

namespace inputfiles {

// The whole content of a part type's plant-state file, CR LF included.
QByteArray plantStateLine(const std::vector<finaltable::Step>& steps);
// The whole content of a part type's process-plan file, CR LF included (only CR LF without steps).
QByteArray processPlanLine(const std::vector<finaltable::Step>& steps);

// Writes the two files of one part type into the mapped "c:\files": the plant-state file, then
// the process-plan file. A file is replaced whole or not at all, so one that cannot be written
// keeps its earlier content. Appends the local path of each file written to `written`; fails
// at the first file that cannot be written.
Outcome<> filesetup(const finaltable::PartType& partType, QStringList* written);

// Writes the files of every part type in order, creating the folder "c:\files" when it is
// missing, and gives their local paths in the order written. Stops at the first file that
// cannot be written; the files written before it stay, and the message names them. Files of
// part types beyond the list are left as they are.
Outcome<QStringList> writeAll(const std::vector<finaltable::PartType>& partTypes);

}  // namespace inputfiles
