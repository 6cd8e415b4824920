// Telling a read torn by a save from damage; see torn_read.h.
#include "read/torn_read.h"

#include <chrono>

namespace jet {

Result<bool> SaveWentInDuring(Pager& pager, const Status& fault, uint64_t generation) {
  if (fault.code() != ErrorCode::kCorrupt) return false;
  JET_RETURN_IF_ERROR(pager.locks().LockPagesShared(std::chrono::seconds(10)));
  pager.locks().UnlockPages();
  JET_RETURN_IF_ERROR(pager.Refresh());
  return pager.generation() != generation;
}

}  // namespace jet
