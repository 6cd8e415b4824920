// A write that is on the disk when it returns, for the journal's records.
//
// fdatasync makes every dirty page of a file durable. The journal's header block is rewritten
// (in memory) by every save, so a save's fdatasync would write it as well: two block writes,
// each a round trip to the disk, where the record needs one. A write made with RWF_DSYNC makes
// only its own bytes durable (with whatever the file system needs to find them again), and
// leaves the header's block to the background writeback. Where the system does not offer it,
// the write is followed by fdatasync.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

namespace jet {

// Writes `first` and then `second` at offset `at` of `fd`, made durable before it returns.
// Returns 0, or the errno of the write or sync that failed.
int WriteDurably(int fd, std::string_view first, std::string_view second, off_t at);

}  // namespace jet
