// Following long value references: inline, single page and chained.
#include "read/long_value.h"

#include <string>

#include "format/data_page.h"
#include "format/page_format.h"
#include "util/coding.h"
#include "util/errors.h"

namespace jet {

namespace {

// The bytes of the long value row `where`; `from` is the page that referred to it.
Status LongValueRow(Pager& pager, RowPointer where, uint32_t from, PageRef* keep,
                    const uint8_t** data, size_t* size) {
  Result<PageRef> ref = pager.ReadTyped(where.page, PageType::kData, from, "a long value");
  if (!ref.ok()) return ref.status();
  const Page& page = **ref;
  uint16_t count = 0;
  JET_RETURN_IF_ERROR(DataPage::SlotCount(page, pager.path(), &count));
  if (where.slot >= count) {
    return CorruptPage(pager.path(), from,
                       "a long value points to row " + std::to_string(where.slot) + " of page " +
                           std::to_string(where.page) + ", which has " + std::to_string(count));
  }
  DataPage::Slot slot;
  if (!DataPage::ReadSlot(page, count, where.slot, &slot)) {
    return DataPage::SlotError(page, where.slot, pager.path());
  }
  if (slot.deleted) {
    return CorruptPage(pager.path(), from,
                       "a long value points to deleted row " + std::to_string(where.slot) +
                           " of page " + std::to_string(where.page));
  }
  *data = page.bytes + slot.start;
  *size = static_cast<size_t>(slot.end - slot.start);
  *keep = std::move(*ref);
  return Status::Ok();
}

}  // namespace

Status ReadLongValue(Pager& pager, uint32_t row_page, const uint8_t* ref, size_t size,
                     std::string* out) {
  if (size < LongValueRef::kSize) {
    return CorruptPage(pager.path(), row_page,
                       "a long value reference is " + std::to_string(size) + " bytes, not 12");
  }
  const uint32_t head = GetU32(ref);
  const uint32_t length = head & LongValueRef::kLengthMask;
  if (head & LongValueRef::kInlineFlag) {
    if (length > size - LongValueRef::kSize) {
      return CorruptPage(pager.path(), row_page,
                         "an inline long value claims " + std::to_string(length) +
                             " bytes but the row holds " +
                             std::to_string(size - LongValueRef::kSize));
    }
    out->append(reinterpret_cast<const char*>(ref + LongValueRef::kSize), length);
    return Status::Ok();
  }
  // A value cannot be longer than the file that holds it.
  if (static_cast<uint64_t>(length) > static_cast<uint64_t>(pager.page_count()) * kPageSize) {
    return CorruptPage(
        pager.path(), row_page,
        "a long value claims " + std::to_string(length) + " bytes, more than the file holds");
  }
  RowPointer where = RowPointer::FromRaw(GetU32(ref + 4));
  PageRef keep;
  const uint8_t* data = nullptr;
  size_t row_size = 0;
  if (head & LongValueRef::kSinglePageFlag) {
    JET_RETURN_IF_ERROR(LongValueRow(pager, where, row_page, &keep, &data, &row_size));
    if (row_size < length) {
      return CorruptPage(pager.path(), where.page,
                         "a long value of " + std::to_string(length) + " bytes has a row of " +
                             std::to_string(row_size));
    }
    out->append(reinterpret_cast<const char*>(data), length);
    return Status::Ok();
  }
  // Chained: every row gives at least one byte or the chain ends, so at most `length` hops.
  size_t remaining = length;
  uint32_t from = row_page;
  out->reserve(out->size() + length);
  while (remaining > 0) {
    if (where.page == 0) {
      return CorruptPage(pager.path(), from,
                         "a long value chain ends " + std::to_string(remaining) + " bytes early");
    }
    JET_RETURN_IF_ERROR(LongValueRow(pager, where, from, &keep, &data, &row_size));
    if (row_size <= LongValueRef::kChainPointerSize) {
      return CorruptPage(pager.path(), where.page, "a long value chain has an empty row");
    }
    const size_t part = row_size - LongValueRef::kChainPointerSize;
    const size_t take = part < remaining ? part : remaining;
    out->append(reinterpret_cast<const char*>(data + LongValueRef::kChainPointerSize), take);
    remaining -= take;
    from = where.page;
    where = RowPointer::FromRaw(GetU32(data));
  }
  return Status::Ok();
}

}  // namespace jet
