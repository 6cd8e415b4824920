// Row encoding; see row_encoder.h.
#include "format/row_encoder.h"

#include <bit>
#include <cstring>

#include "util/invariant.h"

namespace jet {

namespace {

// Turns column values into the stored bytes of one table row: column count, fixed part, variable
// values, an offset table when there are variable slots, and the presence mask. EncodeRow fills
// the fixed part at given offsets, then appends variable values slot by slot, noting where each
// begins, because the offset table can only be written once all are placed. Text and decimals pass
// through their own encoders, and long values through a callback told how much room is left.
// Numbers go out low byte first, and the first failing column ends the encoding with its status.
void Put(std::string* b, size_t at, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) (*b)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Append(std::string* b, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Calls `use` with each code point of UTF-8 text, in order; malformed bytes become U+FFFD. The
// text is decoded where it lies: a long memo needs no copy of its code points.
template <typename Use>
void ForEachCodePoint(const std::string& s, Use use) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length; 0 marks a byte that cannot start one, such as a
    // stray continuation byte.
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A sequence cut off by the end of the text also lands here. Only one byte is skipped, so
    // decoding resumes at the very next one.
    if (n == 0 || i + n > s.size()) {
      use(0xFFFDu);
      ++i;
      continue;
    }
    // The mask strips the length bits from the lead byte: for C3 A9, n is 2 and C3 & 1F is 3, then
    // 3 << 6 | 29 gives E9.
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    use(cp);
    i += n;
  }
}

Status TooLong(const std::string& what) { return Status(ErrorCode::kInvalidValue, what); }

}  // namespace

// Walks the text twice: first to choose the form and count its units, then to write. The one-byte
// form is marked by a leading FF FE; empty text stays empty, without the marker.
std::string EncodeStoredText(const std::string& utf8, bool compressible) {
  bool one_byte = compressible && !utf8.empty();
  size_t units = 0;  // UTF-16 code units
  ForEachCodePoint(utf8, [&](uint32_t cp) {
    // A single zero or code point above FF puts the whole text in the two-byte form.
    one_byte = one_byte && cp >= 0x01 && cp <= 0xFF;
    units += cp >= 0x10000 ? 2 : 1;
  });
  std::string out;
  if (one_byte) {
    out.reserve(2 + units);
    out.push_back(static_cast<char>(0xFF));
    out.push_back(static_cast<char>(0xFE));
    ForEachCodePoint(utf8, [&](uint32_t cp) { out.push_back(static_cast<char>(cp)); });
    return out;
  }
  out.reserve(2 * units);
  ForEachCodePoint(utf8, [&](uint32_t cp) {
    if (cp >= 0x10000) {
      // Code points past FFFF become a surrogate pair: 1F600 less 10000 is F600, giving D83D and
      // DE00.
      cp -= 0x10000;
      Append(&out, 0xD800 + (cp >> 10), 2);
      Append(&out, 0xDC00 + (cp & 0x3FF), 2);
    } else {
      Append(&out, cp, 2);
    }
  });
  return out;
}

// Everything but digits and the minus sign is skipped, the decimal point included: "-12.50" gives
// negative and 1250.
DecimalDigits ReadDecimalDigits(const std::string& plain) {
  DecimalDigits digits;
  for (char c : plain) {
    if (c == '-')
      digits.negative = true;
    else if (c >= '0' && c <= '9')
      digits.magnitude = digits.magnitude * 10 + static_cast<unsigned>(c - '0');
  }
  // Zero never carries a sign, so "-0.00" and "0.00" encode alike.
  digits.negative = digits.negative && digits.magnitude != 0;
  return digits;
}

std::string EncodeDecimal(const std::string& plain, uint8_t /*scale*/) {
  // The text already carries the column's scale; its digits are the unscaled magnitude.
  const auto [negative, magnitude] = ReadDecimalDigits(plain);
  std::string out(17, '\0');
  out[0] = static_cast<char>(negative ? 0x80 : 0x00);
  // Four 32-bit little-endian words, the most significant first.
  for (int w = 0; w < 4; ++w) {
    // Word 0 takes the top 32 bits. A magnitude of 1250 (4E2) fills only the last word, so bytes
    // 13 to 16 read E2 04 00 00.
    const uint32_t word = static_cast<uint32_t>(magnitude >> (32 * (3 - w)));
    Put(&out, 1 + 4 * w, word, 4);
  }
  return out;
}

