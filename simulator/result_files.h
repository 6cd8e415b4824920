// The files a run leaves in the simulator's folder, and how they are put there.
//
// Each result is written under a temporary name and renamed into place when it is complete, so
// a reader never finds a half-written report. `clear` removes the results of the previous run
// and any temporaries a crashed run left, and nothing else: never an input file.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "simulator/value_or_failure.h"

namespace simulator {

inline constexpr char kTextReportName[] = "plantresults.txt";
inline constexpr char kJsonReportName[] = "plantresults.json";
inline constexpr char kChartName[] = "plantgantt.svg";
inline constexpr char kLogName[] = "plant.log";
inline constexpr char kTemporarySuffix[] = ".writing";

// The names `clear` removes: the results, the log and their temporaries.
std::vector<std::string> resultFileNames();

// Writes `content` to folder/name through a temporary name.
ValueOrFailure<Done> writeResultFile(const std::string& folder, const std::string& name,
                                     const std::string& content);

// Removes the previous run's results from `folder`; returns the names it removed. With
// `olderThan`, results written at or after that moment stay (temporaries always go: no run is
// writing them while the folder lock is held).
// REQUIRES: the folder lock is held.
ValueOrFailure<std::vector<std::string>> removeResults(
    const std::string& folder,
    std::optional<std::chrono::system_clock::time_point> olderThan = std::nullopt);

}  // namespace simulator
