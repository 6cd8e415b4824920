// Memory that a run is about to fill, made ready on another thread before the run reaches it.
//
// A watched run collects some hundred thousand chart bars (megabytes) in its first moments. Left
// to itself, the run would stop at each new page of them for the system to find one; here one
// call on a thread of its own asks for all the pages at once (in large pages where the system
// has them), while the run goes on. It changes only when the memory is found, never what it holds,
// and does nothing where the system offers no such call.
#pragma once

#include <cstddef>
#include <thread>

namespace simulator {

class PrefaultedMemory {
 public:
  PrefaultedMemory() = default;
  // Starts on [data, data + bytes) when it is large enough to be worth a thread.
  PrefaultedMemory(void* data, std::size_t bytes);
  PrefaultedMemory(const PrefaultedMemory&) = delete;
  PrefaultedMemory& operator=(const PrefaultedMemory&) = delete;
  ~PrefaultedMemory();  // waits for the thread: the memory must outlive this object

 private:
  std::thread thread_;
};

}  // namespace simulator
