// The run's log file in the simulator's folder. `plant` runs detached, so nobody sees its
// terminal: progress and every error go here (errors also to standard error). Each line is
// flushed at once, so the log can be followed while a long run goes on.
#pragma once

#include <fstream>
#include <ostream>
#include <string>

namespace simulator {

class RunLog {
 public:
  // Starts a fresh log at `path`; `errors` receives the error lines too.
  RunLog(const std::string& path, std::ostream& errors);

  bool open() const { return file_.is_open(); }
  void info(const std::string& line);
  void error(const std::string& line);  // "error: " + line, in the log and on `errors`

 private:
  void write(const std::string& line);
  std::ofstream file_;
  std::ostream& errors_;
};

}  // namespace simulator
