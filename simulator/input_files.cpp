#include "simulator/input_files.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "simulator/number_line.h"

namespace simulator {

namespace {

// A line of ten steps is about 150 characters; anything far longer is not an input file.
constexpr std::streamoff kMaxFileSize = 64 * 1024;

struct StateMachines {
  std::vector<int> machineOf;  // index state-10 for states 10..10+n; 0 for state 10
  int steps = 0;               // n
};

ValueOrFailure<StateMachines> checkPlantState(const std::vector<NumberAt>& numbers,
                                              const std::string& name, int machines) {
  if (numbers.size() < 4 || numbers.size() % 2 != 0) {
    return ErrorMessage{
        name + ": " + std::to_string(numbers.size()) +
        " numbers; the file holds (state, machine mask) pairs, from (10,0) to (99,0)"};
  }
  StateMachines result;
  const std::size_t pairs = numbers.size() / 2;
  result.steps = static_cast<int>(pairs) - 2;
  result.machineOf.assign(pairs - 1, 0);
  for (std::size_t p = 0; p < pairs; ++p) {
    const NumberAt& state = numbers[2 * p];
    const NumberAt& mask = numbers[2 * p + 1];
    const bool last = p + 1 == pairs;
    const int expected = last ? kExitState : kEntryState + static_cast<int>(p);
    if (!last && expected >= kExitState) {
      return ErrorMessage{numberPosition(name, 2 * p, state) +
                          ": more steps than states 11 to 98 can hold"};
    }
    if (state.value != expected) {
      return ErrorMessage{numberPosition(name, 2 * p, state) + ": state " +
                          std::to_string(state.value) + " where state " + std::to_string(expected) +
                          " belongs"};
    }
    if (p == 0 || last) {
      if (mask.value != 0) {
        return ErrorMessage{
            numberPosition(name, 2 * p + 1, mask) + ": state " + std::to_string(expected) +
            " uses no machine, so its mask must be 0, not " + std::to_string(mask.value)};
      }
      continue;
    }
    if (mask.value <= 0 || (mask.value & (mask.value - 1)) != 0) {
      return ErrorMessage{numberPosition(name, 2 * p + 1, mask) + ": machine mask " +
                          std::to_string(mask.value) + " of state " + std::to_string(expected) +
                          " is not one machine (a power of two)"};
    }
    int machine = 1;
    while ((1 << (machine - 1)) != mask.value) ++machine;
    if (machine > machines) {
      return ErrorMessage{numberPosition(name, 2 * p + 1, mask) + ": machine mask " +
                          std::to_string(mask.value) + " names machine " + std::to_string(machine) +
                          ", but the run has machines 1 to " + std::to_string(machines)};
    }
    result.machineOf[p] = machine;
  }
  return result;
}

ValueOrFailure<PartType> checkProcessPlan(const std::vector<NumberAt>& numbers,
                                          const std::string& name, const StateMachines& states,
                                          const std::string& plantStateName) {
  if (numbers.empty()) {
    return ErrorMessage{name + ": no plan leads from state 10 to state 99 (the line is empty)"};
  }
  if (numbers.size() % 3 != 0) {
    return ErrorMessage{name + ": " + std::to_string(numbers.size()) +
                        " numbers; transitions come as (from state, to state, time) triples"};
  }
  const int lastStep = kEntryState + states.steps;
  auto known = [&](int state) {
    return state == kExitState || (state >= kEntryState && state <= lastStep);
  };
  std::vector<bool> entered(states.steps + 1, false);
  PartType type;
  int current = 0;  // state the open plan has reached; 0 while no plan is open
  for (std::size_t t = 0; t < numbers.size(); t += 3) {
    const NumberAt& from = numbers[t];
    const NumberAt& to = numbers[t + 1];
    const NumberAt& time = numbers[t + 2];
    if (!known(from.value)) {
      return ErrorMessage{numberPosition(name, t, from) + ": transition from unknown state " +
                          std::to_string(from.value) + " (" + plantStateName +
                          " lists states 10 to " + std::to_string(lastStep) + " and 99)"};
    }
    if (!known(to.value)) {
      return ErrorMessage{numberPosition(name, t + 1, to) + ": transition to unknown state " +
                          std::to_string(to.value) + " (" + plantStateName +
                          " lists states 10 to " + std::to_string(lastStep) + " and 99)"};
    }
    if (from.value == kExitState) {
      return ErrorMessage{numberPosition(name, t, from) +
                          ": a transition out of the exit state 99"};
    }
    if (to.value == kEntryState) {
      return ErrorMessage{numberPosition(name, t + 1, to) +
                          ": a transition back into the entry state 10"};
    }
    if (current == 0 && from.value != kEntryState) {
      return ErrorMessage{numberPosition(name, t, from) +
                          ": a plan must begin at state 10, not at state " +
                          std::to_string(from.value)};
    }
    if (current != 0 && from.value != current) {
      return ErrorMessage{numberPosition(name, t, from) + ": the plan has reached state " +
                          std::to_string(current) + " but this transition leaves state " +
                          std::to_string(from.value)};
    }
    if (time.value < 0) {
      return ErrorMessage{numberPosition(name, t + 2, time) + ": negative time " +
                          std::to_string(time.value)};
    }
    if (from.value == kEntryState) type.plans.emplace_back();
    if (to.value == kExitState) {
      type.plans.back().steps.push_back(Step{kExitState, 0, static_cast<double>(time.value)});
      current = 0;
      continue;
    }
    const int index = to.value - kEntryState;
    if (entered[index]) {
      return ErrorMessage{numberPosition(name, t + 1, to) + ": state " + std::to_string(to.value) +
                          " is entered by a second transition"};
    }
    entered[index] = true;
    type.plans.back().steps.push_back(
        Step{to.value, states.machineOf[index], static_cast<double>(time.value)});
    current = to.value;
  }
  if (current != 0) {
    return ErrorMessage{name + ": the last plan ends at state " + std::to_string(current) +
                        " without a transition into state 99"};
  }
  for (int i = 1; i <= states.steps; ++i) {
    if (!entered[i]) {
      return ErrorMessage{name + ": state " + std::to_string(kEntryState + i) + " of " +
                          plantStateName + " is on no plan"};
    }
  }
  return type;
}

}  // namespace

ValueOrFailure<std::string> readInputFile(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return ErrorMessage{path + ": the file is missing"};
  if (!std::filesystem::is_regular_file(path, error)) return ErrorMessage{path + ": is not a file"};
  std::ifstream in(path, std::ios::binary);
  if (!in) return ErrorMessage{path + ": cannot be opened for reading"};
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size > kMaxFileSize) {
    return ErrorMessage{path + ": " + std::to_string(size) +
                        " bytes is far too long for an input file"};
  }
  in.seekg(0);
  std::string content(static_cast<std::size_t>(size < 0 ? 0 : size), '\0');
  if (!in.read(content.data(), static_cast<std::streamsize>(content.size()))) {
    return ErrorMessage{path + ": could not be read"};
  }
  return content;
}

