// PageStore: the pages one save reads and writes, as the structures above the pager see them.
//
// A save reads pages through it (seeing its own writes), writes whole pages, and asks for new
// pages or gives pages back. Nothing reaches the file until the save commits, so a structure
// may leave pages half-updated in the store when it fails: the save is then dropped whole.
#pragma once

#include <cstdint>
#include <string>

#include "jet/status.h"

namespace jet {

class PageStore {
 public:
  virtual ~PageStore() = default;
  virtual size_t page_size() const = 0;
  virtual Status Read(uint32_t page, std::string* out) = 0;
  virtual Status Write(uint32_t page, const std::string& bytes) = 0;
  // Write, for bytes the caller has no more use for: the store may take them without a copy,
  // leaving *bytes with other contents.
  virtual Status WriteTaking(uint32_t page, std::string* bytes) { return Write(page, *bytes); }
  // Whether Read would give exactly `bytes` for `page`, in *same: a structure that keeps a
  // page's bytes of an earlier look asks this rather than reading a copy to compare.
  virtual Status SameAs(uint32_t page, const std::string& bytes, bool* same) {
    std::string now;
    JET_RETURN_IF_ERROR(Read(page, &now));
    *same = now == bytes;
    return Status::Ok();
  }
  // The bytes Read would give for `page` where the store holds them itself (valid until the
  // next Write), so they can be looked at without a copy; null otherwise. `*stamp` gets a
  // number no other bytes of any page in any store of the process are given: the same stamp
  // means the same bytes.
  virtual const std::string* Held(uint32_t /*page*/, uint64_t* /*stamp*/) { return nullptr; }
  // The same bytes, to be changed where they lie (the size stays): `*stamp` gets their new
  // stamp. Null where the store does not hold the page.
  virtual std::string* HeldToChange(uint32_t /*page*/, uint64_t* /*stamp*/) { return nullptr; }
  // A page for the structure whose usage map is the row `usage_map` (page << 8 | slot); the
  // page's bit is set there and cleared in the file's free page map.
  virtual Result<uint32_t> Allocate(uint32_t usage_map) = 0;
  // Gives a page back: its bit is cleared in `usage_map` and set in the free page map.
  virtual Status Free(uint32_t page, uint32_t usage_map) = 0;
};

}  // namespace jet
