// Error statuses that name where in the file something was wrong.
#include "util/errors.h"

namespace jet {

Status CorruptPage(std::string_view path, uint32_t page, std::string_view what) {
  std::string message(path);
  message += ": page ";
  message += std::to_string(page);
  message += ": ";
  message += what;
  return Status(ErrorCode::kCorrupt, std::move(message));
}

Status CorruptFile(std::string_view path, std::string_view what) {
  return FileError(ErrorCode::kCorrupt, path, what);
}

Status FileError(ErrorCode code, std::string_view path, std::string_view what) {
  std::string message(path);
  message += ": ";
  message += what;
  return Status(code, std::move(message));
}

}  // namespace jet
