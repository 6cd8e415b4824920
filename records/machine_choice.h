// Choosing machines for a cell on the cell screen.
//
// The machine list shows one entry per machine: its MACHINE_ID's text, ",", its description's
// text ("3,Lathe"). A chosen entry's machine number is the number written before the first ","
// (or the whole text when there is none), so machines 10 and up are chosen as themselves, not
// by their first digit. At most kCapacity machines are chosen in one edit mode, each once.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "base/outcome.h"
#include "jet/database.h"
#include "jet/status.h"

// The list entry of a machine, from the text forms of its MACHINE_ID and MACHINE_DESCRIPTION.
QString machineEntry(const QString& machineIdText, const QString& descriptionText);

// The entries of every machine of `machines` (a cursor on MACHINE), in table order. Fails only
// when the file cannot be read or the table lacks MACHINE_ID or MACHINE_DESCRIPTION; `entries`
// then holds those read before.
jet::Status listMachineEntries(jet::Cursor& machines, QStringList* entries);

class ChosenMachines {
 public:
  static constexpr int kCapacity = 10;

  // Takes the machine of the entry text, or fails with why not (nothing is taken then).
  Outcome<> choose(const QString& entryText);

  void clear() { machines_.clear(); }
  int count() const { return static_cast<int>(machines_.size()); }
  const std::vector<int16_t>& machines() const { return machines_; }
  // The chosen numbers in the order chosen, separated by "," ("3,5,2").
  QString text() const;

 private:
  std::vector<int16_t> machines_;
};

// The chosen machines that `alreadyAssigned` (the machine numbers stored for the cell) does not
// hold yet, in the order chosen: a machine is assigned to a cell once.
std::vector<int16_t> machinesNotYetAssigned(const std::vector<int16_t>& chosen,
                                            const std::vector<int64_t>& alreadyAssigned);

// "3", "3 and 5", "3, 5 and 2".
QString machineNumbersInWords(const std::vector<int16_t>& machines);
