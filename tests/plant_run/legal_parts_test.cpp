// The legal-parts scan: machines of a cell by the text of its id, and runs of equal hundreds
// of PROCESS_PLAN_ID judged step by step.
#include <gtest/gtest.h>

#include "plant_run/legal_parts.h"
#include "support/memory_cursor.h"

namespace {

using Type = jet::ColumnType;

// Each row is CELL_ID, then MACHINE_ID. The cell type can be changed because a cell is found by
// the text of its id, which depends on how the id is stored.
MemoryCursor xrefTable(std::vector<std::vector<jet::Value>> rows, Type cellType = Type::kInteger) {
  return MemoryCursor("MACHINE_CELL_XREF", {{"CELL_ID", cellType}, {"MACHINE_ID", Type::kInteger}},
                      std::move(rows));
}

// Steps as (PROCESS_PLAN_ID, MACHINE_ID).
MemoryCursor stepTable(std::vector<std::pair<jet::Value, jet::Value>> steps) {
  // Operation numbers count up from 1 through the table, whatever the plan. Time and PART_ID get
  // the same filler in each row, so the parts a scan finds can differ only through PROCESS_PLAN_ID
  // and MACHINE_ID.
  std::vector<std::vector<jet::Value>> rows;
  int op = 1;
  for (auto& [plan, machine] : steps) rows.push_back({plan, I(op++), machine, I(5), N()});
  return MemoryCursor("PROCESS_PLAN_STEP",
                      {{"PROCESS_PLAN_ID", Type::kInteger},
                       {"OPERATION_NO", Type::kInteger},
                       {"MACHINE_ID", Type::kInteger},
                       {"MACHINE_TIME", Type::kInteger},
                       {"PART_ID", Type::kInteger}},
                      std::move(rows));
}

// Turns a braced list into a vector, since the braces cannot be handed to EXPECT_EQ directly.
std::vector<int16_t> parts(std::initializer_list<int16_t> p) { return p; }

// Neighbouring steps with equal hundreds form one run, and a run is legal only if each of its
// steps is on a machine of the cell. Plans are not judged singly: 301 and 302 are fine, but 303 on
// machine 7 rules out part 3 as a whole.
TEST(CellselectLegalParts, RunsOfEqualHundredsAreJudgedWhole) {
  struct Case {
    const char* what;
    std::vector<std::pair<jet::Value, jet::Value>> steps;
    // One entry for each legal run, in table order and with repeats. Ids 501, 601, 502 are three
    // runs and give 5, 6, 5; if the last one fails, the earlier 5 still stands.
    std::vector<int16_t> legal;
  };
  // The cell's machines are 3, 5 and 10.
  const Case cases[] = {
      {"every step in the cell", {{I(101), I(3)}, {I(101), I(5)}, {I(102), I(10)}}, {1}},
      {"a later step outside", {{I(201), I(3)}, {I(201), I(4)}}, {}},
      {"another plan outside", {{I(301), I(3)}, {I(302), I(5)}, {I(303), I(7)}}, {}},
      {"only the first step outside", {{I(401), I(7)}, {I(401), I(3)}}, {}},
      {"two separate runs, listed twice",
       {{I(501), I(3)}, {I(601), I(5)}, {I(502), I(10)}},
       {5, 6, 5}},
      {"separate runs judged apart", {{I(501), I(3)}, {I(601), I(5)}, {I(502), I(1)}}, {5, 6}},
      {"parts in table order, not sorted",
       {{I(901), I(3)}, {I(201), I(5)}, {I(701), I(10)}},
       {9, 2, 7}},
      {"plan numbers 0 and 99 share the part", {{I(700), I(3)}, {I(799), I(5)}}, {7}},
      {"a step without a machine is outside", {{I(101), I(3)}, {I(101), N()}}, {}},
      {"a step without a plan id belongs to no part",
       {{I(101), I(3)}, {N(), I(3)}, {I(101), I(5)}},
       {1, 1}},
      {"no steps at all", {}, {}},
  };
  // Cursors are built anew for each case, so that no scan starts where the previous one stopped.
  for (const Case& c : cases) {
    // Machine 4 belongs to cell 2 only, which is why the step of plan 201 on it counts as outside
    // cell 1.
    MemoryCursor xref = xrefTable({{I(1), I(3)}, {I(1), I(5)}, {I(2), I(4)}, {I(1), I(10)}});
    MemoryCursor steps = stepTable(c.steps);
    const Outcome<legalparts::CellScan> scan =
        legalparts::scanCell(xref, steps, QStringLiteral("1"));
    EXPECT_TRUE(scan.ok()) << c.what;
    // The machines keep table order too, although a row of another cell lies between 5 and 10.
    EXPECT_EQ(scan->machines, parts({3, 5, 10})) << c.what;
    EXPECT_EQ(scan->parts, c.legal) << c.what;
  }
}

// The id is compared as written text, not as a number, so "07" and " 7" do not find cell 7. The
// whole text must match: "7" does not pick up cell 17.
TEST(CellselectLegalParts, CellMachinesMatchTheIdsTextCharacterForCharacter) {
  struct Case {
    const char* shown;
    std::vector<int16_t> machines;
  };
  const Case cases[] = {{"7", {2, 9}}, {"07", {}}, {" 7", {}}, {"7 ", {}},
                        {"-3", {6}},   {"", {}},  // a record without a CELL_ID matches no text
                        {"70000", {4}}};
  for (const Case& c : cases) {
    // The column is a long here because 70000 does not fit a 16-bit integer.
    MemoryCursor xref = MemoryCursor(
        "MACHINE_CELL_XREF", {{"CELL_ID", Type::kLong}, {"MACHINE_ID", Type::kInteger}},
        {{I(7), I(2)}, {I(17), I(3)}, {I(-3), I(6)}, {I(7), I(9)}, {N(), I(8)}, {I(70000), I(4)}});
    // No steps are needed, as only the machines are checked.
    MemoryCursor steps = stepTable({});
    EXPECT_EQ(legalparts::scanCell(xref, steps, QString::fromLatin1(c.shown))->machines, c.machines)
        << '"' << c.shown << '"';
  }
}

// The numbers are chosen against a scan that would keep machines as bits of one 64-bit word. Taken
// modulo 64, machine 64 would fall on 0 and -2 on 62.
TEST(CellselectLegalParts, MachineNumbersOfAnySizeAreFound) {
  MemoryCursor xref = xrefTable({{I(1), I(63)}, {I(1), I(64)}, {I(1), I(-2)}, {I(1), I(32767)}});
  // Parts 4 and 5 run on machines 0 and 62, which are not in the cell, so they would wrongly turn
  // legal if numbers wrapped in that way.
  MemoryCursor steps = stepTable({{I(101), I(63)},
                                  {I(101), I(64)},
                                  {I(201), I(-2)},
                                  {I(301), I(32767)},
                                  {I(401), I(0)},
                                  {I(501), I(62)}});
  EXPECT_EQ(legalparts::scanCell(xref, steps, QStringLiteral("1"))->parts, parts({1, 2, 3}));
}

// With a text column the stored characters decide: "7" and "07" are different cells. Machine 3
// therefore stays out, and part 2, which needs it, is not legal.
TEST(CellselectLegalParts, TextCellIdsAreComparedAsStored) {
  MemoryCursor xref = xrefTable({{T("7"), I(2)}, {T("07"), I(3)}, {T("7"), I(4)}}, Type::kText);
  MemoryCursor steps = stepTable({{I(101), I(2)}, {I(201), I(3)}});
  const Outcome<legalparts::CellScan> scan = legalparts::scanCell(xref, steps, QStringLiteral("7"));
  EXPECT_EQ(scan->machines, parts({2, 4}));
  EXPECT_EQ(scan->parts, parts({1}));
}

// A cell that no row mentions is not an error. Its machine list is empty, so a step can never be
// inside it and no part is legal.
TEST(CellselectLegalParts, CellWithoutMachinesOrEmptyTablesGiveNothingWithoutError) {
  MemoryCursor noXref = xrefTable({});
  MemoryCursor steps = stepTable({{I(101), I(3)}});
  Outcome<legalparts::CellScan> scan = legalparts::scanCell(noXref, steps, QStringLiteral("1"));
  EXPECT_TRUE(scan.ok());
  EXPECT_TRUE(scan->machines.empty());
  EXPECT_TRUE(scan->parts.empty());

  // Now the table has a row, but for cell 2, while cell 1 is asked for.
  MemoryCursor xref = xrefTable({{I(2), I(3)}});
  scan = legalparts::scanCell(xref, steps, QStringLiteral("1"));
  EXPECT_TRUE(scan->parts.empty());
}

TEST(CellselectLegalParts, UnreadableTableOrMissingFieldIsAnError) {
  MemoryCursor xref = xrefTable({{I(1), I(3)}});
  // Three steps with the failure set at 2, so reading breaks off after it has begun. The steps
  // read before must not come back as a successful result.
  MemoryCursor steps = stepTable({{I(101), I(3)}, {I(101), I(3)}, {I(201), I(3)}});
  steps.failAt(2);
  Outcome<legalparts::CellScan> scan = legalparts::scanCell(xref, steps, QStringLiteral("1"));
  // The message has to carry both the table's name and the cursor's own reason, so that the user
  // learns what could not be read and why.
  EXPECT_TRUE(scan.message().contains(QStringLiteral("PROCESS_PLAN_STEP")));
  EXPECT_TRUE(scan.message().contains(QStringLiteral("page 7 is damaged")));
  EXPECT_FALSE(scan.ok());

  // The table can be read but has no MACHINE_ID column, and the message must name the missing
  // field.
  MemoryCursor noMachine("MACHINE_CELL_XREF", {{"CELL_ID", Type::kInteger}}, {{I(1)}});
  // A second step table, because the first one is set to fail and would blur which error is
  // reported.
  MemoryCursor steps2 = stepTable({});
  scan = legalparts::scanCell(noMachine, steps2, QStringLiteral("1"));
  EXPECT_TRUE(scan.message().contains(QStringLiteral("MACHINE_ID")));
}

}  // namespace
