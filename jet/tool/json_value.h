// The JSON forms of values in `ostrevan-mdb dump`:
//   null; Boolean true/false; Byte, Integer, Long Integer as integers; Single and Double as the
//   shortest number text that reads back to the same double (not-a-number and infinities, which
//   JSON cannot hold, as the strings "NaN", "Infinity", "-Infinity"); Currency and Decimal as
//   strings in plain decimal notation (Currency with 4 decimals); Date/Time as a string
//   "YYYY-MM-DDTHH:MM:SS.mmm"; Text and Memo as strings; OLE and Binary as lowercase hex strings;
//   replication IDs as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "jet/value.h"

namespace mdbtool {

// Appends the JSON form of `value` to `out`.
void AppendJson(const jet::Value& value, std::string* out);
// Appends a whole number.
void AppendInteger(int64_t value, std::string* out);
// Appends `text` (UTF-8) as a JSON string.
void AppendJsonString(std::string_view text, std::string* out);
// "YYYY-MM-DDTHH:MM:SS.mmm" of a day count since 1899-12-30 (the fraction is the time of day,
// also for days before 1899-12-30, as the database product reads them).
std::string DateTimeText(double days);
// Plain decimal text of a count of ten-thousandths, with 4 decimals.
std::string CurrencyText(int64_t ten_thousandths);
// The registry form of a replication ID's 16 stored bytes.
std::string GuidText(std::string_view raw);

}  // namespace mdbtool
