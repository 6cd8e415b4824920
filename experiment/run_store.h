// The finished runs of experiments in an output folder, kept in "experiment-runs.tsv" so that an
// experiment that was stopped, or run again with more replications, does only what is missing.
//
// One line per run: a format tag, the run's key (see scenario.h), and its figures, numbers in
// the shortest text that reads back as the same double, so a stored run reports exactly as the
// run did. Runs are appended as they finish, each line flushed at once, so a stop or a crash
// loses at most the line being written; a line that is cut short or malformed is passed over
// when the file is read. When an experiment ends the file is rewritten in key order, without
// repeats: an experiment finished in several goes leaves the same file as one done in one go.
// Only simulated runs are stored: a run the simulator refuses costs nothing to refuse again.
// Runs finished elsewhere arrive as files of their own beside it (run_files.h): they are read
// with it, and compacting folds them into it.
#pragma once

#include <cstdio>
#include <map>
#include <string>

#include "experiment/failure.h"
#include "experiment/run_figures.h"

namespace experiment {

inline constexpr char kRunStoreName[] = "experiment-runs.tsv";

class RunStore {
 public:
  explicit RunStore(std::string path) : path_(std::move(path)) {}
  ~RunStore();
  RunStore(const RunStore&) = delete;
  RunStore& operator=(const RunStore&) = delete;

  // Reads the runs already stored, the run files beside it included; a missing file holds none.
  Outcome<> load();
  const RunFigures* find(const std::string& key) const;

  // Appends a finished run to the file (opening it on first use) and keeps it.
  Outcome<> add(const std::string& key, const RunFigures& figures);

  // Rewrites the file in key order (through a temporary file renamed into place), then removes
  // the run files beside it.
  Outcome<> compact();

  std::size_t size() const { return runs_.size(); }

  // One stored line, without its line end; and back (false when the line is not a whole run).
  static std::string line(const std::string& key, const RunFigures& figures);
  static bool parse(const std::string& line, std::string* key, RunFigures* figures);

 private:
  std::string folder() const;  // the output folder the file lies in
  std::string path_;
  std::map<std::string, RunFigures> runs_;
  std::FILE* append_ = nullptr;
};

}  // namespace experiment
