// PageTable: a value per page number, found by indexing rather than hashing or searching.
//
// A bulk insert looks up the pages its save holds (and the index pages it keeps open) several
// times per row; in a tree or hash map those look-ups were a tenth of the work. Page numbers are
// dense and small (a file of 2 GB has half a million pages), so the table is two levels of
// arrays: a vector of blocks of kBlock entries, a block made when a page in it first gets a
// value. A save that touches a handful of pages makes a handful of small blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace jet {

template <typename T>
class PageTable {
 public:
  static constexpr uint32_t kBlock = 256;

  // The page's value, or null when it has none.
  T* Find(uint32_t page) {
    const uint32_t block = page / kBlock;
    if (block >= blocks_.size() || !blocks_[block]) return nullptr;
    Entry& e = blocks_[block][page % kBlock];
    return e.set ? &e.value : nullptr;
  }
  // The page's value, made (value-initialised) when it has none.
  T& At(uint32_t page) {
    const uint32_t block = page / kBlock;
    if (block >= blocks_.size()) blocks_.resize(block + 1);
    if (!blocks_[block]) blocks_[block].reset(new Entry[kBlock]());
    Entry& e = blocks_[block][page % kBlock];
    if (!e.set) {
      e.set = true;
      ++size_;
    }
    return e.value;
  }
  size_t size() const { return size_; }
  void clear() {
    blocks_.clear();
    size_ = 0;
  }

 private:
  struct Entry {
    T value{};
    bool set = false;
  };
  std::vector<std::unique_ptr<Entry[]>> blocks_;
  size_t size_ = 0;
};

}  // namespace jet
