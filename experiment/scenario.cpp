#include "experiment/scenario.h"

#include <QByteArray>
#include <QCryptographicHash>

#include "simulator/input_files.h"
#include "simulator/run_arguments.h"
#include "simulator/run_preparation.h"
#include "simulator/version.h"

namespace experiment {

std::string scenarioName(const std::vector<int>& parts) {
  std::string name;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) name += "-";
    name += std::to_string(parts[i]);
  }
  return name;
}

std::string runKey(const Scenario& scenario, std::uint64_t seed, const std::string& program) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // Every item with its length in front, so that no two different inputs hash the same text.
  const auto add = [&hash](const std::string& item) {
    const std::string length = std::to_string(item.size()) + ":";
    hash.addData(QByteArrayView(length.data(), static_cast<qsizetype>(length.size())));
    hash.addData(QByteArrayView(item.data(), static_cast<qsizetype>(item.size())));
  };
  add(program.empty() ? std::string(simulator::kVersionLine) : "program " + program);
  add(std::to_string(scenario.plantStateFiles.size()));
  for (std::size_t k = 0; k < scenario.plantStateFiles.size(); ++k) {
    add(scenario.plantStateFiles[k]);
    add(k < scenario.processPlanFiles.size() ? scenario.processPlanFiles[k] : std::string());
  }
  add(std::to_string(scenario.arguments.size()));
  for (const std::string& argument : scenario.arguments) add(argument);
  add(std::to_string(seed));
  return hash.result().toHex().left(32).toStdString();
}

Outcome<SimulatorInput> simulatorInput(const Scenario& scenario) {
  if (!scenario.refusal.empty()) return failure(scenario.refusal);
  // The files are named in messages as they lie in the output folder.
  const std::string folder = inputFolderName(scenario);
  std::vector<std::string> arguments{folder};
  arguments.insert(arguments.end(), scenario.arguments.begin(), scenario.arguments.end());
  auto parsed = simulator::parseRunArguments(arguments);
  if (!parsed) return failure(parsed.message());
  const auto read = [&](const std::string& path) -> simulator::ValueOrFailure<std::string> {
    const std::string name = path.substr(folder.size());
    for (std::size_t k = 0; k < scenario.plantStateFiles.size(); ++k) {
      const int type = static_cast<int>(k) + 1;
      if (name == simulator::plantStateFileName(type)) return scenario.plantStateFiles[k];
      if (name == simulator::processPlanFileName(type) && k < scenario.processPlanFiles.size()) {
        return scenario.processPlanFiles[k];
      }
    }
    if (name == simulator::kPartTypeFileName && !scenario.partTypeFile.empty())
      return scenario.partTypeFile;
    return simulator::ErrorMessage{path + ": the file is missing"};
  };
  // The seed is the run's, not the scenario's: it goes to the simulation, not into the cell.
  auto prepared = simulator::prepareRun(parsed.value(), folder, 0, read);
  if (!prepared) return failure(prepared.message());
  if (!prepared.value().simulates()) {
    return failure("nothing to simulate: " + prepared.value().nothingToSimulate);
  }
  SimulatorInput input;
  input.cell = std::move(prepared.value().cell);
  input.parts = prepared.value().description.parts;
  input.meanRepairTime = prepared.value().description.meanRepairTime;
  return input;
}

std::string inputFolderName(const Scenario& scenario) { return "inputs/" + scenario.name + "/"; }

}  // namespace experiment
