#include "simulator/result_files.h"

#include <filesystem>
#include <fstream>

namespace simulator {

std::vector<std::string> resultFileNames() {
  std::vector<std::string> names;
  for (const char* name : {kTextReportName, kJsonReportName, kChartName, kLogName}) {
    names.emplace_back(name);
    names.emplace_back(std::string(name) + kTemporarySuffix);
  }
  return names;
}

ValueOrFailure<Done> writeResultFile(const std::string& folder, const std::string& name,
                                     const std::string& content) {
  const std::string path = folder + name;
  const std::string temporary = path + kTemporarySuffix;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return ErrorMessage{temporary + ": cannot be created"};
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out) return ErrorMessage{temporary + ": could not be written (disk full?)"};
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return ErrorMessage{path + ": cannot be put in place (" + error.message() + ")"};
  }
  return Done{};
}

ValueOrFailure<std::vector<std::string>> removeResults(
    const std::string& folder, std::optional<std::chrono::system_clock::time_point> olderThan) {
  std::vector<std::string> removed;
  const std::string suffix = kTemporarySuffix;
  for (const std::string& name : resultFileNames()) {
    const std::filesystem::path path = folder + name;
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    if (error || !std::filesystem::exists(status)) continue;
    // Only plain files: a folder or link of the same name is not something a run wrote.
    if (!std::filesystem::is_regular_file(status)) continue;
    const bool temporary = name.size() > suffix.size() && name.ends_with(suffix);
    if (olderThan && !temporary) {
      const auto written = std::filesystem::last_write_time(path, error);
      if (error || written >= std::chrono::file_clock::from_sys(*olderThan)) continue;
    }
    if (!std::filesystem::remove(path, error) || error) {
      return ErrorMessage{path.string() + ": cannot be removed (" + error.message() + ")"};
    }
    removed.push_back(name);
  }
  return removed;
}

}  // namespace simulator
