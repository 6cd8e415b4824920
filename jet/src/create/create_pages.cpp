// Data pages and page usage maps of a new file.
//
// Data page: type 0x01, free space (u16), owning definition page (u32), a write stamp (u32,
// zero), the row count (u16) and the row offsets (u16 each); rows fill the page from its end.
#include "create/create_pages.h"

#include "format/data_page.h"

namespace jet::create {

namespace {

constexpr size_t kDataHeaderSize = DataPage::kSlotTableOffset;
constexpr size_t kMapBitmapSize = 64;

}  // namespace

DataPageBuilder::DataPageBuilder(uint32_t owner) : owner_(owner), page_(kPageSize, '\0') {}

bool DataPageBuilder::Add(std::string_view row) {
  const size_t top = offsets_.empty() ? kPageSize : offsets_.back();
  const size_t header_end = kDataHeaderSize + 2 * (offsets_.size() + 1);
  if (row.size() > top || top - row.size() < header_end) return false;
  const size_t at = top - row.size();
  PutBytes(page_, at, row);
  offsets_.push_back(static_cast<uint16_t>(at));
  return true;
}

PageImage DataPageBuilder::Finish() const {
  PageImage page = page_;
  PutU8(page, 0, kDataPageType);
  PutU8(page, 1, 0x01);
  const size_t top = offsets_.empty() ? kPageSize : offsets_.back();
  PutU16(page, DataPage::kFreeSpaceOffset,
         static_cast<uint16_t>(top - kDataHeaderSize - 2 * offsets_.size()));
  PutU32(page, DataPage::kOwnerOffset, owner_);
  PutU32(page, DataPage::kStampOffset, 0);
  PutU16(page, DataPage::kRowCountOffset, static_cast<uint16_t>(offsets_.size()));
  for (size_t i = 0; i < offsets_.size(); ++i) PutU16(page, kDataHeaderSize + 2 * i, offsets_[i]);
  return page;
}

Result<std::string> EncodeUsageMap(const std::vector<uint32_t>& pages) {
  std::string map(1 + 4 + kMapBitmapSize, '\0');
  // Kind 0 and first page 0 are the zero bytes already there.
  for (uint32_t p : pages) {
    if (p >= kInlineMapPages)
      return Status(ErrorCode::kUnsupported, "page " + std::to_string(p) +
                                                 " lies beyond what a new file's usage map covers");
    map[5 + p / 8] = static_cast<char>(map[5 + p / 8] | (1 << (p % 8)));
  }
  return map;
}

std::string EncodeFreePageMap(uint32_t page_count) {
  std::string map(1 + 4 + kMapBitmapSize, '\0');
  for (uint32_t p = page_count; p < kInlineMapPages; ++p)
    map[5 + p / 8] = static_cast<char>(map[5 + p / 8] | (1 << (p % 8)));
  return map;
}

}  // namespace jet::create
