#include "experiment/run_store.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "experiment/run_files.h"
#include "simulator/number_text.h"

namespace experiment {

namespace {

// "run2" lines carry each machine's repair time after its working time; "run1" lines, written
// before repairs were kept, are passed over, so those runs are made again.
constexpr char kTag[] = "run2";

std::string systemError() { return std::strerror(errno); }

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(
        line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

template <class T>
bool number(const std::string& text, T* value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), *value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty();
}

// Reads `count` then that many numbers from fields[*at...].
template <class T>
bool numbers(const std::vector<std::string>& fields, std::size_t* at, std::vector<T>* values) {
  std::size_t count = 0;
  if (*at >= fields.size() || !number(fields[*at], &count) || count > fields.size()) return false;
  ++*at;
  values->clear();
  for (std::size_t i = 0; i < count; ++i, ++*at) {
    T value{};
    if (*at >= fields.size() || !number(fields[*at], &value)) return false;
    values->push_back(value);
  }
  return true;
}

}  // namespace

RunStore::~RunStore() {
  if (append_) std::fclose(append_);
}

std::string RunStore::line(const std::string& key, const RunFigures& figures) {
  std::ostringstream out;
  out << kTag << '\t' << key << '\t' << figures.parts << '\t'
      << simulator::exactText(figures.makespan);
  out << '\t' << figures.finished.size();
  for (std::int64_t n : figures.finished) out << '\t' << n;
  out << '\t' << figures.totalFlowTime.size();
  for (double t : figures.totalFlowTime) out << '\t' << simulator::exactText(t);
  out << '\t' << figures.workingTime.size();
  for (double t : figures.workingTime) out << '\t' << simulator::exactText(t);
  out << '\t' << figures.repairTime.size();
  for (double t : figures.repairTime) out << '\t' << simulator::exactText(t);
  out << '\t' << figures.breakdowns.size();
  for (std::int64_t n : figures.breakdowns) out << '\t' << n;
  out << "\tend";
  return out.str();
}

bool RunStore::parse(const std::string& line, std::string* key, RunFigures* figures) {
  const std::vector<std::string> fields = split(line);
  if (fields.size() < 5 || fields[0] != kTag || fields[1].size() != 32 || fields.back() != "end")
    return false;
  RunFigures read;
  std::size_t at = 2;
  if (!number(fields[at++], &read.parts) || !number(fields[at++], &read.makespan)) return false;
  if (!numbers(fields, &at, &read.finished) || !numbers(fields, &at, &read.totalFlowTime) ||
      !numbers(fields, &at, &read.workingTime) || !numbers(fields, &at, &read.repairTime) ||
      !numbers(fields, &at, &read.breakdowns)) {
    return false;
  }
  if (at != fields.size() - 1 || read.finished.size() != read.totalFlowTime.size() ||
      read.workingTime.size() != read.breakdowns.size() ||
      read.workingTime.size() != read.repairTime.size()) {
    return false;
  }
  *key = fields[1];
  *figures = std::move(read);
  return true;
}

std::string RunStore::folder() const { return std::filesystem::path(path_).parent_path().string(); }

Outcome<> RunStore::load() {
  for (auto& [key, figures] : readRunFiles(folder()).finished) runs_[key] = std::move(figures);
  std::error_code error;
  if (!std::filesystem::exists(path_, error)) return {};
  std::ifstream in(path_, std::ios::binary);
  if (!in) return failure("cannot read " + path_ + ": " + systemError());
  std::string text;
  while (std::getline(in, text)) {
    std::string key;
    RunFigures figures;
    if (parse(text, &key, &figures)) runs_[key] = std::move(figures);
  }
  if (in.bad()) return failure("cannot read " + path_ + ": " + systemError());
  return {};
}

const RunFigures* RunStore::find(const std::string& key) const {
  const auto it = runs_.find(key);
  return it == runs_.end() ? nullptr : &it->second;
}

Outcome<> RunStore::add(const std::string& key, const RunFigures& figures) {
  if (!append_) {
    append_ = std::fopen(path_.c_str(), "a+b");
    if (!append_) return failure("cannot write " + path_ + ": " + systemError());
    // A line cut short by an earlier stop gets its line end, so the next run is read whole.
    if (std::fseek(append_, -1, SEEK_END) == 0) {
      const int last = std::fgetc(append_);
      std::fseek(append_, 0, SEEK_END);  // a read and a write need a seek between them
      if (last != '\n') std::fputc('\n', append_);
    }
  }
  const std::string text = line(key, figures) + "\n";
  if (std::fwrite(text.data(), 1, text.size(), append_) != text.size() ||
      std::fflush(append_) != 0) {
    return failure("cannot write " + path_ + ": " + systemError());
  }
  runs_[key] = figures;
  return {};
}

Outcome<> RunStore::compact() {
  if (append_) {
    std::fclose(append_);
    append_ = nullptr;
  }
  const std::string temporary = path_ + ".writing";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    for (const auto& [key, figures] : runs_) out << line(key, figures) << '\n';
    out.flush();
    if (!out) return failure("cannot write " + temporary + ": " + systemError());
  }
  std::error_code error;
  std::filesystem::rename(temporary, path_, error);
  if (error) return failure("cannot replace " + path_ + ": " + error.message());
  removeRunFiles(folder());
  return {};
}

}  // namespace experiment