std::string plantStateFileName(int partType) {
  return "partplantstate" + std::to_string(partType) + ".txt";
}

std::string processPlanFileName(int partType) {
  return "partprocessplan" + std::to_string(partType) + ".txt";
}

ValueOrFailure<PartType> readPartType(std::string_view plantState,
                                      const std::string& plantStateName,
                                      std::string_view processPlan,
                                      const std::string& processPlanName, int machines) {
  auto stateNumbers = readNumberLine(plantState, plantStateName);
  if (!stateNumbers) return ErrorMessage{stateNumbers.message()};
  auto states = checkPlantState(stateNumbers.value(), plantStateName, machines);
  if (!states) return ErrorMessage{states.message()};
  auto planNumbers = readNumberLine(processPlan, processPlanName);
  if (!planNumbers) return ErrorMessage{planNumbers.message()};
  // A part type without steps: the desktop program writes its files so, and the run leaves it out.
  if (states.value().steps == 0 && planNumbers.value().empty()) return PartType{};
  return checkProcessPlan(planNumbers.value(), processPlanName, states.value(), plantStateName);
}

ValueOrFailure<std::vector<PartType>> readPartTypes(const std::string& folder, int count,
                                                    int machines, const InputFileReader& read) {
  std::vector<PartType> types;
  for (int k = 1; k <= count; ++k) {
    const std::string statePath = folder + plantStateFileName(k);
    const std::string planPath = folder + processPlanFileName(k);
    auto state = read(statePath);
    if (!state) return ErrorMessage{state.message()};
    auto plan = read(planPath);
    if (!plan) return ErrorMessage{plan.message()};
    auto type = readPartType(state.value(), statePath, plan.value(), planPath, machines);
    if (!type) return ErrorMessage{type.message()};
    types.push_back(std::move(type).value());
  }
  return types;
}

}  // namespace simulator
