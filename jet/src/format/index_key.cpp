// Index key encoding; see index_key.h for the byte layout of each kind.
#include "format/index_key.h"

#include <bit>
#include <cstring>

#include "format/row_encoder.h"
#include "format/text_sort_key.h"

namespace jet {

namespace {

constexpr uint8_t kValueFlag = 0x7F;  // a column with a value (ascending)
constexpr uint8_t kNullFlag = 0x00;   // a null column (ascending): sorts before every value
constexpr uint8_t kTrueKey = 0x00;    // Yes sorts before No
constexpr uint8_t kFalseKey = 0xFF;
constexpr uint8_t kGuidNextGroup = 0x09;
constexpr uint8_t kGuidLastGroup = 0x08;
constexpr uint8_t kEndOfValue = 0x00;

void AppendBigEndian(uint64_t bits, int bytes, std::string* out) {
  for (int i = bytes - 1; i >= 0; --i) out->push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

// Signed whole numbers: two's complement with the sign bit flipped orders as unsigned.
void AppendSigned(int64_t v, int bytes, std::string* out) {
  const uint64_t sign = uint64_t{1} << (8 * bytes - 1);
  const uint64_t mask = bytes == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * bytes)) - 1;
  AppendBigEndian((static_cast<uint64_t>(v) & mask) ^ sign, bytes, out);
}

// IEEE numbers: a positive number orders like its bits once the sign is set; a negative one
// orders backwards, so all of its bits are flipped.
void AppendFloatBits(uint64_t bits, int bytes, std::string* out) {
  const uint64_t sign = uint64_t{1} << (8 * bytes - 1);
  const uint64_t mask = bytes == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * bytes)) - 1;
  bits = (bits & sign) ? (~bits & mask) : (bits | sign);
  AppendBigEndian(bits, bytes, out);
}

// Decimal: 0xFF for zero and above, 0x00 below; then the unscaled magnitude in 16 bytes,
// big-endian, every bit flipped for a negative number. `plain` carries the column's scale, so
// its digits are the unscaled magnitude.
void AppendDecimal(const std::string& plain, std::string* out) {
  const auto [negative, magnitude] = ReadDecimalDigits(plain);
  out->push_back(static_cast<char>(negative ? 0x00 : 0xFF));
  for (int i = 15; i >= 0; --i) {
    const auto b = static_cast<uint8_t>(magnitude >> (8 * i));
    out->push_back(static_cast<char>(negative ? ~b : b));
  }
}

// Replication ID: its three leading fields big-endian (they are stored little-endian), then
// the last eight bytes as stored, in two groups of eight each followed by a group mark (0x09:
// a group follows, 0x08: the last group, eight bytes long).
void AppendGuid(const std::string& raw, std::string* out) {
  static constexpr int kOrder[8] = {3, 2, 1, 0, 5, 4, 7, 6};
  for (int i : kOrder) out->push_back(raw[i]);
  out->push_back(static_cast<char>(kGuidNextGroup));
  out->append(raw, 8, 8);
  out->push_back(static_cast<char>(kGuidLastGroup));
}

Status WrongKind(const KeyColumn& column) {
  return Status(ErrorCode::kInvalidValue,
                "column " + column.name + ": value of the wrong kind for its index key");
}

}  // namespace

bool IsKeyEncodable(ColumnType type) {
  switch (type) {
    case ColumnType::kBoolean:
    case ColumnType::kGuid:
    case ColumnType::kNumeric:
    case ColumnType::kMemo:
    case ColumnType::kByte:
    case ColumnType::kInteger:
    case ColumnType::kLong:
    case ColumnType::kCurrency:
    case ColumnType::kSingle:
    case ColumnType::kDouble:
    case ColumnType::kDateTime:
    case ColumnType::kText:
      return true;
    default:
      return false;
  }
}

Status AppendKeyColumn(const KeyColumn& column, const Value& value, std::string* key) {
  const size_t start = key->size();
  if (value.is_null()) {
    key->push_back(static_cast<char>(kNullFlag));
  } else {
    key->push_back(static_cast<char>(kValueFlag));
    switch (column.type) {
      case ColumnType::kByte:
        if (value.kind() != Value::Kind::kInt) return WrongKind(column);
        key->push_back(static_cast<char>(value.int_value() & 0xFF));
        break;
      case ColumnType::kInteger:
        if (value.kind() != Value::Kind::kInt) return WrongKind(column);
        AppendSigned(value.int_value(), 2, key);
        break;
      case ColumnType::kLong:
        if (value.kind() != Value::Kind::kInt) return WrongKind(column);
        AppendSigned(value.int_value(), 4, key);
        break;
      case ColumnType::kCurrency:
        if (value.kind() != Value::Kind::kCurrency && value.kind() != Value::Kind::kInt)
          return WrongKind(column);
        AppendSigned(value.int_value(), 8, key);
        break;
      case ColumnType::kSingle: {
        if (value.kind() != Value::Kind::kDouble) return WrongKind(column);
        const float f = static_cast<float>(value.double_value());
        AppendFloatBits(std::bit_cast<uint32_t>(f), 4, key);
        break;
      }
      case ColumnType::kDouble:
      case ColumnType::kDateTime:
        if (value.kind() != Value::Kind::kDouble && value.kind() != Value::Kind::kDateTime)
          return WrongKind(column);
        AppendFloatBits(std::bit_cast<uint64_t>(value.double_value()), 8, key);
        break;
      case ColumnType::kBoolean:
        if (value.kind() != Value::Kind::kBool && value.kind() != Value::Kind::kInt)
          return WrongKind(column);
        key->push_back(static_cast<char>(value.int_value() != 0 ? kTrueKey : kFalseKey));
        break;
      case ColumnType::kNumeric:
        if (value.kind() != Value::Kind::kDecimal) return WrongKind(column);
        AppendDecimal(value.text(), key);
        break;
      case ColumnType::kGuid:
        if (value.kind() != Value::Kind::kGuid || value.text().size() != 16)
          return WrongKind(column);
        AppendGuid(value.text(), key);
        break;
      case ColumnType::kText:
      case ColumnType::kMemo: {
        if (value.kind() != Value::Kind::kText) return WrongKind(column);
        std::string text_key;
        JET_RETURN_IF_ERROR(AppendTextSortKey(value.text(), column.name, &text_key));
        key->append(text_key);
        break;
      }
      default:
        return Status(ErrorCode::kUnsupported,
                      "column " + column.name + ": the engine keeps no index on this kind");
    }
  }
  if (!column.ascending) {
    for (size_t i = start; i < key->size(); ++i) (*key)[i] = static_cast<char>(~(*key)[i]);
    if (!value.is_null()) {
      // What the product leaves as it is in a descending key: a decimal's sign, the group mark
      // inside a replication ID; a text gets a 0x00 after its flipped bytes.
      switch (column.type) {
        case ColumnType::kNumeric:
          (*key)[start + 1] = static_cast<char>(~(*key)[start + 1]);
          break;
        case ColumnType::kGuid:
          (*key)[start + 9] = static_cast<char>(kGuidNextGroup);
          break;
        case ColumnType::kText:
        case ColumnType::kMemo:
          key->push_back(static_cast<char>(kEndOfValue));
          break;
        default:
          break;
      }
    }
  }
  return Status::Ok();
}

Result<std::string> EncodeIndexKey(const std::vector<KeyColumn>& columns,
                                   const std::vector<Value>& values) {
  std::string key;
  for (size_t i = 0; i < columns.size(); ++i) {
    JET_RETURN_IF_ERROR(AppendKeyColumn(columns[i], values[i], &key));
  }
  return key;
}

}  // namespace jet
