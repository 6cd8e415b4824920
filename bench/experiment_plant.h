// The experiment benchmarks' plant: a cell of ten machines making eight part types, every
// combination of 3 of them (56) at 10,000 parts, 10 replications each (560 runs).
#pragma once

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "experiment/plant_scenarios.h"
#include "experiment/replication_runner.h"
#include "experiment/replication_seed.h"
#include "jet/database.h"
#include "schema/ostrevan_schema.h"
#include "schema/schema_names.h"

namespace benchplant {

constexpr int kReplications = 10;
// Kept as text because it is handed on as an experiment argument and printed with %s.
inline const char* const kParts = "10000";

// A cell of ten machines making eight part types of one or two plans each.
inline std::string createPlant(const std::string& folder) {
  const std::string path = folder + "/bench.mdb";
  auto db = jet::Database::Create(path, schema::PlantTables());
  if (!db.ok()) {
    std::fprintf(stderr, "%s\n", db.status().message().c_str());
    std::exit(1);
  }
  using jet::Value;
  std::vector<jet::NamedValues> machines, xref, steps;
  for (int m = 1; m <= 10; ++m) {
    // Rates rise with the machine number, from 0.006 for machine 1 to 0.015 for machine 10.
    machines.push_back({{schema::kMachineId, Value::Int(m)},
                        {schema::kFailureRate, Value::Double(0.005 + 0.001 * m)}});
    xref.push_back({{schema::kCellId, Value::Int(1)}, {schema::kMachineId, Value::Int(m)}});
  }
  // Indexed by part, then plan, then step; each pair is a machine and its time, in operation
  // order. Part 2, for example, has two plans: machine 2 for 5 then machine 4 for 4, or machine 3
  // for 6 then machine 4 for 4.
  const std::vector<std::vector<std::vector<std::pair<int, int>>>> parts = {
      {{{1, 4}, {2, 6}, {3, 3}}},  {{{2, 5}, {4, 4}}, {{3, 6}, {4, 4}}}, {{{5, 7}, {6, 3}}},
      {{{1, 3}, {5, 4}, {7, 5}}},  {{{6, 6}, {8, 4}}, {{7, 5}, {8, 4}}}, {{{9, 5}, {10, 3}}},
      {{{3, 4}, {9, 6}, {10, 2}}}, {{{4, 5}, {8, 3}}, {{2, 6}, {8, 3}}},
  };
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const int part = static_cast<int>(p) + 1;
    for (std::size_t plan = 0; plan < parts[p].size(); ++plan) {
      // Restarts for each plan, so operations are numbered from 1 within it.
      int operation = 0;
      for (const auto& [machine, time] : parts[p][plan]) {
        // The part number is built into the plan id to keep ids distinct across parts: part 2's
        // second plan gets 2 * 100 + 1 + 1 = 202. This holds while a part has fewer than 100
        // plans.
        steps.push_back(
            {{schema::kProcessPlanId, Value::Int(part * 100 + static_cast<int>(plan) + 1)},
             {schema::kOperationNo, Value::Int(++operation)},
             {schema::kMachineId, Value::Int(machine)},
             {schema::kMachineTime, Value::Int(time)},
             {schema::kPartId, Value::Int(part)}});
      }
    }
  }
  (*db)->InsertMany(schema::kMachine, machines);
  (*db)->Insert(schema::kCell, {{schema::kCellId, Value::Int(1)},
                                {schema::kCellDescription, Value::Text("bench")}});
  (*db)->InsertMany(schema::kMachineCellXref, xref);
  (*db)->InsertMany(schema::kProcessPlanStep, steps);
  return path;
}

// Holds the database's folder for as long as the benchmarks use it: the temporary folder is
// removed with this object. Inputs share the scenarios' indexes, and each run names its scenario
// by index, so the scenarios must not be reordered.
struct Setup {
  QTemporaryDir dir;
  std::string database;
  std::vector<experiment::Scenario> scenarios;
  std::vector<Outcome<experiment::SimulatorInput>> inputs;
  std::vector<experiment::PlannedRun> runs;

  Setup() {
    database = createPlant(dir.path().toStdString());
    experiment::ExperimentArguments arguments;
    // Must match the cell id that createPlant writes.
    arguments.cell = "1";
    arguments.fewestTypes = arguments.mostTypes = 3;
    arguments.parts = kParts;
    auto prepared = experiment::preparePlantScenarios(database, arguments);
    if (!prepared) {
      std::fprintf(stderr, "%s\n", qPrintable(prepared.message()));
      std::exit(1);
    }
    scenarios = prepared.value().scenarios;
    for (std::size_t s = 0; s < scenarios.size(); ++s) {
      // The outcome is stored even when it is a failure, which keeps the indexes aligned.
      inputs.push_back(experiment::simulatorInput(scenarios[s]));
      // The seed depends on the replication alone, so replication i has the same seed in every
      // scenario.
      for (int i = 1; i <= kReplications; ++i)
        runs.push_back({s, i, experiment::replicationSeed(1, i), {}});
    }
  }
};

// The machine's load average (1, 5 and 15 minutes), printed with the figures, since other work
// on the machine shares its cores.
inline std::string loadAverage() {
  // Where this file can't be read, the three strings stay empty and only the separating spaces are
  // returned.
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace benchplant
