// Rows framed by hand: rows written before columns were added, deleted columns, empty and null
// variable values, damaged offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "format/row_format.h"
#include "jet_test_support.h"
#include "read/column_value.h"
#include "read/pager.h"
#include "util/coding.h"

namespace {

using jet::ColumnLayout;
using jet::ColumnType;
using jet::Value;

ColumnLayout Fixed(const char* name, ColumnType type, uint16_t number, uint16_t offset) {
  ColumnLayout c;
  c.name = name;
  c.type_code = static_cast<uint8_t>(type);
  c.number = number;
  c.flags = ColumnLayout::kFixedFlag;
  c.fixed_offset = offset;
  c.length = c.fixed_size();
  return c;
}

ColumnLayout Variable(const char* name, uint16_t number, uint16_t var_index) {
  ColumnLayout c;
  c.name = name;
  c.type_code = static_cast<uint8_t>(ColumnType::kText);
  c.number = number;
  c.var_index = var_index;
  c.length = 100;
  return c;
}

// A Jet 4 row: column count, fixed part, variable values, their offsets last-to-first with the
// end of the values, the variable count, and the null mask (bit n set: column n has a value).
std::vector<uint8_t> BuildRow(uint16_t column_count, const std::vector<uint8_t>& fixed,
                              const std::vector<std::vector<uint8_t>>& vars, uint32_t mask) {
  std::vector<uint8_t> row(2 + fixed.size());
  jet::PutU16(row.data(), column_count);
  std::copy(fixed.begin(), fixed.end(), row.begin() + 2);
  std::vector<uint16_t> offsets;
  for (const auto& v : vars) {
    offsets.push_back(static_cast<uint16_t>(row.size()));
    row.insert(row.end(), v.begin(), v.end());
  }
  offsets.push_back(static_cast<uint16_t>(row.size()));  // end of the values
  for (size_t k = offsets.size(); k-- > 0;) {
    row.push_back(static_cast<uint8_t>(offsets[k]));
    row.push_back(static_cast<uint8_t>(offsets[k] >> 8));
  }
  row.push_back(static_cast<uint8_t>(vars.size()));
  row.push_back(0);
  for (uint16_t byte = 0; byte < (column_count + 7) / 8; ++byte) {
    row.push_back(static_cast<uint8_t>(mask >> (8 * byte)));
  }
  return row;
}

std::vector<uint8_t> Utf16(const std::string& ascii) {
  std::vector<uint8_t> out;
  for (char c : ascii) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(0);
  }
  return out;
}

class RowFormat : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("any.mdb");
    jet_test::WriteFileBytes(path_, std::vector<uint8_t>(4096 * 3, 0));
    auto pager = jet::Pager::Open(path_, jet::OpenMode::kReadOnly);
    ASSERT_TRUE(pager.ok()) << pager.status().message();
    pager_ = std::move(*pager);
  }

  jet::Result<Value> Decode(const ColumnLayout& column, const std::vector<uint8_t>& row) {
    jet::RowView view;
    if (!jet::RowView::Decode(row.data(), row.size(), true, &view)) {
      return jet::Status(jet::ErrorCode::kCorrupt, "frame");
    }
    Value value;
    jet::Status s = jet::DecodeColumnValue(*pager_, 1, column, view, &value);
    if (!s.ok()) return s;
    return value;
  }

  jet_test::ScratchDir dir_;
  std::string path_;
  std::unique_ptr<jet::Pager> pager_;
};

TEST_F(RowFormat, ColumnsAddedAfterTheRowWasWrittenAreNull) {
  // Written with ID (Integer, number 0) and NAME (Text, number 1); QTY (Long, number 2) and NOTE
  // (Text, number 3) came later, and FLAG (Boolean, number 4) too.
  const std::vector<uint8_t> row = BuildRow(2, {0x2A, 0x00}, {Utf16("bolt")}, 0b11);
  EXPECT_EQ(Decode(Fixed("ID", ColumnType::kInteger, 0, 0), row)->int_value(), 42);
  EXPECT_EQ(Decode(Variable("NAME", 1, 0), row)->text(), "bolt");
  EXPECT_TRUE(Decode(Fixed("QTY", ColumnType::kLong, 2, 2), row)->is_null());
  EXPECT_TRUE(Decode(Variable("NOTE", 3, 1), row)->is_null());
  EXPECT_FALSE(Decode(Fixed("FLAG", ColumnType::kBoolean, 4, 0), row)->bool_value());
}

TEST_F(RowFormat, DeletedColumnsKeepTheirPlaceInTheRow) {
  // Column number 1 (a Long at fixed offset 2, and the first variable slot) was deleted: the
  // row still holds its bytes, and the columns after it read from their own offsets.
  const std::vector<uint8_t> row = BuildRow(4, {0x07, 0x00, 0xEF, 0xBE, 0xAD, 0xDE, 0x01, 0x02},
                                            {Utf16("gone"), Utf16("kept")}, 0b1111);
  EXPECT_EQ(Decode(Fixed("A", ColumnType::kInteger, 0, 0), row)->int_value(), 7);
  EXPECT_EQ(Decode(Fixed("C", ColumnType::kInteger, 2, 6), row)->int_value(), 0x0201);
  EXPECT_EQ(Decode(Variable("D", 3, 1), row)->text(), "kept");
}

TEST_F(RowFormat, EmptyAndNullVariableValuesDiffer) {
  const std::vector<uint8_t> row = BuildRow(2, {}, {{}, {}}, 0b01);
  auto empty = Decode(Variable("A", 0, 0), row);
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->kind(), Value::Kind::kText);
  EXPECT_EQ(empty->text(), "");
  EXPECT_TRUE(Decode(Variable("B", 1, 1), row)->is_null());
}

TEST_F(RowFormat, DamagedFramesAndOffsetsAreRefused) {
  std::vector<uint8_t> row = BuildRow(2, {0x01, 0x00}, {Utf16("ab")}, 0b11);
  // The variable value's start moved past its end.
  std::vector<uint8_t> swapped = row;
  const size_t entry0 = row.size() - 1 - 2 - 2;  // mask (1), count (2), then entry 0
  jet::PutU16(&swapped[entry0], 0x0100);
  auto bad = Decode(Variable("A", 1, 0), swapped);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.status().code(), jet::ErrorCode::kCorrupt);
  // A fixed value beyond the row's fixed part.
  auto outside = Decode(Fixed("FAR", ColumnType::kDouble, 0, 40), row);
  ASSERT_FALSE(outside.ok());
  EXPECT_EQ(outside.status().code(), jet::ErrorCode::kCorrupt);
  // Column and variable counts larger than the row.
  for (uint16_t count : {uint16_t{0xFFFF}, uint16_t{400}}) {
    std::vector<uint8_t> frame = row;
    jet::PutU16(frame.data(), count);
    jet::RowView view;
    EXPECT_FALSE(jet::RowView::Decode(frame.data(), frame.size(), true, &view)) << count;
  }
  std::vector<uint8_t> many_vars = row;
  jet::PutU16(&many_vars[row.size() - 3], 500);
  jet::RowView view;
  EXPECT_FALSE(jet::RowView::Decode(many_vars.data(), many_vars.size(), true, &view));
}

}  // namespace
