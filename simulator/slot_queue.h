// A machine's queue of waiting parts (their slots): a ring buffer as large as the work in
// process, so a run allocates nothing while it goes on.
#pragma once

#include <vector>

namespace simulator {

class SlotQueue {
 public:
  explicit SlotQueue(int capacity) : ring_(static_cast<std::size_t>(capacity > 0 ? capacity : 1)) {}

  bool empty() const { return size_ == 0; }
  int front() const { return ring_[head_]; }
  void popFront() {
    head_ = next(head_);
    --size_;
  }

  // Inserts `slot` behind every entry for which `goesFirst(entry)` is true, searching from the
  // back: arrivals are nearly always the last in order, so this is one comparison.
  template <class GoesFirst>
  void insert(int slot, GoesFirst goesFirst) {
    std::size_t place = head_ + size_;  // no modulo: a division costs more than the whole insert
    if (place >= ring_.size()) place -= ring_.size();
    for (std::size_t left = size_; left > 0; --left) {
      const std::size_t before = place == 0 ? ring_.size() - 1 : place - 1;
      if (goesFirst(ring_[before])) break;
      ring_[place] = ring_[before];
      place = before;
    }
    ring_[place] = slot;
    ++size_;
  }

 private:
  std::size_t next(std::size_t i) const { return i + 1 == ring_.size() ? 0 : i + 1; }
  std::vector<int> ring_;
  std::size_t head_ = 0;
  std::size_t size_ = 0;
};

}  // namespace simulator
