// Page usage maps; see usage_map.h for the layout.
#include "write/usage_map_edit.h"

#include <algorithm>
#include <cstring>

#include "format/row_page.h"
#include "util/coding.h"
#include "util/invariant.h"

namespace jet {

namespace {

// Loads a set of pages from its map row, answers questions from the copy in memory, and writes
// each change back through the PageStore. Load fills either first_ and bits_ or the parallel lists
// map_pages_ and map_bits_, and inline_ tells which pair counts. Set changes the bits and then
// stores the row or the one map page concerned, after moving the inline window or going through
// ConvertToReference where the page lies outside it. The row keeps its byte length throughout, and
// that length bounds both the inline window and the number of map pointers.
constexpr size_t kMapPageHeader = 4;
constexpr int kMaxMapPages = 1 << 16;

// Bits run low first: i = 10 is bit 2 of byte 1. The caller keeps i below bits.size() * 8, as
// nothing is checked here.
bool Bit(const std::string& bits, size_t i) {
  return (static_cast<uint8_t>(bits[i / 8]) >> (i % 8)) & 1;
}
void SetBit(std::string* bits, size_t i, bool on) {
  auto b = static_cast<uint8_t>((*bits)[i / 8]);
  b = on ? static_cast<uint8_t>(b | (1u << (i % 8))) : static_cast<uint8_t>(b & ~(1u << (i % 8)));
  (*bits)[i / 8] = static_cast<char>(b);
}

// Where a map row lies on its page.
Status RowSpan(const std::string& page, uint32_t row, size_t* start, size_t* end) {
  // A row pointer of 0x103 splits into page 1, slot 3.
  const uint32_t number = row >> 8;
  const uint16_t slot = row & 0xFF;
  if (page.size() < kDataPageHeader || static_cast<uint8_t>(page[0]) != kDataPageType) {
    return Status(ErrorCode::kCorrupt,
                  "usage map page " + std::to_string(number) + " is not a data page");
  }
  // Rows are packed from the end of the page downwards, so a row ends where the slot before it
  // starts, and slot 0 ends at the page's end. On a 4096-byte page with slot 0 at 4000, that row
  // spans 4000 to 4096. The mask strips the flag bits kept beside each offset.
  const uint16_t count = GetU16(page, DataPage::kRowCountOffset);
  if (slot >= count) {
    return Status(ErrorCode::kCorrupt, "usage map page " + std::to_string(number) +
                                           " has no slot " + std::to_string(slot));
  }
  *start = GetU16(page, kDataPageHeader + 2u * slot) & kSlotOffsetMask;
  *end =
      slot == 0 ? page.size() : (GetU16(page, kDataPageHeader + 2u * (slot - 1)) & kSlotOffsetMask);
  // Five bytes are the kind byte plus one 4-byte number, so callers may read or write the number
  // at start + 1 without a check of their own.
  if (*start >= *end || *end > page.size() || *end - *start < 5) {
    return Status(ErrorCode::kCorrupt, "usage map row " + std::to_string(number) + ":" +
                                           std::to_string(slot) + " out of bounds");
  }
  return Status::Ok();
}

}  // namespace

Status UsageMapEdit::Load(PageStore* store, uint32_t row, UsageMapEdit* out) {
  return Load(store, row, 0, out);
}

Status UsageMapEdit::LoadFreePageMap(PageStore* store, uint32_t page_count, UsageMapEdit* out) {
  return Load(store, kFreePageMapRow, page_count, out);
}

Status UsageMapEdit::Load(PageStore* store, uint32_t row, uint32_t pointer_limit,
                          UsageMapEdit* out) {
  // Everything is gathered in a local map and moved to *out at the very end, so a failed load
  // leaves *out as it was.
  UsageMapEdit map;
  map.row_ = row;
  map.page_size_ = store->page_size();
  std::string page;
  JET_RETURN_IF_ERROR(store->Read(row >> 8, &page));
  size_t start = 0, end = 0;
  JET_RETURN_IF_ERROR(RowSpan(page, row, &start, &end));
  // The row is read where it lies: `start` is its kind byte, `end` where it stops.
  const uint8_t kind = static_cast<uint8_t>(page[start]);
  if (kind == 0) {
    map.inline_ = true;
    map.first_ = GetU32(page, start + 1);
    // All the rest of the row is bits, which fixes the window: a 69-byte row has 64 bytes of bits
    // and covers 512 pages.
    map.bits_.assign(page, start + 5, end - start - 5);
  } else if (kind == 1) {
    map.inline_ = false;
    const size_t pointers = (end - start - 1) / 4;
    map.map_pages_.reserve(pointers);
    map.map_bits_.reserve(pointers);
    std::string mp;
    for (size_t at = start + 1; at + 4 <= end; at += 4) {
      const uint32_t p = GetU32(page, at);
      map.map_pages_.push_back(p);
      std::string bits;
      // A pointer that is not followed still gets an entry in both lists, with empty bits, so that
      // index k means the same map page in each and StoreRow can write the pointer back.
      if (p != 0 && (pointer_limit == 0 || p < pointer_limit)) {
        JET_RETURN_IF_ERROR(store->Read(p, &mp));
        if (static_cast<uint8_t>(mp[0]) != kUsageMapPageType) {
          return Status(ErrorCode::kCorrupt,
                        "page " + std::to_string(p) + " is not a usage map page");
        }
        bits.assign(mp, kMapPageHeader);
      }
      map.map_bits_.push_back(std::move(bits));
    }
  } else {
    return Status(ErrorCode::kCorrupt, "usage map row " + std::to_string(row >> 8) + ":" +
                                           std::to_string(row & 0xFF) + " of unknown kind " +
                                           std::to_string(kind));
  }
  *out = std::move(map);
  return Status::Ok();
}

bool UsageMapEdit::Contains(uint32_t page) const {
  if (inline_) {
    // The lower bound is tested first because the unsigned subtraction would wrap for a page below
    // first_.
    if (page < first_ || page - first_ >= bits_.size() * 8) return false;
    return Bit(bits_, page - first_);
  }
  // Pages covered by one map page: with 4096-byte pages (4096 - 4) * 8 = 32736, so page 40000 is
  // bit 7264 of map page 1.
  const size_t per = (page_size_ - kMapPageHeader) * 8;
  const size_t k = page / per;
  if (k >= map_bits_.size() || map_bits_[k].empty()) return false;
  return Bit(map_bits_[k], page % per);
}

std::vector<uint32_t> UsageMapEdit::Pages() const {
  std::vector<uint32_t> out;
  // Whole zero words and bytes are skipped: maps are mostly empty.
  auto collect = [&out](const std::string& bits, size_t base) {
    for (size_t byte = 0; byte < bits.size(); ++byte) {
      if (byte % 8 == 0 && byte + 8 <= bits.size()) {
        uint64_t word = 0;
        // The word is only compared with zero, so its byte order does not matter; memcpy allows
        // for an unaligned start.
        std::memcpy(&word, bits.data() + byte, 8);
        if (word == 0) {
          // The loop's own increment adds the eighth byte.
          byte += 7;
          continue;
        }
      }
      const auto b = static_cast<uint8_t>(bits[byte]);
      if (b == 0) continue;
      for (int i = 0; i < 8; ++i)
        if ((b >> i) & 1) out.push_back(static_cast<uint32_t>(base + byte * 8 + i));
    }
  };
  if (inline_) {
    collect(bits_, first_);
    return out;
  }
  const size_t per = (page_size_ - kMapPageHeader) * 8;
  for (size_t k = 0; k < map_bits_.size(); ++k) collect(map_bits_[k], k * per);
  return out;
}

std::optional<uint32_t> UsageMapEdit::Before(uint64_t limit) const {
  // The highest bit set in `bits` for a page below `limit`; whole zero words and bytes skipped.
  auto highest = [limit](const std::string& bits, uint64_t base) -> std::optional<uint32_t> {
    if (limit <= base) return std::nullopt;
    // `bit` is an exclusive upper bound, cut to the limit. With base 0 and limit 20 the search
    // tests bits 19 down to 16 one by one and can skip whole bytes from there.
    size_t bit = static_cast<size_t>(std::min<uint64_t>(bits.size() * 8, limit - base));
    while (bit > 0) {
      if (bit % 8 == 0) {
        const size_t byte = bit / 8 - 1;
        // A block is skipped only when this byte is its last one, so byte - 31 cannot fall before
        // the start of the string.
        if (byte % 32 == 31) {
          uint64_t words[4];
          std::memcpy(words, bits.data() + byte - 31, 32);
          if ((words[0] | words[1] | words[2] | words[3]) == 0) {
            bit -= 256;
            continue;
          }
        }
        if (byte % 8 == 7) {
          uint64_t word = 0;
          std::memcpy(&word, bits.data() + byte - 7, 8);
          if (word == 0) {
            bit -= 64;
            continue;
          }
        }
        if (bits[byte] == 0) {
          bit -= 8;
          continue;
        }
      }
      --bit;
      if (Bit(bits, bit)) return static_cast<uint32_t>(base + bit);
    }
    return std::nullopt;
  };
  if (inline_) return highest(bits_, first_);
  const size_t per = (page_size_ - kMapPageHeader) * 8;
  // Later map pages hold higher page numbers, so the first hit is the answer.
  for (size_t k = map_bits_.size(); k-- > 0;) {
    if (auto page = highest(map_bits_[k], static_cast<uint64_t>(k) * per)) return page;
  }
  return std::nullopt;
}

// The row is located afresh on the page as the store now holds it, and only bytes inside its old
// span are replaced, so neighbouring rows stay put. The bits of reference map pages are not
// written here; callers write those pages themselves.
Status UsageMapEdit::StoreRow(PageStore* store) {
  std::string page;
  JET_RETURN_IF_ERROR(store->Read(row_ >> 8, &page));
  size_t start = 0, end = 0;
  JET_RETURN_IF_ERROR(RowSpan(page, row_, &start, &end));
  if (inline_) {
    page[start] = 0;
    PutU32(page, start + 1, first_);
    page.replace(start + 5, bits_.size(), bits_);
  } else {
    page[start] = 1;
    for (size_t k = 0; k < map_pages_.size(); ++k) PutU32(page, start + 1 + 4 * k, map_pages_[k]);
  }
  return store->Write(row_ >> 8, page);
}

Status UsageMapEdit::ConvertToReference(PageStore* store,
                                        const std::function<Result<uint32_t>()>& new_map_page) {
  // The same row, as a list of map pages: one 4-byte page number per 4 bytes after the kind.
  const std::vector<uint32_t> pages = Pages();
  // Must be worked out while bits_ still has the row's size. A 69-byte row gives (69 - 1) / 4 = 17
  // pointers. Pages() is likewise taken above, before inline_ flips, since it reads whichever form
  // inline_ names.
  const size_t row_size = 5 + bits_.size();
  inline_ = false;
  map_pages_.assign((row_size - 1) / 4, 0);
  map_bits_.assign(map_pages_.size(), std::string());
  const size_t per = (page_size_ - kMapPageHeader) * 8;
  for (uint32_t p : pages) {
    const size_t k = p / per;
    if (k >= map_pages_.size()) return Status(ErrorCode::kUnsupported, "page beyond any usage map");
    // Map pages are allocated on first need, so a stretch with no recorded page costs none and
    // keeps pointer 0.
    if (map_pages_[k] == 0) {
      auto fresh = new_map_page();
      if (!fresh.ok()) return fresh.status();
      map_pages_[k] = *fresh;
      map_bits_[k].assign(page_size_ - kMapPageHeader, '\0');
    }
    SetBit(&map_bits_[k], p % per, true);
  }
  for (size_t k = 0; k < map_pages_.size(); ++k) {
    if (map_pages_[k] == 0) continue;
    std::string mp(page_size_, '\0');
    mp[0] = static_cast<char>(kUsageMapPageType);
    mp[1] = 0x01;
    mp.replace(kMapPageHeader, map_bits_[k].size(), map_bits_[k]);
    JET_RETURN_IF_ERROR(store->Write(map_pages_[k], mp));
  }
  // The rest of the old bit map becomes unused pointers (zero).
  std::string page;
  JET_RETURN_IF_ERROR(store->Read(row_ >> 8, &page));
  size_t start = 0, end = 0;
  JET_RETURN_IF_ERROR(RowSpan(page, row_, &start, &end));
  // StoreRow writes whole pointers only. In a 71-byte row, 17 of them leave 2 bytes over, which
  // would otherwise keep old bits.
  std::fill(page.begin() + static_cast<long>(start), page.begin() + static_cast<long>(end), '\0');
  JET_RETURN_IF_ERROR(store->Write(row_ >> 8, page));
  // The reference map holds the very pages the inline one did.
  JET_INVARIANT(Pages() == pages);
  return StoreRow(store);
}

Result<bool> UsageMapEdit::Set(PageStore* store, uint32_t page, bool on,
                               const std::function<Result<uint32_t>()>& new_map_page) {
  // Nothing is written when the set already agrees, so repeated calls cost no page write.
  if (Contains(page) == on) return true;
  if (inline_) {
    const size_t window = bits_.size() * 8;
    if (page < first_ || page - first_ >= window) {
      if (!on) return true;
      // Move the window when every recorded page and the new one fit in it.
      std::vector<uint32_t> pages = Pages();
      uint32_t low = page, high = page;
      for (uint32_t p : pages) {
        low = std::min(low, p);
        high = std::max(high, p);
      }
      // The window starts on a multiple of 8. With a 512-page window, pages 1003 and 1500 give low
      // = 1000 and a span of 500, which fits; 1512 in place of 1500 would give 512 and not fit.
      low -= low % 8;
      if (high - low >= window) {
        if (!new_map_page) return false;
        JET_RETURN_IF_ERROR(ConvertToReference(store, new_map_page));
        // The second call finds inline_ false and takes the reference branch, so it goes no
        // deeper.
        return Set(store, page, on, new_map_page);
      }
      first_ = low;
      // Bits are relative to first_, so each page is set again against the new start; the string
      // keeps its length because the row cannot grow.
      bits_.assign(bits_.size(), '\0');
      for (uint32_t p : pages) SetBit(&bits_, p - first_, true);
    }
    // Inside the window, moved or not: the bit lies within the row.
    JET_INVARIANT(page >= first_ && page - first_ < bits_.size() * 8);
    SetBit(&bits_, page - first_, on);
    JET_RETURN_IF_ERROR(StoreRow(store));
    JET_INVARIANT(Contains(page) == on);
    return true;
  }
  const size_t per = (page_size_ - kMapPageHeader) * 8;
  const size_t k = page / per;
  // The row has no room for another pointer, so a page past the last one cannot be recorded.
  if (k >= map_pages_.size()) return on ? false : true;
  if (map_bits_[k].empty()) {
    if (!on) return true;
    if (!new_map_page || static_cast<int>(k) >= kMaxMapPages) return false;
    auto fresh = new_map_page();
    if (!fresh.ok()) return fresh.status();
    map_pages_[k] = *fresh;
    map_bits_[k].assign(page_size_ - kMapPageHeader, '\0');
    // The new pointer goes into the row here; the map page it names is written below, once the bit
    // is set.
    JET_RETURN_IF_ERROR(StoreRow(store));
  }
  SetBit(&map_bits_[k], page % per, on);
  JET_INVARIANT(Contains(page) == on);
  // The map page is built whole from map_bits_[k] without reading it first, so its last two header
  // bytes come out as zero.
  std::string mp(page_size_, '\0');
  mp[0] = static_cast<char>(kUsageMapPageType);
  mp[1] = 0x01;
  mp.replace(kMapPageHeader, map_bits_[k].size(), map_bits_[k]);
  JET_RETURN_IF_ERROR(store->Write(map_pages_[k], mp));
  return true;
}

}  // namespace jet
