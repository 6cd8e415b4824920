// Reads that a save being written may tear.
//
// Pages are read without a lock, so a read that meets another handle's save while it is being
// written may see pages half old and half new, or a page the save added past the end of the
// file as the pager last measured it: that looks like damage. Such a save always holds the
// pages lock exclusively and moves the journal's change counter before releasing it, so
// waiting for the shared lock lets it finish, and a look for saves then tells a torn read
// (a save went in since the pager last looked) from real damage (none did).
#pragma once

#include <cstdint>
#include <type_traits>

#include "jet/status.h"
#include "read/pager.h"

namespace jet {

// Reads made again at most this often when other handles keep saving while they run.
inline constexpr int kMostTornReadRetries = 1000;

// After `fault` from a read begun at the pager's `generation`: whether it may come from a torn
// read, so that the read is to be made again. Waits for a save being written to finish, then
// looks for saves: true when the generation moved since (a save went in and the cache was
// dropped). False for a fault no torn read gives (anything but kCorrupt); an error when the
// wait or the look fails.
Result<bool> SaveWentInDuring(Pager& pager, const Status& fault, uint64_t generation);

// Runs `read` (giving a Status or a Result) until it succeeds, fails in a way no torn read
// explains, or has been made again kMostTornReadRetries times; returns its last outcome.
template <typename Read>
auto ReadUntorn(Pager& pager, Read read) -> decltype(read()) {
  for (int retries = 0;; ++retries) {
    const uint64_t generation = pager.generation();
    auto outcome = read();
    if (outcome.ok() || retries >= kMostTornReadRetries) return outcome;
    Status fault = Status::Ok();
    if constexpr (std::is_same_v<decltype(outcome), Status>) {
      fault = outcome;
    } else {
      fault = outcome.status();
    }
    Result<bool> torn = SaveWentInDuring(pager, fault, generation);
    if (!torn.ok()) return torn.status();
    if (!*torn) return outcome;
  }
}

}  // namespace jet
