// Reading the JSON objects that `insert` and `update` take: column names to values, in the
// value forms `dump` writes. Numbers without a fraction or exponent become whole numbers, other
// numbers doubles, strings text (the engine converts text for the column it goes to), true and
// false Booleans, null a null. Binary and OLE columns take the lowercase hex strings `dump`
// writes; ParseRow turns those into bytes with the table's definition at hand. Text that is not
// valid JSON is refused, not mended: bytes that are not UTF-8 (utf8_check.h), an escape naming
// half a surrogate pair, and an object that names one column twice.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "jet/database.h"

namespace mdbtool {

// The columns the names of the last row's members were found to be, by place in the object:
// the rows of one input name their columns alike, and finding a name among the columns
// (without regard to case) is a good part of reading a row. For one table only.
class ColumnMemo {
 public:
  // Where `name` as the `place`-th member was found last time, or -2 when it was not.
  int Recall(size_t place, std::string_view name) const {
    return place < found_.size() && found_[place].first == name ? found_[place].second : -2;
  }
  void Note(size_t place, std::string_view name, int column) {
    if (found_.size() <= place) found_.resize(place + 1);
    found_[place].first.assign(name);
    found_[place].second = column;
  }

 private:
  std::vector<std::pair<std::string, int>> found_;
};

// Parses one JSON object; false with a message in *error when it is not one. `memo`, when
// given, is kept by the caller across the rows of `table`.
bool ParseRow(std::string_view json, const jet::TableDef& table, jet::NamedValues* out,
              std::string* error, ColumnMemo* memo = nullptr);

}  // namespace mdbtool
