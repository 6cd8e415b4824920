#include "tools/initdb/stand_in_simulator.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace demo {

namespace {

#ifdef _WIN32
constexpr char kSuffix[] = ".exe";
#else
constexpr char kSuffix[] = "";
#endif
// The version line both programs carry; an earlier copy of them is known by it.
constexpr char kStandInMark[] = "ostrevan-stand-in-simulator";

std::vector<std::string> ProgramNames() {
  return {std::string("clear") + kSuffix, std::string("plant") + kSuffix};
}

fs::path OwnProgram() {
  std::error_code ec;
#ifdef _WIN32
  std::vector<wchar_t> buffer(32768);
  const DWORD length = GetModuleFileNameW(nullptr, buffer.data(),
                                          static_cast<DWORD>(buffer.size()));
  if (length == 0 || length >= buffer.size()) return {};
  return fs::path(std::wstring(buffer.data(), length));
#else
  fs::path own = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : own;
#endif
}

bool HoldsBoth(const fs::path& folder) {
  std::error_code ec;
  for (const std::string& name : ProgramNames())
    if (!fs::is_regular_file(folder / name, ec)) return false;
  return true;
}

bool CarriesMark(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes.find(kStandInMark) != std::string::npos;
}

enum class Place { kFree, kLinked, kEarlierCopy, kOther };

// What the name `target` holds, with `source` the installed program it should lead to.
Place PlaceOf(const fs::path& target, const fs::path& source) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(target, ec);
  if (ec || status.type() == fs::file_type::not_found) return Place::kFree;
  if (status.type() == fs::file_type::symlink) {
    // A link to the installed program stays, even while the program is away (a package being
    // reinstalled).
    if (fs::read_symlink(target, ec) == source) return Place::kLinked;
  }
  if (fs::is_regular_file(target, ec) && CarriesMark(target)) return Place::kEarlierCopy;
  return Place::kOther;
}

// Makes `target` lead to `source`: a link made beside it and renamed over it, so that a run
// under way keeps the file it started from; a copy where no link can be made.
bool LeadTo(const fs::path& source, const fs::path& target, bool* copied) {
  std::error_code ec;
  std::string hidden(".");
  hidden += target.filename().string();
  hidden += ".installing";
  const fs::path beside = target.parent_path() / hidden;
  fs::remove(beside, ec);
  fs::create_symlink(source, beside, ec);
  if (ec) {
    ec.clear();
    if (!fs::copy_file(source, beside, fs::copy_options::overwrite_existing, ec)) return false;
    *copied = true;
  }
  fs::rename(beside, target, ec);
  if (ec) {
    fs::remove(beside, ec);
    return false;
  }
  return true;
}

}  // namespace

fs::path InstalledStandInFolder() {
  const fs::path own = OwnProgram();
  if (own.empty()) return {};
  const fs::path bin = own.parent_path();
  for (const fs::path& candidate :
       {bin / ".." / "lib" / "ostrevan-sim", bin / ".." / "simulator", bin}) {
    if (!HoldsBoth(candidate)) continue;
    std::error_code ec;
    const fs::path canonical = fs::canonical(candidate, ec);
    return ec ? candidate : canonical;
  }
  return {};
}

StandInResult InstallStandInSimulator(const fs::path& from, const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) {
    return {false, "the simulator's folder " + folder.string() + " could not be created; " +
                       "the stand-in simulator is not installed."};
  }
  bool changed = false;
  for (const std::string& name : ProgramNames()) {
    const Place place = PlaceOf(folder / name, from / name);
    if (place == Place::kOther) {
      return {true, "Another simulator is installed in " + folder.string() + " (" + name +
                        " is not the stand-in simulator); it is left in place."};
    }
    changed = changed || place != Place::kLinked;
  }
  if (!changed) {
    return {true, "The stand-in simulator is installed in " + folder.string() +
                      " already (links to " + from.string() + "); left as it is."};
  }
  bool copied = false;
  for (const std::string& name : ProgramNames()) {
    if (PlaceOf(folder / name, from / name) == Place::kLinked) continue;
    if (!LeadTo(from / name, folder / name, &copied)) {
      return {false, "the stand-in simulator's " + name + " could not be put into " +
                         folder.string() + "."};
    }
  }
  return {true, "Stand-in simulator installed in " + folder.string() + ": clear and plant " +
                    (copied ? "copied from " : "linked to ") + from.string() + "."};
}

}  // namespace demo
