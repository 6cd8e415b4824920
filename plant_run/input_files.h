// The simulator's input files: for each part type k a plant-state file
// "c:\files\partplantstate<k>.txt" and a process-plan file "c:\files\partprocessplan<k>.txt".
//
// Both number the states of a part type alike: 10 is the entry state, step i is state 10 + i,
// 99 is the exit state. The plant-state file lists (state, machine mask) pairs; the process-plan
// file lists (from, to, time) transitions, each unbroken run of steps with one plan number being
// one route from the entry state through its steps to the exit state. Each file is one line of
// comma-separated decimal numbers ended by CR LF.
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
