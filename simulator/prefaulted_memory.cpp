#include "simulator/prefaulted_memory.h"

#include <cstdint>
#include <system_error>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace simulator {

// The page arithmetic serves only the systems that can fault pages in ahead.
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
namespace {

constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kLargePage = 2 * 1024 * 1024;

std::uintptr_t roundUp(std::uintptr_t value, std::uintptr_t to) {
  return (value + to - 1) / to * to;
}
std::uintptr_t roundDown(std::uintptr_t value, std::uintptr_t to) { return value / to * to; }

}  // namespace
#endif

PrefaultedMemory::PrefaultedMemory([[maybe_unused]] void* data,
                                   [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  if (bytes < kLargePage) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t end = begin + bytes;
  // Only whole pages that lie inside the memory: the pages at its ends may hold other data.
  const std::uintptr_t largeBegin = roundUp(begin, kLargePage);
  const std::uintptr_t largeEnd = roundDown(end, kLargePage);
  if (largeEnd > largeBegin) {
    madvise(reinterpret_cast<void*>(largeBegin), largeEnd - largeBegin, MADV_HUGEPAGE);
  }
  const std::uintptr_t pagesBegin = roundUp(begin, kPage);
  const std::uintptr_t pagesEnd = roundDown(end, kPage);
  try {
    thread_ = std::thread([pagesBegin, pagesEnd] {
      // An error (an older system without the call) leaves the pages to be found as reached.
      madvise(reinterpret_cast<void*>(pagesBegin), pagesEnd - pagesBegin, MADV_POPULATE_WRITE);
    });
  } catch (const std::system_error&) {
    // No thread to be had: the run finds its pages itself.
  }
#endif
}

PrefaultedMemory::~PrefaultedMemory() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace simulator
