// Page allocation; see page_allocator.h.
#include "write/page_allocator.h"

#include "util/invariant.h"
#include "write/usage_map_edit.h"

namespace jet {

Result<uint32_t> FileAllocator::TakeFreePage(Save* save, uint32_t floor) {
  UsageMapEdit free_map;
  JET_RETURN_IF_ERROR(UsageMapEdit::LoadFreePageMap(save, save->page_count(), &free_map));
  uint32_t page = 0;
  for (uint32_t p : free_map.Pages()) {
    if (p > floor && p > 1 && p < save->page_count()) {
      page = p;
      break;
    }
  }
  if (page == 0) page = save->AppendPage();
  // Above the floor, which is a page of the file: a new page at the end is above it too.
  JET_INVARIANT(page > floor && page > 1);
  // The free map also marks pages past the end of the file as free; take the page out.
  auto taken = free_map.Set(save, page, false);
  if (!taken.ok()) return taken.status();
  save->Write(page, std::string(save->page_size(), '\0'));
  return page;
}

Result<uint32_t> FileAllocator::Allocate(PageStore* store, uint32_t usage_map) {
  auto* save = static_cast<Save*>(store);
  auto page = TakeFreePage(save, floor_);
  if (!page.ok()) return page.status();
  if (usage_map != 0) {
    UsageMapEdit owner;
    JET_RETURN_IF_ERROR(UsageMapEdit::Load(save, usage_map, &owner));
    auto recorded = owner.Set(save, *page, true, [&]() -> Result<uint32_t> {
      auto map_page = TakeFreePage(save, 0);
      return map_page;
    });
    if (!recorded.ok()) return recorded.status();
    if (!*recorded) {
      return Status(ErrorCode::kUnsupported,
                    "the usage map in row " + std::to_string(usage_map >> 8) + ":" +
                        std::to_string(usage_map & 0xFF) + " cannot record page " +
                        std::to_string(*page) + "; compact the database");
    }
  }
  return page;
}

Status FileAllocator::Free(PageStore* store, uint32_t page, uint32_t usage_map) {
  auto* save = static_cast<Save*>(store);
  if (usage_map != 0) {
    UsageMapEdit owner;
    JET_RETURN_IF_ERROR(UsageMapEdit::Load(save, usage_map, &owner));
    auto cleared = owner.Set(save, page, false);
    if (!cleared.ok()) return cleared.status();
  }
  JET_RETURN_IF_ERROR(save->Write(page, std::string(save->page_size(), '\0')));
  UsageMapEdit free_map;
  JET_RETURN_IF_ERROR(UsageMapEdit::LoadFreePageMap(save, save->page_count(), &free_map));
  // A page the free map cannot record stays unused until the file is compacted.
  auto recorded = free_map.Set(save, page, true);
  return recorded.ok() ? Status::Ok() : recorded.status();
}

}  // namespace jet
