// Small plant databases for the experiment's tests, and running the program in-process.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "experiment/experiment_program.h"
#include "support/plant_database.h"

namespace experimenttest {

// For example, {3, {{{10, 5}}}} is part 3 with one plan of one step, 5 units on machine 10.
struct Part {
  int id;
  std::vector<std::vector<std::pair<int, int>>> plans;  // each plan: (machine, time) per step
};

// Fills `db` with machines 1..rates.size() (machine i with rates[i - 1]), the cells (id and
// machines) and the parts with their steps, PROCESS_PLAN_ID = part x 100 + plan.
inline void addPlant(PlantDatabase& db, const std::vector<double>& rates,
                     const std::vector<std::pair<int, std::vector<int>>>& cells,
                     const std::vector<Part>& parts) {
  using jet::Value;
  // The index starts at 0 but the ids at 1, so rates[0] belongs to machine 1, named M1.
  for (std::size_t m = 0; m < rates.size(); ++m) {
    db.insert("MACHINE", {{"MACHINE_ID", Value::Int(static_cast<int>(m) + 1)},
                          {"MACHINE_NAME", Value::Text(std::string("M").append(std::to_string(m + 1)))},
                          {"Failure_rate", Value::Double(rates[m])}});
  }
  for (const auto& [cell, machines] : cells) {
    db.insert("CELL", {{"CELL_ID", Value::Int(cell)}, {"CELL_DESCRIPTION", Value::Text("cell")}});
    for (int m : machines)
      db.insert("MACHINE_CELL_XREF",
                {{"CELL_ID", Value::Int(cell)}, {"MACHINE_ID", Value::Int(m)}});
  }
  for (const Part& part : parts) {
    db.insert("PART",
              {{"PART_ID", Value::Int(part.id)}, {"PART_DESCRIPTION", Value::Text("part")}});
    for (std::size_t plan = 0; plan < part.plans.size(); ++plan) {
      // Operations are numbered from 1 again in each plan. The second plan of part 3 gets the id
      // 302; ids of neighbouring parts stay apart as long as no part has more than 100 plans.
      int operation = 0;
      for (const auto& [machine, time] : part.plans[plan]) {
        db.insert("PROCESS_PLAN_STEP",
                  {{"PROCESS_PLAN_ID", Value::Int(part.id * 100 + static_cast<int>(plan) + 1)},
                   {"OPERATION_NO", Value::Int(++operation)},
                   {"MACHINE_ID", Value::Int(machine)},
                   {"MACHINE_TIME", Value::Int(time)},
                   {"PART_ID", Value::Int(part.id)}});
      }
    }
  }
}

// A missing file reads as empty text, not as an error. Binary mode keeps "\r\n" as it stands,
// which the CSV checks rely on.
inline std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The code stays -1 until the program has returned its own.
struct Ran {
  int code = -1;
  std::string out;
  std::string errors;
};

// Writing left the position at the end, hence the rewind. The file is closed here, and a tmpfile
// vanishes with that, so each stream can be drained only once.
inline std::string drained(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return text;
}

// Runs ostrevan-experiment in this process.
inline Ran runExperiment(const std::vector<std::string>& args) {
  std::FILE* out = std::tmpfile();
  std::FILE* errors = std::tmpfile();
  Ran ran;
  // The qualified name calls the program itself, not this helper. Both streams are read only after
  // it has returned.
  ran.code = experiment::runExperiment(args, out, errors);
  ran.out = drained(out);
  ran.errors = drained(errors);
  return ran;
}

}  // namespace experimenttest
