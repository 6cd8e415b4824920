// The cell screen's UI-free pieces: the machine list's entries, choosing machines from it, and
// the machines stored for a cell.
#include <gtest/gtest.h>

#include "records/cell_machines.h"
#include "records/machine_choice.h"
#include "support/memory_cursor.h"

using jet::ColumnType;
using jet::Value;

namespace {

// A null leaves its side of the comma empty and the row is still listed: ID 12 with no description
// gives "12,", and a description with no ID gives ",Spare".
TEST(MachineEntries, IdCommaDescriptionInTableOrder) {
  MemoryCursor machines("MACHINE",
                        {{"MACHINE_ID", ColumnType::kInteger},
                         {"MACHINE_NAME", ColumnType::kText},
                         {"MACHINE_DESCRIPTION", ColumnType::kText}},
                        {{Value::Int(1), Value::Text("L"), Value::Text("Lathe")},
                         {Value::Int(2), Value::Text("M"), Value::Text("Mill")},
                         {Value::Int(12), Value::Null(), Value::Null()},
                         {Value::Null(), Value::Null(), Value::Text("Spare")}});
  QStringList entries;
  ASSERT_TRUE(listMachineEntries(machines, &entries).ok());
  EXPECT_EQ(entries, QStringList({"1,Lathe", "2,Mill", "12,", ",Spare"}));
}

// The description plays no part in a choice: "12," and a bare "7" are both taken. The order is
// that of choosing, so 10 stays between 2 and 12.
TEST(ChosenMachines, ReadsTheNumberBeforeTheCommaAndJoinsThemInOrder) {
  ChosenMachines chosen;
  for (const char* entry : {"3,Lathe", "5,Saw", "2,Mill", "10,Deburr", "12,", "7"}) {
    EXPECT_TRUE(chosen.choose(QString::fromLatin1(entry)).ok()) << entry;
  }
  EXPECT_EQ(chosen.text(), QStringLiteral("3,5,2,10,12,7"));
  EXPECT_EQ(chosen.machines(), (std::vector<int16_t>{3, 5, 2, 10, 12, 7}));
}

// The refusals cover text with no leading number, a number too big for the int16_t that machines()
// holds (99999 against 32767) and a machine already chosen. After all six the text is still "3".
TEST(ChosenMachines, RefusesWhatNamesNoNewMachineAndTakesNothing) {
  ChosenMachines chosen;
  ASSERT_TRUE(chosen.choose(QStringLiteral("3,Lathe")).ok());
  for (const char* entry : {"Machine List", "", ",Spare", "x3,Lathe", "99999,Big", "3,Lathe"}) {
    EXPECT_FALSE(chosen.choose(QString::fromLatin1(entry)).ok()) << entry;
  }
  EXPECT_EQ(chosen.text(), QStringLiteral("3"));
}

// Ten is the limit for one choice, and the refused eleventh leaves the ten before it untouched.
TEST(ChosenMachines, TheEleventhIsRefused) {
  ChosenMachines chosen;
  for (int m = 1; m <= 10; ++m) ASSERT_TRUE(chosen.choose(QString::number(m) + ",x").ok());
  EXPECT_FALSE(chosen.choose(QStringLiteral("11,x")).ok());
  EXPECT_EQ(chosen.count(), 10);
  EXPECT_EQ(chosen.text(), QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
}

// Of the four rows, the one for cell 1 does not match and the one with a null machine is left out,
// which leaves 7 and 4 in table order. The texts and the numbers run in parallel.
TEST(CellMachines, ListsTheCellsMachinesComparedAsText) {
  MemoryCursor xref("MACHINE_CELL_XREF",
                    {{"CELL_ID", ColumnType::kInteger}, {"MACHINE_ID", ColumnType::kInteger}},
                    {{Value::Int(2), Value::Int(7)},
                     {Value::Int(1), Value::Int(3)},
                     {Value::Int(2), Value::Null()},
                     {Value::Int(2), Value::Int(4)}});
  CellMachines two;
  ASSERT_TRUE(findMachinesOfCell(xref, QStringLiteral("2"), &two).ok());
  EXPECT_EQ(two.texts, QStringList({"7", "4"}));
  EXPECT_EQ(two.numbers, (std::vector<int64_t>{7, 4}));
  CellMachines none;
  // "02" equals 2 as a number but not as text, so it finds nothing. Finding nothing still counts
  // as success.
  ASSERT_TRUE(findMachinesOfCell(xref, QStringLiteral("02"), &none).ok());
  EXPECT_TRUE(none.texts.isEmpty());

  // Cell 2 has 7 and 4, so only 3 and 5 remain, in the order they were given.
  EXPECT_EQ(machinesNotYetAssigned({3, 7, 4, 5}, two.numbers), (std::vector<int16_t>{3, 5}));
  EXPECT_EQ(machineNumbersInWords({3, 5, 2}), QStringLiteral("3, 5 and 2"));
}

}  // namespace
