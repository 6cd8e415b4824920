// FileAllocator: gives out pages from the file's free page map, or from the end of the file,
// and records them in the usage map of the structure that takes them.
//
// Data pages must keep table order (a new page comes after every page that holds a live row),
// so a caller can set a floor: no page at or below it is given out.
#pragma once

#include <cstdint>

#include "write/save.h"

namespace jet {

class FileAllocator : public PageAllocator {
 public:
  // Pages given out from now on lie above `floor` (0: anywhere).
  void set_floor(uint32_t floor) { floor_ = floor; }

  Result<uint32_t> Allocate(PageStore* store, uint32_t usage_map) override;
  Status Free(PageStore* store, uint32_t page, uint32_t usage_map) override;

 private:
  Result<uint32_t> TakeFreePage(Save* save, uint32_t floor);

  uint32_t floor_ = 0;
};

}  // namespace jet
