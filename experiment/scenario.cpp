#include "experiment/scenario.h"

#include <QByteArray>
#include <QCryptographicHash>

#include "simulator/input_files.h"
#include "simulator/run_arguments.h"
#include "simulator/version.h"

namespace experiment {

std::string scenarioName(const std::vector<int>& parts) {
  std::string name;
  for (std::size_t i = 0; i < parts.size(); ++i) name += (i ? "-" : "") + std::to_string(parts[i]);
  return name;
}

std::string runKey(const Scenario& scenario, std::uint64_t seed) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // Every item with its length in front, so that no two different inputs hash the same text.
  const auto add = [&hash](const std::string& item) {
    const std::string length = std::to_string(item.size()) + ":";
    hash.addData(QByteArrayView(length.data(), static_cast<qsizetype>(length.size())));
    hash.addData(QByteArrayView(item.data(), static_cast<qsizetype>(item.size())));
  };
  add(simulator::kVersionLine);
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

simulator::Outcome<SimulatorInput> simulatorInput(const Scenario& scenario) {
  if (!scenario.refusal.empty()) return simulator::Failure{scenario.refusal};
  // The folder is only named in messages; the files' contents are at hand.
  std::vector<std::string> arguments{"."};
  arguments.insert(arguments.end(), scenario.arguments.begin(), scenario.arguments.end());
  auto run = simulator::parseRunArguments(arguments);
  if (!run) return simulator::Failure{run.message()};
  SimulatorInput input;
  input.parts = run.value().parts;
  simulator::Cell& cell = input.cell;
  cell.machines = run.value().machines;
  cell.failureRates = run.value().failureRates;
  for (int k = 1; k <= run.value().partTypes; ++k) {
    const std::size_t index = static_cast<std::size_t>(k - 1);
    if (index >= scenario.plantStateFiles.size() || index >= scenario.processPlanFiles.size()) {
      return simulator::Failure{"the input files of part type " + std::to_string(k) + " are missing"};
    }
    auto type = simulator::readPartType(scenario.plantStateFiles[index], simulator::plantStateFileName(k),
                                        scenario.processPlanFiles[index], simulator::processPlanFileName(k),
                                        cell.machines);
    if (!type) return simulator::Failure{type.message()};
    cell.partTypes.push_back(std::move(type).value());
  }
  return input;
}

}  // namespace experiment
