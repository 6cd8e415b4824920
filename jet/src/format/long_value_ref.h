// Long values (Memo and OLE): a 12-byte reference in the row, the bytes inline or on pages.
// Read by read/long_value.h, written and freed by write/long_value_store.h.
//
// The reference, as stored in the row's variable part:
//   +0  4  length in the low 30 bits; the top two bits say where the bytes are:
//          0x80000000 inline, right after this reference, in the row itself
//          0x40000000 in one row of a long value page ("single page")
//          0x00000000 in a chain of rows on long value pages
//   +4  4  row pointer to the (first) long value row, when not inline
//   +8  4  unknown
// A chained row starts with a 4-byte row pointer to the next row (0 at the end), then its part
// of the bytes. Long value rows live on data pages whose owner field reads "LVAL".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace jet {

struct LongValueRef {
  static constexpr size_t kSize = 12;
  static constexpr uint32_t kInlineFlag = 0x80000000;
  static constexpr uint32_t kSinglePageFlag = 0x40000000;
  static constexpr uint32_t kLengthMask = 0x3FFFFFFF;
  static constexpr size_t kChainPointerSize = 4;
};

// The field of a long value kept in the row itself: the reference (its length with the inline
// flag, no page) followed by the bytes. The writer keeps a short value so; a new file's rows
// keep every long value so.
std::string InlineLongValueField(std::string_view bytes);

}  // namespace jet
