// Value: one field of one row, as the engine hands it out and takes it in.
//
// The kinds follow what a column of the format can hold. Integers of every width travel as
// int64; Single is widened to double; text is UTF-8. Currency and Decimal keep their exact
// decimal value: Currency as a count of ten-thousandths, Decimal as plain decimal text
// ("-12.3400", digits after the point as the column's scale gives them).
//
// On writes the engine also accepts a Text value for a column of another kind and converts it
// the way the database product converts typed text (for whole-number columns: a decimal
// number, blanks around it ignored, a fraction rounded to the nearest whole number with a half
// going to the even neighbour); a text it cannot convert is refused with kInvalidValue.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jet {

// Column kinds, with the type codes the format stores in a table definition.
enum class ColumnType : uint8_t {
  kBoolean = 0x01,   // stored in the null mask, no data bytes
  kByte = 0x02,      // unsigned 8-bit
  kInteger = 0x03,   // signed 16-bit
  kLong = 0x04,      // signed 32-bit
  kCurrency = 0x05,  // signed 64-bit, ten-thousandths
  kSingle = 0x06,    // IEEE 754 32-bit
  kDouble = 0x07,    // IEEE 754 64-bit
  kDateTime = 0x08,  // IEEE 754 64-bit, days since 1899-12-30
  kBinary = 0x09,    // variable binary, up to 255 bytes
  kText = 0x0A,      // variable text, UTF-16LE, possibly compressed
  kOle = 0x0B,       // long binary
  kMemo = 0x0C,      // long text
  kGuid = 0x0F,      // replication ID, 16 bytes
  kNumeric = 0x10,   // Decimal: 17 bytes, precision and scale in the column
};

class Value {
 public:
  enum class Kind : uint8_t {
    kNull,
    kBool,
    kInt,       // Byte, Integer, Long Integer
    kDouble,    // Single, Double
    kCurrency,  // int_value() holds ten-thousandths
    kDecimal,   // text() holds plain decimal notation
    kDateTime,  // double_value() holds days since 1899-12-30, fraction = time of day
    kText,      // text() holds UTF-8
    kBytes,     // text() holds the raw bytes (Binary, OLE)
    kGuid,      // text() holds the 16 raw bytes in stored order
  };

  Value() = default;  // null

  static Value Null() { return Value(); }
  static Value Bool(bool b) { return Value(Kind::kBool, b ? 1 : 0, 0.0, {}); }
  static Value Int(int64_t i) { return Value(Kind::kInt, i, 0.0, {}); }
  static Value Double(double d) { return Value(Kind::kDouble, 0, d, {}); }
  static Value Currency(int64_t ten_thousandths) {
    return Value(Kind::kCurrency, ten_thousandths, 0.0, {});
  }
  static Value Decimal(std::string plain) {
    return Value(Kind::kDecimal, 0, 0.0, std::move(plain));
  }
  static Value DateTime(double days) { return Value(Kind::kDateTime, 0, days, {}); }
  static Value Text(std::string utf8) { return Value(Kind::kText, 0, 0.0, std::move(utf8)); }
  static Value Bytes(std::string raw) { return Value(Kind::kBytes, 0, 0.0, std::move(raw)); }
  static Value Guid(const std::array<uint8_t, 16>& raw) {
    return Value(Kind::kGuid, 0, 0.0, std::string(reinterpret_cast<const char*>(raw.data()), 16));
  }

  Kind kind() const { return kind_; }
  bool is_null() const { return kind_ == Kind::kNull; }

  bool bool_value() const { return int_ != 0; }
  int64_t int_value() const { return int_; }
  double double_value() const { return double_; }
  const std::string& text() const { return text_; }  // text, decimal, bytes or guid

  bool operator==(const Value& other) const {
    return kind_ == other.kind_ && int_ == other.int_ &&
           (double_ == other.double_ || (double_ != double_ && other.double_ != other.double_)) &&
           text_ == other.text_;
  }

 private:
  Value(Kind kind, int64_t i, double d, std::string s)
      : kind_(kind), int_(i), double_(d), text_(std::move(s)) {}

  Kind kind_ = Kind::kNull;
  int64_t int_ = 0;
  double double_ = 0.0;
  std::string text_;
};

// A set of named values for an insert or an update. Names match columns without regard to case.
using NamedValues = std::vector<std::pair<std::string, Value>>;

}  // namespace jet
