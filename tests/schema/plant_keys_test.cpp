// Repeated PART_ID, MACHINE_ID and CELL_ID values in files whose tables have no key on them, as
// files made elsewhere or before MACHINE had its key may have.
#include "schema/plant_keys.h"

#include <gtest/gtest.h>

#include <optional>

#include "jet/jet_test_support.h"

namespace {

using jet::Value;

// Builds a database from tables that carry no index, lets schema::RepeatedKeys look for
// identifiers held by more than one record, and compares the findings as one line of text.
// Repeated creates the file, fills the tables in the order given and runs the search; Listed
// flattens what comes back. The last test needs no database: it checks the wording of
// schema::Describe from a finding made by hand.
jet::ColumnSpec Column(const char* name, jet::ColumnType type) {
  jet::ColumnSpec c;
  c.name = name;
  c.type = type;
  c.size = type == jet::ColumnType::kText ? 50 : 0;
  return c;
}

// A table of one identifier column (and a name), no index, holding `ids` in this order.
struct Table {
  const char* name;
  const char* field;
  jet::ColumnType type;
  std::vector<Value> ids;
};

// After a failed creation or search the result is empty, just as when nothing is repeated. The
// EXPECT lines tell the two apart: they fail the test even in a case whose expected text is empty.
std::vector<schema::RepeatedKey> Repeated(const jet_test::ScratchDir& dir,
                                          const std::vector<Table>& tables) {
  const std::string path = dir.File("plant.mdb");
  std::vector<jet::TableSpec> new_tables;
  for (const Table& t : tables)
    new_tables.push_back(
        {t.name, {Column(t.field, t.type), Column("NAME", jet::ColumnType::kText)}, {}});
  auto db = jet::Database::Create(path, new_tables);
  EXPECT_TRUE(db.ok()) << db.status().message();
  // EXPECT_TRUE does not leave the function, so this return keeps the code below from using a
  // database that was not made.
  if (!db.ok()) return {};
  for (const Table& t : tables)
    for (const Value& id : t.ids)
      EXPECT_TRUE((*db)->Insert(t.name, {{t.field, id}, {"NAME", Value::Text("x")}}).ok());
  auto found = schema::RepeatedKeys(**db);
  EXPECT_TRUE(found.ok()) << found.status().message();
  return found.ok() ? *found : std::vector<schema::RepeatedKey>{};
}

// A space follows each finding, the last one too, so the expected texts end in a space. Value 7 in
// two records of PART gives "PART.PART_ID=7x2 ".
std::string Listed(const std::vector<schema::RepeatedKey>& keys) {
  std::string text;
  for (const schema::RepeatedKey& k : keys)
    text += k.table + "." + k.field + "=" + k.value + "x" + std::to_string(k.records) + " ";
  return text;
}

TEST(PlantKeys, RepeatedIdentifiersAreNamedWithHowManyRecordsHoldThem) {
  const auto I = [](int v) { return Value::Int(v); };
  struct Case {
    const char* what;
    std::vector<Table> tables;
    std::string expected;
  };
  // In the second case 5 is named before 4 because its first record comes first, although 4 has
  // more records; 6 stands once and is left out. In the third, "04" is a different text from "4",
  // and the table is named as the file spells it but the field as the search spells it.
  const Case cases[] = {
      {"none repeated",
       {{"PART", "PART_ID", jet::ColumnType::kInteger, {I(1), I(2)}},
        {"MACHINE", "MACHINE_ID", jet::ColumnType::kInteger, {I(1), I(2), I(3)}},
        {"CELL", "CELL_ID", jet::ColumnType::kInteger, {I(1)}}},
       ""},
      {"every table, in the order of each value's first record; nulls are no identifier",
       {{"PART", "PART_ID", jet::ColumnType::kInteger, {I(7), I(7)}},
        {"MACHINE", "MACHINE_ID", jet::ColumnType::kInteger,
         {I(5), I(4), Value::Null(), I(4), Value::Null(), I(5), I(4), I(6)}},
        {"CELL", "CELL_ID", jet::ColumnType::kInteger, {I(2), I(1), I(2)}}},
       "PART.PART_ID=7x2 MACHINE.MACHINE_ID=5x2 MACHINE.MACHINE_ID=4x3 CELL.CELL_ID=2x2 "},
      {"names in another case, a text identifier, and a plant table the file lacks",
       {{"machine", "Machine_Id", jet::ColumnType::kText,
         {Value::Text("4"), Value::Text("04"), Value::Text("4")}}},
       "machine.MACHINE_ID=4x2 "},
      {"a table without the identifier's field",
       {{"PART", "PART_NO", jet::ColumnType::kInteger, {I(1), I(1)}}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, because Repeated creates plant.mdb under the same name each
    // time.
    jet_test::ScratchDir dir;
    EXPECT_EQ(Listed(Repeated(dir, c.tables)), c.expected);
  }
}

TEST(PlantKeys, TheLineNamesTheValueTheTableAndWhatItDoesToARun) {
  EXPECT_EQ(schema::Describe({"MACHINE", "MACHINE_ID", "4", 2}),
            "MACHINE_ID 4 stands in 2 records of MACHINE: a run takes the failure rates of "
            "machines 1 to n from the first n records of MACHINE, so check which record is which "
            "machine");
}

}  // namespace
