// The random seed of each replication.
//
// Replication i of every combination runs with the same seed, so that each machine draws the
// same times to failure and repair times in every combination (the simulator gives each
// machine its own stream from the seed and the machine's number): common random numbers, which
// let differences between combinations show through the noise of the breakdowns. The seed is a
// hash of the experiment's seed S and i, so replications are unrelated to one another and to
// nearby values of S, and it is a plain 64-bit number that `plant` takes as PLANT_SEED, so any
// single run can be repeated on its own.
#pragma once

#include <cstdint>

namespace experiment {

// The first eight bytes, big-endian, of SHA-256 of the text "ostrevan-experiment:S:i"
// (S and i in decimal).
std::uint64_t replicationSeed(std::uint64_t experimentSeed, int replication);

}  // namespace experiment
