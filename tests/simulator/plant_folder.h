// A temporary simulator folder for tests, and functions that put input files into it.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace simulator::testing {

class PlantFolder {
 public:
  PlantFolder() {
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() /
            ("ostrevan-simulator-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(path_);
  }
  ~PlantFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  PlantFolder(const PlantFolder&) = delete;
  PlantFolder& operator=(const PlantFolder&) = delete;

  // The folder with its final separator, as `plant` receives it.
  std::string dir() const { return path_.string() + "/"; }
  std::filesystem::path path(const std::string& name) const { return path_ / name; }

  void write(const std::string& name, const std::string& content) const {
    std::ofstream(path_ / name, std::ios::binary) << content;
  }
  // Writes part type k's two files, each as one line ended by CR LF.
  void writePartType(int k, const std::string& plantState, const std::string& processPlan) const {
    write("partplantstate" + std::to_string(k) + ".txt", plantState + "\r\n");
    write("partprocessplan" + std::to_string(k) + ".txt", processPlan + "\r\n");
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }
  bool has(const std::string& name) const { return std::filesystem::exists(path_ / name); }

 private:
  std::filesystem::path path_;
};

}  // namespace simulator::testing