Result<std::string> EncodeRow(const RowShape& shape, const std::vector<Value>& values,
                              const LongValueStore& long_values) {
  // REQUIRES: one value for each of the shape's columns.
  JET_INVARIANT(values.size() == shape.columns.size());
  const size_t mask_size = (static_cast<size_t>(shape.column_count) + 7) / 8;
  // Sized up front and zeroed, so the fixed columns can be written in any order and a null one
  // leaves zeros behind.
  std::string row(2 + shape.fixed_size, '\0');
  Put(&row, 0, shape.column_count, 2);
  std::string mask(mask_size, '\0');
  auto set_present = [&](uint16_t number) {
    // Column 10 sets bit 2 of mask byte 1.
    mask[number / 8] = static_cast<char>(mask[number / 8] | (1 << (number % 8)));
  };

  // Fixed part.
  for (size_t i = 0; i < shape.columns.size(); ++i) {
    const RowColumn& c = shape.columns[i];
    const Value& v = values[i];
    if (c.number >= shape.column_count) {
      return Status(ErrorCode::kCorrupt, "column " + c.name + " lies outside the row's columns");
    }
    if (c.type == ColumnType::kBoolean) {
      // A boolean has no bytes in the row: its mask bit is the value, so null and false are stored
      // alike.
      if (!v.is_null() && v.bool_value()) set_present(c.number);
      continue;
    }
    if (!c.fixed || v.is_null()) continue;
    const size_t at = 2 + c.fixed_offset;
    if (at + c.length > row.size()) {
      return Status(ErrorCode::kCorrupt, "column " + c.name + " lies outside the fixed part");
    }
    switch (c.type) {
      case ColumnType::kByte:
        Put(&row, at, static_cast<uint64_t>(v.int_value()), 1);
        break;
      case ColumnType::kInteger:
        Put(&row, at, static_cast<uint64_t>(v.int_value()), 2);
        break;
      case ColumnType::kLong:
        Put(&row, at, static_cast<uint64_t>(v.int_value()), 4);
        break;
      case ColumnType::kCurrency:
        Put(&row, at, static_cast<uint64_t>(v.int_value()), 8);
        break;
      case ColumnType::kSingle:
        Put(&row, at, std::bit_cast<uint32_t>(static_cast<float>(v.double_value())), 4);
        break;
      case ColumnType::kDouble:
      case ColumnType::kDateTime:
        Put(&row, at, std::bit_cast<uint64_t>(v.double_value()), 8);
        break;
      case ColumnType::kGuid:
        row.replace(at, 16, v.text().substr(0, 16));
        break;
      case ColumnType::kNumeric:
        row.replace(at, 17, EncodeDecimal(v.text(), c.scale));
        break;
      case ColumnType::kText: {
        // Fixed-length text: padded with blanks to the column's length.
        std::string stored = EncodeStoredText(v.text(), false);
        while (stored.size() < c.length) Append(&stored, ' ', 2);
        // Padding adds two bytes at a time and may overshoot an odd length; the cut keeps the
        // replacement exactly as long as the column, so later offsets do not shift.
        row.replace(at, c.length, stored.substr(0, c.length));
        break;
      }
      default:
        return Status(ErrorCode::kUnsupported,
                      "column " + c.name + ": fixed column of an unknown kind");
    }
    set_present(c.number);
  }

  // Variable part, in offset-table order.
  std::vector<uint16_t> starts(shape.var_slots + 1, 0);
  std::vector<int> by_slot(shape.var_slots, -1);
  for (size_t i = 0; i < shape.columns.size(); ++i) {
    const RowColumn& c = shape.columns[i];
    if (c.fixed || c.type == ColumnType::kBoolean) continue;
    if (c.var_index >= shape.var_slots) {
      return Status(ErrorCode::kCorrupt, "column " + c.name + " has no slot in the offset table");
    }
    by_slot[c.var_index] = static_cast<int>(i);
  }
  // Counted before any value is placed, because long values need to know the room left. Three
  // slots take 2 + 2 * 4 = 10 bytes besides the mask.
  const size_t trailer = mask_size + (shape.var_slots > 0 ? 2 + 2 * (shape.var_slots + 1) : 0);
  for (uint16_t slot = 0; slot < shape.var_slots; ++slot) {
    // Recorded before the null check, so a slot without a value starts where the next one does and
    // has zero length.
    starts[slot] = static_cast<uint16_t>(row.size());
    const int i = by_slot[slot];
    if (i < 0 || values[i].is_null()) continue;
    const RowColumn& c = shape.columns[i];
    const Value& v = values[i];
    std::string stored;
    switch (c.type) {
      case ColumnType::kText:
        stored = EncodeStoredText(v.text(), c.compressible);
        break;
      case ColumnType::kBinary:
        stored = v.text();
        break;
      // The product may keep these kinds in the variable part too, in the same form.
      case ColumnType::kNumeric:
        stored = EncodeDecimal(v.text(), c.scale);
        break;
      case ColumnType::kGuid:
        stored = v.text().substr(0, 16);
        break;
      case ColumnType::kMemo:
      case ColumnType::kOle: {
        const std::string bytes =
            c.type == ColumnType::kMemo ? EncodeStoredText(v.text(), c.compressible) : v.text();
        const size_t used = row.size() + trailer;
        // Both sizes are unsigned, so the subtraction is guarded: a full row offers 0 rather than
        // a huge number.
        const size_t room = used < kMaxRowSize ? kMaxRowSize - used : 0;
        auto ref = long_values(c, bytes, room);
        if (!ref.ok()) return ref.status();
        stored = std::move(*ref);
        break;
      }
      default:
        return Status(ErrorCode::kUnsupported,
                      "column " + c.name + ": variable column of an unknown kind");
    }
    // A variable Decimal or Replication ID always takes its full form, whatever the length the
    // definition gives it.
    const bool sized = c.type == ColumnType::kText || c.type == ColumnType::kBinary;
    // A length of 0 means no limit. Text may run two bytes over, the size of the FF FE marker:
    // with length 20, 22 stored bytes pass and 23 fail.
    if (sized && c.length != 0 && stored.size() > c.length &&
        !(c.type == ColumnType::kText && stored.size() <= 2u + c.length)) {
      return TooLong("column " + c.name + ": value longer than the column");
    }
    row += stored;
    // Set for an empty value too; the bit alone tells it from null, as both take no bytes.
    set_present(c.number);
  }
  starts[shape.var_slots] = static_cast<uint16_t>(row.size());
  if (row.size() + trailer > kMaxRowSize) {
    return TooLong("row of " + std::to_string(row.size() + trailer) +
                   " bytes is larger than a data page can hold");
  }
  if (shape.var_slots > 0) {
    // Offsets go out last to first, the end of the data leading. With a fixed part of 4 bytes and
    // values of 3 and 5, the table reads 14, 9, 6, then the slot count 2.
    for (int k = shape.var_slots; k >= 0; --k) Append(&row, starts[k], 2);
    Append(&row, shape.var_slots, 2);
  }
  row += mask;
  return row;
}

}  // namespace jet
