// The experiment's output folder: checked before anything is written, then filled with whole
// files only (each written under a temporary name and renamed into place).
#pragma once

#include <string>

#include "experiment/failure.h"

namespace experiment {

// Whether `folder` can take the results: it exists and is a folder one may write in, or it can
// be created (its nearest existing parent is such a folder). Writes nothing.
Outcome<> checkOutputFolder(const std::string& folder);

// Creates the folder and its parents.
Outcome<> createFolder(const std::string& folder);

// Writes `content` to `folder`/`name` whole: under a temporary name, renamed into place.
Outcome<> writeWholeFile(const std::string& folder, const std::string& name,
                         const std::string& content);

}  // namespace experiment
