// Without breakdowns the simulation must agree, part by part, with a second model of the same
// rules written with SimPy (reference_model.py beside this file).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <sstream>

#include "simulator/input_files.h"
#include "simulator/plant_folder.h"
#include "simulator/simulation.h"

namespace simulator {
namespace {

struct Plant {
  std::string name;
  int machines;
  std::vector<std::pair<std::string, std::string>> types;  // plant-state, process-plan lines
  std::int64_t parts;
  int wip;
};

struct Departure {
  int partType;
  double released;
  double left;
  bool operator==(const Departure&) const = default;
};

std::string runCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

std::vector<Departure> referenceRun(const Plant& plant, const testing::PlantFolder& folder) {
  const std::string command = std::string(OSTREVAN_SIMPY_PYTHON) + " " + OSTREVAN_REFERENCE_MODEL +
                              " " + folder.dir() + " " + std::to_string(plant.types.size()) + " " +
                              std::to_string(plant.machines) + " " + std::to_string(plant.parts) +
                              " " + std::to_string(plant.wip) + " 2>&1";
  std::istringstream lines(runCommand(command));
  std::vector<Departure> departures;
  std::string word;
  while (lines >> word && word == "part") {
    Departure d{};
    lines >> d.partType >> d.released >> d.left;
    departures.push_back(d);
  }
  return departures;
}

std::vector<Departure> ownRun(const Plant& plant, const testing::PlantFolder& folder) {
  Cell cell;
  cell.machines = plant.machines;
  cell.failureRates.assign(plant.machines, 0.0);
  auto types = readPartTypes(folder.dir(), static_cast<int>(plant.types.size()), plant.machines);
  EXPECT_TRUE(types.ok()) << types.message();
  if (!types) return {};
  cell.partTypes = types.value();
  std::map<std::int64_t, Departure> byPart;
  RunSettings settings;
  settings.parts = plant.parts;
  settings.workInProcess = plant.wip;
  settings.partLeft = [&](std::int64_t part, int type, double released, double left) {
    byPart[part] = Departure{type, released, left};
  };
  simulate(cell, settings);
  std::vector<Departure> departures;
  for (const auto& [part, d] : byPart) departures.push_back(d);
  return departures;
}

// Appends ",n" to a line of numbers (or "n" to an empty one).
void append(std::string& line, int number) {
  if (!line.empty()) line += ',';
  line += std::to_string(number);
}

// Part types with one to three plans of one to four steps on up to four machines, times 0 to 9
// (zero-time steps and ties are frequent), in the files' own format.
Plant randomPlant(unsigned seed) {
  std::mt19937 random(seed);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  Plant plant{"random plant " + std::to_string(seed), pick(1, 4), {}, pick(10, 60), pick(1, 6)};
  const int types = pick(1, 4);
  for (int k = 0; k < types; ++k) {
    std::string state, plan;
    append(state, 10);
    append(state, 0);
    int step = 0;
    const int plans = pick(1, 3);
    for (int p = 0; p < plans; ++p) {
      const int steps = pick(1, 4);
      for (int s = 0; s < steps; ++s) {
        ++step;
        append(state, 10 + step);
        append(state, 1 << (pick(1, plant.machines) - 1));
        append(plan, s == 0 ? 10 : 10 + step - 1);
        append(plan, 10 + step);
        append(plan, pick(0, 9));
      }
      append(plan, 10 + step);
      append(plan, 99);
      append(plan, pick(0, 1) ? 10 : pick(0, 3));
    }
    append(state, 99);
    append(state, 0);
    plant.types.emplace_back(state, plan);
  }
  return plant;
}

TEST(SimPyReferenceModel, AgreesPartByPartWithTheSimPyModel) {
  if (std::string(OSTREVAN_SIMPY_PYTHON).empty()) {
    GTEST_SKIP() << "no python3 with SimPy (Debian's python3-simpy) was found when configuring";
  }
  std::vector<Plant> plants = {
      {"format examples",
       4,
       {{"10,0,11,1,12,2,13,4,99,0", "10,11,5,11,12,7,12,13,3,13,99,10"},
        {"10,0,11,1,12,4,13,2,14,4,99,0", "10,11,5,11,12,7,12,99,10,10,13,4,13,14,6,14,99,10"},
        {"10,0,11,8,99,0", "10,11,8,11,99,10"}},
       200,
       0},
      {"plan choice",
       2,
       {{"10,0,11,1,12,2,99,0", "10,11,4,11,99,10,10,12,6,12,99,10"},
        {"10,0,11,1,12,2,99,0", "10,11,2,11,12,2,12,99,10"}},
       100,
       4},
  };
  for (unsigned seed = 1; seed <= 25; ++seed) plants.push_back(randomPlant(seed));
  for (Plant& plant : plants) {
    if (plant.wip == 0) plant.wip = defaultWorkInProcess(plant.machines);
    testing::PlantFolder folder;
    for (std::size_t k = 0; k < plant.types.size(); ++k) {
      folder.writePartType(static_cast<int>(k + 1), plant.types[k].first, plant.types[k].second);
    }
    const std::vector<Departure> own = ownRun(plant, folder);
    const std::vector<Departure> reference = referenceRun(plant, folder);
    ASSERT_EQ(own.size(), static_cast<std::size_t>(plant.parts)) << plant.name;
    EXPECT_EQ(own, reference) << plant.name;
  }
}

}  // namespace
}  // namespace simulator
